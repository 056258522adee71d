// What the two halves of the POSIX directory services share: the search
// (dir_services_posix.cpp) and the current directory
// (current_directory_posix.cpp).
#pragma once

#include <string>
#include <unordered_map>

#include <dirent.h>

// What the search has learnt about the current directory while the pages of
// one directory are checked (hold_directory_answers): whether each
// directory part named from it may be read. A directory's pages link
// again and again to the same few directories, and asking for each link
// cost a system call a link. The listings of those directories are held
// with it, in dir_services_posix.cpp. All of it is dropped whenever the
// current directory changes (forget_held_answers).
struct held_answers {
    bool active = false;
    std::unordered_map<std::string, bool> readable;
};
extern held_answers held;

// Forgets what is held, the listings included; every change of the current
// directory calls it.
void forget_held_answers();

// A listing of the directory dir_fd stands for, leaving dir_fd itself open
// for the fstatat calls; nullptr when it cannot be listed.
DIR* open_listing(int dir_fd);
