// Directory services: the platform's directory search and current directory,
// as the walk and the local link check use them.
// Every platform file behind this seam (dir_services_posix.cpp, which stands
// in for the Windows calls, and dir_services_win32.cpp, which makes them)
// provides all of the functions below and defines find_search and
// saved_directory.
#pragma once

#include "platform/file_identity.h"

#include <cstddef>
#include <string>

// One entry of a directory search: its name without directory as the reports
// present it (code page 932), the name to open or enter it by, and whether it
// is a directory (after following symbolic links). The two names are the
// same bytes for a plain ASCII name. Where the listing itself tells that the
// entry is a regular file (not a link to one), listed_regular says so, and
// the entry can be opened as a page without asking about its type first.
struct find_data {
    std::string name;      // presented: on POSIX a UTF-8 name in its Shift_JIS form, any other
                           // name as its bytes; on Windows as the ANSI functions give it
    std::string disk_name; // the name on disk: its bytes on POSIX, its UTF-8 form on Windows
    bool is_directory = false;
    bool listed_regular = false; // the listing says a regular file; false when it says anything
                                 // else or nothing (always on Windows)
};

struct find_search; // an open search; owned by the caller until find_close

// Starts a search for pattern (a path, relative or absolute, whose last
// component may hold '*' and '?'; bytes in code page 932 or UTF-8 text).
// Names and the pattern are compared as characters: an entry matches when the
// last component matches its presented name or its name on disk. Returns the
// search with its first entry in data, or nullptr when nothing matches or the
// search cannot be made.
find_search* find_first(const char* pattern, find_data& data);

// Puts the next entry of the search in data; false when no entry is left.
bool find_next(find_search* search, find_data& data);

// Ends the search and releases it.
void find_close(find_search* search);

// True when path begins with two separators, '/' and '\\' in any mix
// ("//host/share/x.html", "//?/C:/x", "//./COM1", "/\\host\\x"): Windows
// reads such a path as a network share or a device, and a search for it
// would contact the host it names (offering the user's credentials). The
// Windows search finds nothing for such a pattern without asking the file
// system; on POSIX it is a plain path from the root and is looked up as one.
bool is_network_or_device_path(const char* path);

// True when a search for pattern would find at least one entry: the same
// answer as find_first, for callers that read no entry. It may try a last
// component without wildcards by its exact name first.
bool find_any(const char* pattern);

// The full path of the current directory as the platform names it, without a
// trailing separator except at the root, presented in code page 932 like the
// names of a search (on POSIX each component on its own); empty when it
// cannot be read. On POSIX, while the current directory is one reached by
// enter_subdirectory and restore_directory, the path is known from the way
// down (read from the system again only below a symbolic link) instead of
// asked for.
std::string get_current_directory();

// While the pages of one directory are checked, from hold_directory_answers
// to drop_directory_answers, the search may keep what it learns about the
// current directory (which directory parts named from it may be read)
// instead of asking again for every link. Every change of the current
// directory drops what was kept, and so does drop_directory_answers; outside
// such a span nothing is kept. A permission changed while those pages are
// checked may therefore not be seen until the walk leaves the directory.
// Where the platform has nothing worth keeping, both do nothing.
void hold_directory_answers();
void drop_directory_answers();

// Makes the subdirectory current whose name on disk is name (find_data's
// disk_name, or a plain relative path such as ".."). False, with the current
// directory unchanged, when it cannot be entered.
bool set_current_directory(const char* name);

// Puts the identity of what path names (relative to the current directory,
// or absolute; "." is the current directory) in id; false when nothing is
// there or its identity cannot be told.
bool path_identity(const char* path, file_identity& id);

struct saved_directory; // a way back to a directory, valid however long its path and however deep
                        // the walk, and small: a deep walk holds one for each level

// Remembers the current directory; nullptr when it cannot be remembered.
saved_directory* save_current_directory();

// Makes current the subdirectory of the saved directory (current at the
// call) whose name on disk is name, and keeps in saved what the way back
// from it needs. False, with the current directory unchanged, when it cannot
// be entered.
bool enter_subdirectory(saved_directory* saved, const char* name);

// Makes the saved directory current again from a subdirectory entered with
// enter_subdirectory, also when ".." does not lead back to it (a symbolic
// link entered, a directory that may no longer be searched); false when no
// way back leads to it (it was moved away), and the current directory is
// then not known.
bool restore_directory(saved_directory* saved);

// Releases what save_current_directory took.
void release_directory(saved_directory* saved);
