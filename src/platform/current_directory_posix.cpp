// POSIX directory services, the current directory: its path without a
// length limit, and the walk's way into a subdirectory and back.
#include "platform/dir_services.h"
#include "platform/dir_services_posix.h"

#include "platform/char_code.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

namespace {

// The trail of the walk: where the current directory is, known without
// asking the system. It begins when a directory is saved while no other is
// (the start directory) and ends when the last saved one is released. Each
// level entered adds the presented form of its name to the path, and its name
// on disk to the names; coming back takes them off again. Its memory grows
// with the depth alone: two strings and a few numbers per level. (A
// directory renamed by someone else while the walk is below it keeps the
// path it had.)
struct trail_level {
    std::size_t path_start; // this directory's path is path[path_start, path_end)
    std::size_t path_end;
    std::size_t names_end; // the names that lead here from the start end here
    bool path_known;
};

struct directory_trail {
    int start_fd = -1; // the start directory: the one descriptor the way back holds
    // The paths of the levels, each a prefix of the next, except below a
    // symbolic link: there the path read from the system begins a run of its
    // own, and the text of the levels above stays as it was for the way back.
    // The root's path is kept as "".
    std::string path;
    std::string names;               // the names entered from the start, each ended by '\0'
    std::vector<trail_level> levels; // levels[0] is the start directory
    bool in_step = false;            // the current directory is levels.back()
    int saved_count = 0;             // saved directories not yet released
};
directory_trail trail;

const std::size_t no_level = static_cast<std::size_t>(-1);

// Pushes a level whose path is the one the system gives for the current
// directory, as a run of text of its own.
void push_read_level(std::size_t names_end) {
    trail_level level{trail.path.size(), trail.path.size(), names_end, false};
    std::string bytes = current_directory_bytes();
    if (!bytes.empty()) {
        if (bytes != "/")
            trail.path += presented_path(bytes);
        level.path_end = trail.path.size();
        level.path_known = true;
    }
    trail.levels.push_back(level);
}

// Keeps the levels up to level and the text that belongs to them.
void truncate_trail(std::size_t level) {
    trail.levels.resize(level + 1);
    trail.path.resize(trail.levels.back().path_end);
    trail.names.resize(trail.levels.back().names_end);
}

// Enters the directory of that level again from the start directory, one
// name at a time, so that no call meets the kernel's limit on a path; false
// when some name no longer leads on.
bool enter_from_start(std::size_t level) {
    if (trail.start_fd < 0 || fchdir(trail.start_fd) != 0)
        return false;
    const char* name = trail.names.c_str();
    const char* end = name + trail.levels[level].names_end;
    for (; name < end; name += std::strlen(name) + 1)
        if (chdir(name) != 0)
            return false;
    return true;
}

// A directory whose path is its parent's path and its own name: entered by
// a plain name that is not a symbolic link.
bool is_plain_name(const char* name) {
    if (std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    struct stat st;
    return fstatat(AT_FDCWD, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
}

} // namespace

std::string get_current_directory() {
    if (trail.in_step && trail.levels.back().path_known) {
        const trail_level& level = trail.levels.back();
        if (level.path_end == level.path_start)
            return "/";
        return trail.path.substr(level.path_start, level.path_end - level.path_start);
    }
    return presented_path(current_directory_bytes());
}

bool set_current_directory(const char* name) {
    forget_held_answers();
    if (chdir(name) != 0)
        return false;
    trail.in_step = false;
    return true;
}

bool path_identity(const char* path, file_identity& id) {
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    id.device = st.st_dev;
    id.index = st.st_ino;
    return true;
}

// The way back holds no descriptor of its own and no path: its level on the
// trail and the identity that tells whether a way back led to it.
struct saved_directory {
    file_identity id;
    std::size_t level; // no_level when saved off the trail (after set_current_directory)
};

namespace {

bool is_current_directory(const file_identity& id) {
    file_identity now;
    return path_identity(".", now) && now == id;
}

// O_PATH needs no permission on the directory, so the start directory is
// held even when it may be searched but not read.
#ifdef O_PATH
const int start_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
const int start_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

saved_directory* save_current_directory() {
    file_identity id;
    if (!path_identity(".", id))
        return nullptr;
    std::size_t level = no_level;
    if (trail.saved_count == 0) {
        trail.start_fd = open(".", start_flags);
        push_read_level(0);
        trail.in_step = true;
        level = 0;
    } else if (trail.in_step) {
        level = trail.levels.size() - 1;
    }
    ++trail.saved_count;
    return new saved_directory{id, level};
}

bool enter_subdirectory(saved_directory* saved, const char* name) {
    forget_held_answers();
    bool on_trail = trail.in_step && saved->level == trail.levels.size() - 1;
    bool plain = on_trail && trail.levels.back().path_known && is_plain_name(name);
    if (chdir(name) != 0)
        return false;
    if (!on_trail) {
        trail.in_step = false;
        return true;
    }
    trail.names += name;
    trail.names += '\0';
    if (plain) {
        trail_level level = trail.levels.back();
        trail.path += '/';
        trail.path += presented_text(name);
        level.path_end = trail.path.size();
        level.names_end = trail.names.size();
        trail.levels.push_back(level);
    } else {
        // Linux names a directory reached through a symbolic link by where
        // the link leads.
        push_read_level(trail.names.size());
    }
    return true;
}

// ".." leads back unless the name entered was a symbolic link, or the
// directory left may no longer be searched (made so during the run). Then
// the names entered from the start lead back, as long as the directory is
// still where it was: one moved away is not reached, and another put in its
// place is not taken for it.
bool restore_directory(saved_directory* saved) {
    forget_held_answers();
    bool back = chdir("..") == 0 && is_current_directory(saved->id);
    if (saved->level == no_level || saved->level >= trail.levels.size()) {
        trail.in_step = false;
        return back;
    }
    if (!back)
        back = enter_from_start(saved->level) && is_current_directory(saved->id);
    truncate_trail(saved->level);
    trail.in_step = back;
    return back;
}

void release_directory(saved_directory* saved) {
    delete saved;
    if (--trail.saved_count > 0)
        return;
    if (trail.start_fd >= 0)
        close(trail.start_fd);
    trail = directory_trail();
}
