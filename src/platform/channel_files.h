// The report channels' platform seam: the standard streams as the run
// finds them, the mode of standard output and which file standard output
// is. Every platform file behind it (channel_files_posix.cpp,
// channel_files_win32.cpp) provides all three functions below.
#pragma once

#include "platform/file_identity.h"

// Opens each standard stream (input, output, error) that the run was started
// without on the null device, so that writes to it go nowhere and no file
// the run opens later is taken for it. To be called before anything is
// opened. A stream that is open is left as it is.
void open_closed_standard_streams();

// Makes standard output pass bytes unchanged, so that the CR LF the report
// channels write is not doubled; nothing to do where it has no text mode.
void use_binary_standard_output();

// Puts the identity of standard output in id when it is a regular file (a
// disk file on Windows); false for a console, a pipe or a device.
bool standard_output_identity(file_identity& id);
