// Windows directory services: the real FindFirstFileA search and the ANSI
// current-directory calls, so matching, order and names are the platform's.
// Names and paths are bytes in the ANSI code page and pass unconverted.
#include "walk/dir_services.h"

#include <cstdint>
#include <windows.h>

struct find_search {
    // INVALID_HANDLE_VALUE for a pattern answered from the directory's
    // attributes, which has its one entry already delivered.
    HANDLE handle;
};

namespace {

void fill(const WIN32_FIND_DATAA& found, find_data& data) {
    data.name = found.cFileName;
    data.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ends_in_separator(const std::string& pattern) {
    return !pattern.empty() && (pattern.back() == '/' || pattern.back() == '\\');
}

} // namespace

find_search* find_first(const char* pattern, find_data& data) {
    std::string text(pattern);
    if (text.empty())
        return nullptr;
    if (ends_in_separator(text)) {
        // FindFirstFileA finds nothing for "docs/", "./" or "/", which would
        // make every directory link that passed the index.html test look
        // missing; the directory's attributes tell whether it exists.
        DWORD attributes = GetFileAttributesA(pattern);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return nullptr;
        data.name = ".";
        data.is_directory = true;
        return new find_search{INVALID_HANDLE_VALUE};
    }
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(pattern, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    fill(found, data);
    return new find_search{handle};
}

bool find_next(find_search* search, find_data& data) {
    if (search->handle == INVALID_HANDLE_VALUE)
        return false;
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(search->handle, &found))
        return false;
    fill(found, data);
    return true;
}

void find_close(find_search* search) {
    if (search->handle != INVALID_HANDLE_VALUE)
        FindClose(search->handle);
    delete search;
}

bool find_any(const char* pattern) {
    find_data data;
    find_search* search = find_first(pattern, data);
    if (!search)
        return false;
    find_close(search);
    return true;
}

std::string get_current_directory() {
    // Asked for its size first, so a path of any length comes back whole; a
    // second call that no longer fits means it changed in between: ask again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = GetCurrentDirectoryA(0, nullptr);
        if (size == 0)
            return std::string();
        std::string path(size, '\0');
        DWORD length = GetCurrentDirectoryA(size, &path[0]);
        if (length == 0)
            return std::string();
        if (length < size) {
            path.resize(length);
            return path;
        }
    }
    return std::string();
}

bool set_current_directory(const char* name) { return SetCurrentDirectoryA(name) != 0; }

bool operator==(const file_identity& a, const file_identity& b) {
    return a.device == b.device && a.index == b.index;
}

bool path_identity(const char* path, file_identity& id) {
    // A directory opens only with backup semantics; reading attributes needs
    // no access right beyond that, and with full sharing a file that the run
    // holds open for writing can be looked at too.
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known)
        return false;
    id.device = info.dwVolumeSerialNumber;
    id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// SetCurrentDirectoryA takes no handle, so the way back is the full path;
// the platform's own path limit bounds how deep the walk can go anyway.
struct saved_directory {
    std::string path;
};

saved_directory* save_current_directory() {
    std::string path = get_current_directory();
    if (path.empty())
        return nullptr;
    return new saved_directory{path};
}

bool restore_directory(saved_directory* saved) {
    return SetCurrentDirectoryA(saved->path.c_str()) != 0;
}

void release_directory(saved_directory* saved) { delete saved; }
