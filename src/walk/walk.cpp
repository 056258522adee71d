#include "walk/walk.h"

#include "platform/dir_services.h"
#include "report/report.h"
#include "scan/scan.h"

#include <vector>

int dir_depth = -1;

namespace {

// Directories on the current descent path, so that a symbolic link back to
// one of them is not followed round and round.
std::vector<file_identity> descent_path;

bool on_descent_path(const file_identity& id) {
    for (const file_identity& d : descent_path)
        if (d == id)
            return true;
    return false;
}

// Enters the subdirectory of that name on disk, walks it and comes back to
// saved. A subdirectory that cannot be entered, or one the walk is already
// inside, is passed over. False when the way back failed.
bool descend(const std::string& disk_name, saved_directory* saved) {
    if (!enter_subdirectory(saved, disk_name.c_str()))
        return true;
    file_identity id;
    if (!path_identity(".", id) || !on_descent_path(id))
        walk_directory();
    return restore_directory(saved);
}

} // namespace

void list_directory(const char* pattern, std::list<find_data>& entries) {
    find_data data;
    find_search* search = find_first(pattern ? pattern : "*", data);
    if (!search)
        return;
    do {
        if (data.is_directory == (pattern == nullptr))
            entries.push_back(data);
    } while (find_next(search, data));
    find_close(search);
}

void walk_directory() {
    // The way back is taken first: on POSIX it also keeps the path of the
    // current directory, which every line about this directory names, so
    // that no level asks the system for it. Without a way back that holds
    // however long the path grows and however deep the tree goes, the walk
    // does not go down at all rather than risk going on in the wrong
    // directory; when the way back fails, it stops listing here for the same
    // reason.
    saved_directory* saved = save_current_directory();
    // The pages of this directory are checked with what the search learns
    // about it kept (the directories its links name), until the walk goes
    // below it.
    hold_directory_answers();
    // Every line about this directory names it; one whose path cannot be
    // read (a path the platform cannot tell) is passed over like one that
    // cannot be entered, rather than reported under an empty directory.
    if (get_current_directory().empty()) {
        drop_directory_answers();
        if (saved)
            release_directory(saved);
        return;
    }
    ++dir_depth;
    file_identity id;
    bool known = path_identity(".", id);
    if (known)
        descent_path.push_back(id);

    std::list<find_data> entries;
    list_directory("*.htm?", entries);
    for (const find_data& page : entries)
        scan_page(page);

    // The path is read only for the warning and not kept through the
    // descents below: a deep walk would hold one whole path for each level.
    if (dir_depth >= 4 && !entries.empty())
        report_deep_directory(dir_depth, get_current_directory());
    drop_directory_answers();

    entries.clear();
    list_directory(nullptr, entries);
    if (saved) {
        for (const find_data& entry : entries)
            if (entry.disk_name != "." && entry.disk_name != ".." &&
                !descend(entry.disk_name, saved))
                break;
        release_directory(saved);
    }

    if (known)
        descent_path.pop_back();
    --dir_depth;
}
