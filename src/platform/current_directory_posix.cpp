// POSIX directory services, the current directory: its path without a
// length limit, and the walk's way into a subdirectory and back.
#include "platform/dir_services.h"
#include "platform/dir_services_posix.h"

#include "platform/char_code.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The directories that the last climbs went through, from the top down,
// each with the length of its path in climbed_path (the path of the lowest).
// The walk asks again and again for a directory, its children and its
// parent; a climb that meets one of these need go no further, so a deep
// tree costs a step or two per question instead of its whole depth. (A
// directory moved by someone else during the run keeps the path it had.)
struct climbed_directory {
    file_identity id;
    std::size_t path_length;
};
std::vector<climbed_directory> climbed;
std::string climbed_path;

// Builds the path of the current directory by climbing through "..", for
// paths longer than the kernel's getcwd accepts.
std::string climb_current_directory() {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    // The directories climbed from, from the bottom up, and their names.
    std::vector<file_identity> ids;
    std::vector<std::string> names;
    std::size_t known = 0; // how many of climbed still lead here
    for (;;) {
        struct stat here;
        if (fstat(fd, &here) != 0) {
            close(fd);
            return std::string();
        }
        file_identity here_id;
        here_id.device = here.st_dev;
        here_id.index = here.st_ino;
        auto met = std::find_if(climbed.begin(), climbed.end(),
                                [&](const climbed_directory& d) { return d.id == here_id; });
        if (met != climbed.end()) {
            known = static_cast<std::size_t>(met - climbed.begin()) + 1;
            break;
        }
        int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat up;
        if (parent < 0 || fstat(parent, &up) != 0) {
            if (parent >= 0)
                close(parent);
            close(fd);
            return std::string();
        }
        close(fd);
        fd = parent;
        if (up.st_dev == here.st_dev && up.st_ino == here.st_ino) {
            // The root is its own parent; its path is "/", kept as "".
            ids.push_back(here_id);
            names.emplace_back();
            break;
        }
        DIR* dir = open_listing(parent);
        if (!dir) {
            close(fd);
            return std::string();
        }
        bool found = false;
        while (struct dirent* entry = readdir(dir)) {
            std::string name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat st;
            if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_dev == here.st_dev && st.st_ino == here.st_ino) {
                ids.push_back(here_id);
                names.push_back(name);
                found = true;
                break;
            }
        }
        closedir(dir);
        if (!found) {
            close(fd);
            return std::string();
        }
    }
    close(fd);

    // Keeps what still leads here and adds the levels just climbed.
    climbed.resize(known);
    climbed_path.resize(known ? climbed.back().path_length : 0);
    for (std::size_t level = ids.size(); level-- > 0;) {
        if (!names[level].empty())
            climbed_path += "/" + names[level];
        climbed.push_back({ids[level], climbed_path.size()});
    }
    return climbed_path.empty() ? "/" : climbed_path;
}

} // namespace

namespace {

// The path of the current directory as its bytes on disk.
std::string current_directory_bytes() {
    // The kernel tells paths of up to a page. For a longer one glibc's getcwd
    // climbs the whole tree on every call, so that climb is done here
    // instead, where it remembers the directories it passed. Linux only: the
    // raw system call, which fails rather than climbs; elsewhere getcwd with
    // this buffer gives the same answer for a short path.
    char buffer[PATH_MAX + 1];
    if (syscall(SYS_getcwd, buffer, sizeof buffer) > 0 && buffer[0] == '/')
        return std::string(buffer);
    return climb_current_directory();
}

// Each component that is UTF-8 text in its Shift_JIS form, so that a report
// line is code page 932 throughout; other components as their bytes.
std::string presented_path(const std::string& path) {
    if (is_ascii(path))
        return path;
    std::string presented;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        presented += presented_text(path.substr(from, slash - from));
        if (slash < path.size())
            presented += '/';
        from = slash + 1;
    }
    return presented;
}

} // namespace

std::string get_current_directory() {
    if (held.active && held.path_known)
        return held.path;
    std::string path = presented_path(current_directory_bytes());
    if (held.active) {
        held.path = path;
        held.path_known = true;
    }
    return path;
}

bool set_current_directory(const char* name) {
    forget_held_answers();
    return chdir(name) == 0;
}

bool path_identity(const char* path, file_identity& id) {
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    id.device = st.st_dev;
    id.index = st.st_ino;
    return true;
}

// The way back holds no descriptor, so that a deep walk does not run out of
// them, and no path of its own, so that its memory grows with the depth and
// not with its square: the walker comes back from a subdirectory it entered
// by name, whose ".." is the saved directory unless the name was a symbolic
// link. Only then is the full path kept, taken before the link is followed.
// The identity tells whether ".." led back.
struct saved_directory {
    file_identity id;
    std::string path; // empty until a symbolic link is entered
};

namespace {

bool is_current_directory(const file_identity& id) {
    file_identity now;
    return path_identity(".", now) && now == id;
}

// Enters an absolute path one component at a time, so that no single call
// meets the kernel's limit on the length of a path.
bool enter_full_path(const std::string& path) {
    if (path.empty() || path[0] != '/' || chdir("/") != 0)
        return false;
    for (std::size_t from = 1; from < path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > from && chdir(path.substr(from, slash - from).c_str()) != 0)
            return false;
        from = slash + 1;
    }
    return true;
}

} // namespace

saved_directory* save_current_directory() {
    file_identity id;
    if (!path_identity(".", id))
        return nullptr;
    return new saved_directory{id, std::string()};
}

bool enter_subdirectory(saved_directory* saved, const char* name) {
    forget_held_answers();
    struct stat st;
    if (saved->path.empty() && fstatat(AT_FDCWD, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        saved->path = current_directory_bytes();
    return chdir(name) == 0;
}

bool restore_directory(saved_directory* saved) {
    forget_held_answers();
    if (chdir("..") == 0 && is_current_directory(saved->id))
        return true;
    return enter_full_path(saved->path) && is_current_directory(saved->id);
}

void release_directory(saved_directory* saved) { delete saved; }
