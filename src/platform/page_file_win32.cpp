// Windows page files: opened by their wide names and full paths, with full
// sharing and only when they are disk files, read with ReadFile.
#include "platform/page_file.h"

#include "platform/char_code_win32.h"
#include "platform/dir_services_win32.h"

#include <cstdint>
#include <windows.h>

struct page_file {
    HANDLE handle;
    std::size_t size;       // when opened; a hint for the line buffer only
    bool identity_known;    // whether identity was told
    file_identity identity; // of the file opened
};

page_file* open_page_file(const char* name, bool) {
    // By the wide name, so that a page whose name the ANSI code page lacks
    // is still read. A name in the current directory (all a listing gives)
    // is opened by its full path as it stands: by its plain name, Windows
    // would open the device AUX for "aux.html", or COM1 for "com1.htm".
    std::wstring wide;
    if (!utf8_to_wide(name, wide))
        return nullptr;
    if (wide.find_first_of(L"\\/:") == std::wstring::npos) {
        std::wstring directory = current_directory_wide();
        if (directory.empty())
            return nullptr;
        wide = literal_path(directory, wide);
    }
    // Full sharing, so a page that another program has open can still be
    // read; anything that is not a disk file (a pipe, the console, a
    // device such as NUL) is turned away before it could block a read.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    // One call tells both the size and which file this is.
    page_file* file = new page_file{handle, 0, false, file_identity()};
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        unsigned long long size =
            (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        file->size = size > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(size);
        file->identity_known = true;
        file->identity.device = info.dwVolumeSerialNumber;
        file->identity.index =
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    return file;
}

std::size_t read_page_file(page_file* file, char* buffer, std::size_t size) {
    DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(file->handle, buffer, wanted, &got, nullptr))
        return 0;
    return got;
}

std::size_t page_file_size(page_file* file) { return file->size; }

bool page_file_identity(page_file* file, file_identity& id) {
    id = file->identity;
    return file->identity_known;
}

void close_page_file(page_file* file) {
    CloseHandle(file->handle);
    delete file;
}

void reserve_line(std::string& line, std::size_t capacity) {
    // Large pages need a privilege that a console program does not hold;
    // plain room is enough. A 32-bit address space may hold no single free
    // block of the size asked for, and a failed reservation would end the
    // run, so a large room is left to the string's own growth.
    const std::size_t largest_room = std::size_t(32) << 20;
    if (capacity <= largest_room)
        line.reserve(capacity);
}
