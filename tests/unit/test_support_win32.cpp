// The Windows side of the test helpers. Paths are ANSI (code page 932
// under the tests' settings), like the program's own.
#include "test_support_win32.h"
#include "test_sockets.h"
#include "test_support.h"

#include "platform/socket_library.h"

#include <cstring>
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock.h>

const bool directory_names_ignore_case = true;

// Sizes each conversion with a null output first, then converts into a buffer of that size.
std::string sjis(const std::string& utf8) {
    // Through UTF-16 with the system's converters, which know nothing of
    // hrefcheck's tables.
    int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    // An empty input makes the size call return 0, so this check must come before the failure
    // check below.
    if (utf8.empty())
        return std::string();
    if (wide_size <= 0) {
        ADD_FAILURE() << "not UTF-8: " << utf8;
        return std::string();
    }
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        &wide[0], wide_size);
    // Set when a character has no code page 932 form and the default character took its place.
    BOOL lossy = FALSE;
    int size = WideCharToMultiByte(932, 0, wide.data(), wide_size, nullptr, 0, nullptr, &lossy);
    // A failed size call gives an empty string instead of a negative length.
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(932, 0, wide.data(), wide_size, &out[0], size, nullptr, &lossy);
    if (size <= 0 || lossy)
        ADD_FAILURE() << "no code page 932 form for " << utf8;
    return out;
}

bool make_directory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool enter_directory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

namespace {

std::string temporary_directory() {
    char buffer[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    // A result above MAX_PATH is the buffer size needed rather than a path, and then the current
    // directory is used. The returned path ends in a backslash, which callers rely on when they
    // append a name.
    if (length == 0 || length > MAX_PATH)
        return ".\\";
    return std::string(buffer, length);
}

std::string current_directory_text() {
    char buffer[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length <= MAX_PATH ? std::string(buffer, length) : std::string();
}

// Removes path (a wide path, "\\?\" and absolute, so that no length
// limit applies) and everything below it, without following anything. By
// wide names, so that names the ANSI code page lacks go too.
void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    // The pattern \* lists every entry of the directory, including . and .., which are skipped
    // below.
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            // Clearing attributes such as read-only lets the delete below succeed.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Removed only after its entries, since a directory that is not empty cannot be removed.
    RemoveDirectoryW(path.c_str());
}

} // namespace

std::string temporary_file_name() {
    char name[MAX_PATH + 1];
    // With 0 as the unique number, the call creates the file under a name of its own choosing with
    // the prefix hct; the empty file stays on disk.
    if (!GetTempFileNameA(temporary_directory().c_str(), "hct", 0, name)) {
        ADD_FAILURE() << "cannot make a temporary file";
        return "hrefcheck-test-unnamed";
    }
    return name;
}

std::string root_link(const std::string& path) {
    // Wine reads a path that begins with '/' as a path from the Unix root
    // (Windows reads it from the root of the current drive), so under Wine
    // the link is the directory's Unix path.
    typedef char*(CDECL * unix_name_function)(const WCHAR*);
    // Looked up by name in kernel32; the function exists only under Wine, so on Windows the
    // pointer is null and the fallback below applies.
    auto unix_name = reinterpret_cast<unix_name_function>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name) {
        WCHAR wide[MAX_PATH + 1];
        if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH + 1) > 0) {
            if (char* name = unix_name(wide)) {
                std::string link = name;
                // The returned name is copied, and its memory is given back to the process heap.
                HeapFree(GetProcessHeap(), 0, name);
                return link;
            }
        }
    }
    // Drops a drive prefix and turns the separators around: C:\Temp\x becomes /Temp/x.
    std::string link = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    for (char& c : link)
        if (c == '\\')
            c = '/';
    return link;
}

temp_dir::temp_dir() : previous_(current_directory_text()) {
    // The process id keeps test processes that run at the same time apart, and the attempt number
    // skips names already taken: for example hrefcheck-test-4242-0, then -1, up to -999.
    std::string base =
        temporary_directory() + "hrefcheck-test-" + std::to_string(GetCurrentProcessId()) + "-";
    // CreateDirectoryA fails on a name that exists, so the first name it accepts is new and empty.
    for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt)
        if (CreateDirectoryA((base + std::to_string(attempt)).c_str(), nullptr))
            path_ = base + std::to_string(attempt);
    char full[MAX_PATH + 1];
    DWORD length = GetFullPathNameA(path_.c_str(), sizeof full, full, nullptr);
    if (length > 0 && length <= MAX_PATH)
        path_.assign(full, length);
    if (path_.empty() || !SetCurrentDirectoryA(path_.c_str()))
        ADD_FAILURE() << "cannot enter a temporary directory";
}

temp_dir::~temp_dir() {
    // Leaves the directory first, since Windows does not remove a directory that is a process's
    // current directory.
    if (!SetCurrentDirectoryA(previous_.c_str()))
        ADD_FAILURE() << "cannot return to " << previous_;
    // A path of the temporary directory's own, never an empty one, which
    // would name the root of the drive.
    WCHAR wide[MAX_PATH + 1];
    if (!path_.empty() && MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, wide, MAX_PATH + 1) > 0)
        remove_tree(std::wstring(L"\\\\?\\") + wide);
}

namespace {

SOCKET as_socket(socket_handle handle) { return static_cast<SOCKET>(handle); }

} // namespace

listener open_listener(int backlog) {
    listener l;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    l.socket = s;
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(s, backlog) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return l;
    }
    l.port = ntohs(address.sin_port);
    return l;
}

socket_handle accept_peer(const listener& l) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(as_socket(l.socket), &ready);
    int limit = time_limit_ms(500);
    // The limit in milliseconds is split into seconds and microseconds: 1500 gives 1 s and 500000
    // µs.
    timeval bound = {limit / 1000, limit % 1000 * 1000};
    // Winsock ignores the first argument; a result of 1 means the listener is readable, so accept
    // does not block.
    if (select(0, &ready, nullptr, nullptr, &bound) != 1)
        return invalid_socket;
    return accept(as_socket(l.socket), nullptr, nullptr);
}

long send_bytes(socket_handle socket, const char* bytes, std::size_t size) {
    return send(as_socket(socket), bytes, static_cast<int>(size), 0);
}

long receive_bytes(socket_handle socket, char* buffer, std::size_t capacity) {
    return recv(as_socket(socket), buffer, static_cast<int>(capacity), 0);
}

void close_socket(socket_handle socket) { closesocket(as_socket(socket)); }

// Needs Winsock started, which the ConnectionLayer fixture's SetUp does before each test.
bool localhost_resolves() { return gethostbyname("localhost") != nullptr; }

void start_test_sockets() { socket_library_start(); }

void stop_test_sockets() { socket_library_stop(); }

// CREATE_NEW fails when the name already exists, and share mode 0 keeps others out while writing;
// the result is true only when every byte was written.
bool make_wide_file(const std::wstring& name, const std::string& bytes) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return whole;
}

bool make_wide_directory(const std::wstring& name) {
    return CreateDirectoryW(name.c_str(), nullptr) != 0;
}
