// The report channels' platform seam: the mode of standard output and which
// file standard output is. Every platform file behind it
// (channel_files_posix.cpp, channel_files_win32.cpp) provides both functions
// below.
#pragma once

#include "platform/file_identity.h"

// Makes standard output pass bytes unchanged, so that the CR LF the report
// channels write is not doubled; nothing to do where it has no text mode.
void use_binary_standard_output();

// Puts the identity of standard output in id when it is a regular file (a
// disk file on Windows); false for a console, a pipe or a device.
bool standard_output_identity(file_identity& id);
