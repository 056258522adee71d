// The report channels' platform seam on Windows.
#include "report/channel_files.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

bool identity_of(HANDLE handle, file_identity& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

} // namespace

void use_binary_standard_output() {
    // The report channels write CR LF themselves; in text mode the C
    // runtime would turn their LF into a second CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
}

bool output_file_identity(const char* name, file_identity& id) {
    // Opened for no access at all, with full sharing, so that the report
    // file the run holds open for writing can be looked at.
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool known = identity_of(handle, id);
    CloseHandle(handle);
    return known;
}

bool standard_output_identity(file_identity& id) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr ||
        GetFileType(output) != FILE_TYPE_DISK)
        return false;
    return identity_of(output, id);
}
