// The POSIX side of the test helpers.
#include "test_sockets.h"
#include "test_support.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const bool directory_names_ignore_case = false;

// Caches each converted text so iconv runs once per distinct string; the input goes through a
// temporary file so its bytes need no quoting for the shell.
std::string sjis(const std::string& utf8) {
    static std::map<std::string, std::string> converted;
    auto known = converted.find(utf8);
    if (known != converted.end())
        return known->second;
    std::string in_name = temporary_file_name();
    write_file(in_name, utf8);
    std::string command = "iconv -f UTF-8 -t CP932 " + in_name;
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        // A nonzero exit fails the test but keeps whatever output came back.
        if (pclose(pipe) != 0)
            ADD_FAILURE() << "iconv failed on " << utf8;
    }
    unlink(in_name.c_str());
    // The result is cached whatever the outcome, so a later call with the same text returns it
    // without running iconv.
    converted[utf8] = out;
    return out;
}

bool make_directory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool enter_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

// mkstemp makes the file under a unique name; the descriptor is closed, and the empty file stays
// for the caller to write.
std::string temporary_file_name() {
    char name[] = "/tmp/hrefcheck-test-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) {
        ADD_FAILURE() << "cannot make a temporary file";
        return "/tmp/hrefcheck-test-unnamed";
    }
    close(fd);
    return name;
}

std::string root_link(const std::string& path) { return path; }

namespace {

// Removes name (in the directory open as parent) with everything below it.
// It goes by descriptors, one per level, so a tree whose paths are longer
// than the kernel takes whole goes as well.
void remove_tree_at(int parent, const char* name) {
    // O_NOFOLLOW and O_DIRECTORY make this fail for a symbolic link or a plain file, which
    // unlinkat then removes as an entry, so a link is never followed.
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    std::vector<std::string> names;
    // fdopendir takes ownership of the descriptor it gets, so it gets a copy and fd stays open for
    // the openat calls on the children. Names are gathered before any is removed, so the listing
    // does not run while the directory changes.
    if (DIR* dir = fdopendir(dup(fd))) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& child : names)
        remove_tree_at(fd, child.c_str());
    close(fd);
    unlinkat(parent, name, AT_REMOVEDIR);
}

std::string current_directory_text() {
    char buffer[8192];
    // Falls back to "/" when getcwd fails, so the destructor has somewhere to return to.
    return getcwd(buffer, sizeof buffer) ? buffer : "/";
}

} // namespace

temp_dir::temp_dir() : previous_(current_directory_text()) {
    char name[] = "/tmp/hrefcheck-test-XXXXXX";
    // When mkdtemp fails, path_ stays empty, realpath fails on it as well, and the check below
    // reports the failure.
    path_ = mkdtemp(name) ? name : "";
    char real[8192];
    // The resolved path, with any symbolic link in the temporary directory's path followed, so
    // path() matches the current directory as the process itself reads it.
    if (realpath(path_.c_str(), real))
        path_ = real;
    if (path_.empty() || chdir(path_.c_str()) != 0)
        ADD_FAILURE() << "cannot enter a temporary directory";
}

temp_dir::~temp_dir() {
    // Leaves the directory before removing it, so the process is not left in a directory that no
    // longer exists.
    if (chdir(previous_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous_;
    remove_tree_at(AT_FDCWD, path_.c_str());
    struct stat left;
    if (lstat(path_.c_str(), &left) == 0)
        ADD_FAILURE() << "cannot remove " << path_;
}

// The zeroed address asks for port 0, so the system picks one; getsockname then reads the chosen
// port back.
listener open_listener(int backlog) {
    listener l;
    l.socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (l.socket < 0 || bind(l.socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(l.socket, backlog) != 0 ||
        getsockname(l.socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return l;
    }
    l.port = ntohs(address.sin_port);
    return l;
}

socket_handle accept_peer(const listener& l) {
    pollfd entry = {l.socket, POLLIN, 0};
    // Waits for the listener to be readable, so accept runs only when a connection is waiting and
    // cannot block past the limit.
    if (poll(&entry, 1, time_limit_ms(500)) != 1)
        return invalid_socket;
    return accept(l.socket, nullptr, nullptr);
}

long send_bytes(socket_handle socket, const char* bytes, std::size_t size) {
    return send(socket, bytes, size, 0);
}

long receive_bytes(socket_handle socket, char* buffer, std::size_t capacity) {
    return recv(socket, buffer, capacity, 0);
}

void close_socket(socket_handle socket) { close(socket); }

bool localhost_resolves() {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // Asks only for IPv4 addresses, the kind the test listener uses.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &found) != 0)
        return false;
    freeaddrinfo(found);
    return true;
}

void start_test_sockets() {}

void stop_test_sockets() {}
