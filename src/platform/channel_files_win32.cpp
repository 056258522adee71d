// The report channels' platform seam on Windows.
#include "platform/channel_files.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

void use_binary_standard_output() {
    // The report channels write CR LF themselves; in text mode the C
    // runtime would turn their LF into a second CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standard_output_identity(file_identity& id) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION info;
    if (output == INVALID_HANDLE_VALUE || output == nullptr ||
        GetFileType(output) != FILE_TYPE_DISK || !GetFileInformationByHandle(output, &info))
        return false;
    id.device = info.dwVolumeSerialNumber;
    id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// Windows gives a program started without a stream an invalid handle or none,
// never one that a file opened later takes; the C runtime marks such a
// stream as having no console and drops what is written to it. Nothing to
// mend.
void open_closed_standard_streams() {}
