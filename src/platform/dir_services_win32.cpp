// Windows directory services: the real search and current-directory calls,
// so matching, order and alias names are the platform's. Entries are listed,
// and directories entered, by their wide (UTF-16) names, so that a name the
// ANSI code page lacks is still reached; the reports get each name as the
// ANSI functions present it, and the walk gets its UTF-8 form to enter or
// open it by.
#include "platform/dir_services_win32.h"
#include "platform/dir_services.h"

#include "platform/char_code.h"
#include "platform/char_code_win32.h"

#include <cstdint>
#include <windows.h>

struct find_search {
    // INVALID_HANDLE_VALUE for a pattern answered from the directory's
    // attributes, which has its one entry already delivered.
    HANDLE handle;
};

namespace {

void fill(const WIN32_FIND_DATAW& found, find_data& data) {
    std::wstring name(found.cFileName);
    data.name = wide_to_ansi(name);
    data.disk_name = wide_to_utf8(name);
    data.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    data.listed_regular = false;
}

bool is_directory_attributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True when path names a directory: read as ANSI bytes, and when that finds
// none and path is UTF-8 text, read as its characters.
bool is_existing_directory(const std::string& path) {
    if (is_directory_attributes(GetFileAttributesA(path.c_str())))
        return true;
    std::wstring wide;
    return is_utf8_text(path) && utf8_to_wide(path, wide) &&
           is_directory_attributes(GetFileAttributesW(wide.c_str()));
}

// The ANSI search, made with the wide call so that each entry's wide name is
// known: the pattern converted as FindFirstFileA converts it. When that
// finds nothing and the pattern is UTF-8 text (a link in a UTF-8 page), the
// search is made again with the pattern read as its characters.
HANDLE search_first(const std::string& pattern, WIN32_FIND_DATAW& found) {
    HANDLE handle = FindFirstFileW(ansi_to_wide(pattern).c_str(), &found);
    std::wstring wide;
    if (handle == INVALID_HANDLE_VALUE && is_utf8_text(pattern) && utf8_to_wide(pattern, wide))
        handle = FindFirstFileW(wide.c_str(), &found);
    return handle;
}

} // namespace

find_search* find_first(const char* pattern, find_data& data) {
    std::string text(pattern);
    // A link such as "//fonts.example.com/css" (protocol-relative) would be
    // looked for on that host's share: over SMB, then WebDAV, with the
    // user's credentials, and for many seconds. It is reported missing, as
    // on POSIX, without any search.
    if (text.empty() || is_network_or_device_path(pattern))
        return nullptr;
    // A 0x5C that is the second byte of a character (代表, ソ, 予, *表)
    // ends a name, not a directory part.
    if (ends_in_separator(text)) {
        // The search finds nothing for "docs/", "./" or "/", which would
        // make every directory link that passed the index.html test look
        // missing; the directory's attributes tell whether it exists.
        if (!is_existing_directory(text))
            return nullptr;
        data.name = ".";
        data.disk_name = ".";
        data.is_directory = true;
        data.listed_regular = false;
        return new find_search{INVALID_HANDLE_VALUE};
    }
    WIN32_FIND_DATAW found;
    HANDLE handle = search_first(text, found);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    fill(found, data);
    return new find_search{handle};
}

bool find_next(find_search* search, find_data& data) {
    if (search->handle == INVALID_HANDLE_VALUE)
        return false;
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(search->handle, &found))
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

// Asked for its size first; a second call that no longer fits means it
// changed in between: ask again.
std::wstring current_directory_wide() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = GetCurrentDirectoryW(0, nullptr);
        if (size == 0)
            return std::wstring();
        std::wstring path(size, L'\0');
        DWORD length = GetCurrentDirectoryW(size, &path[0]);
        if (length == 0)
            return std::wstring();
        if (length < size) {
            path.resize(length);
            return path;
        }
    }
    return std::wstring();
}

namespace {

const wchar_t literal_prefix[] = L"\\\\?\\";

bool has_literal_prefix(const std::wstring& path) {
    return path.compare(0, 4, literal_prefix) == 0;
}

} // namespace

std::wstring literal_path(const std::wstring& directory, const std::wstring& name) {
    std::wstring path;
    if (has_literal_prefix(directory))
        path = directory;
    else if (directory.compare(0, 2, L"\\\\") == 0)
        path = L"\\\\?\\UNC" + directory.substr(1);
    else
        path = literal_prefix + directory;
    if (!name.empty()) {
        if (path.back() != L'\\')
            path += L'\\';
        path += name;
    }
    return path;
}

namespace {

// The full path of path as Windows reads it; empty when it cannot be told.
std::wstring full_path(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

// Makes full (a full path, or one with the \\?\ prefix) current when it is
// one Windows takes as the current directory: with the separator it gets at
// its end, shorter than MAX_PATH characters. Windows refuses a longer one
// itself; Wine takes it but writes it past the end of the process's fixed
// buffer for the current directory, so the length is checked here, before
// the call.
bool enter_full_path(const std::wstring& full) {
    std::size_t with_separator = full.size() + (full.back() == L'\\' ? 0 : 1);
    return with_separator < MAX_PATH && SetCurrentDirectoryW(full.c_str()) != 0;
}

// Makes path current, as Windows reads it.
bool enter_directory(const std::wstring& path) {
    std::wstring full = full_path(path);
    return !full.empty() && enter_full_path(full);
}

// Makes the directory current that full (a full path) names as it stands.
// Windows reads a last part named like a device ("con", "aux.html") as that
// device, and drops a trailing dot or space; only then is the \\?\ form
// used, so that every other directory is entered, and kept as the current
// directory, exactly as before.
bool enter_literal_directory(const std::wstring& full) {
    if (has_literal_prefix(full) || full_path(full) == full)
        return enter_full_path(full);
    return enter_full_path(literal_path(full, std::wstring()));
}

} // namespace

// The Windows calls are made as they are, for every link.
void hold_directory_answers() {}
void drop_directory_answers() {}

std::string get_current_directory() {
    // A directory entered by its \\?\ form may keep that form as the
    // current directory; it is presented as the plain path it stands for.
    std::wstring path = current_directory_wide();
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        path.erase(2, 6);
    else if (has_literal_prefix(path))
        path.erase(0, 4);
    return wide_to_ansi(path);
}

bool set_current_directory(const char* name) {
    std::wstring wide;
    return utf8_to_wide(name, wide) && enter_directory(wide);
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

// The way back is the saved wide path; Windows reads ".." from the text of
// the current path too, so ".." would lead nowhere else. The identity tells
// that the path still leads to the directory left, not to one that has taken
// its name since.
struct saved_directory {
    std::wstring path;
    bool identity_known;
    file_identity identity;
};

namespace {

bool is_current_directory(const file_identity& id) {
    file_identity now;
    return path_identity(".", now) && now == id;
}

} // namespace

saved_directory* save_current_directory() {
    std::wstring path = current_directory_wide();
    if (path.empty())
        return nullptr;
    saved_directory* saved = new saved_directory{path, false, file_identity()};
    saved->identity_known = path_identity(".", saved->identity);
    return saved;
}

// The saved path is the way back from anywhere, and Windows takes no path
// long enough for one kept at each level to matter. Both ways are taken by
// the full path as it stands, so that a directory named like a device is
// entered, and left, as the directory it is.
bool enter_subdirectory(saved_directory* saved, const char* name) {
    std::wstring wide;
    if (!utf8_to_wide(name, wide))
        return false;
    std::wstring full = saved->path;
    if (full.back() != L'\\')
        full += L'\\';
    return enter_literal_directory(full + wide);
}

bool restore_directory(saved_directory* saved) {
    if (!enter_literal_directory(saved->path))
        return false;
    return !saved->identity_known || is_current_directory(saved->identity);
}

void release_directory(saved_directory* saved) { delete saved; }
