// POSIX directory services, the search: a directory search that behaves like
// the Windows one hrefcheck was written for (wildcards, ASCII
// case-insensitivity, a fixed order). The current directory is in
// current_directory_posix.cpp.
#include "platform/dir_services_posix.h"
#include "platform/dir_services.h"
#include "platform/directory_listing_posix.h"
#include "platform/name_match.h"

#include "platform/char_code.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct find_search {
    int dir_fd = -1; // the searched directory, for the directory bit of each entry
    struct entry {
        std::string key;       // the presented name in search order (name_order_key)
        std::string name;      // presented
        std::string disk_name; // as on disk
        unsigned char type;    // the listing's entry type (DT_DIR, DT_LNK, DT_UNKNOWN...)
    };
    std::vector<entry> entries;
    std::size_t next = 0;
};

held_answers held;

namespace {

// What is held about one directory part that the links name (the text
// before a pattern's last component), while answers are held.
struct held_part {
    std::string path;                     // the directory it names (resolve_directory_part)
    signed char is_directory = -1;        // whether that is a directory; -1 until asked
    directory_listing* listing = nullptr; // its listing, once read
    bool unlistable = false;              // the listing was tried and cannot be read
    unsigned found_by_name = 0;           // lookups its exact names settled before that
};
std::unordered_map<std::string, held_part> held_parts;
// The listings read, by the identity of their directory, so that two parts
// naming one directory ("img/", "../here/img/", a symbolic link) share one.
std::map<std::pair<unsigned long long, unsigned long long>, std::unique_ptr<directory_listing>>
    held_listings;

} // namespace

void forget_held_answers() {
    held.readable.clear();
    // Swapped out rather than cleared: clearing keeps the table's buckets,
    // and every change of directory would go over them again.
    if (!held_parts.empty())
        std::unordered_map<std::string, held_part>().swap(held_parts);
    held_listings.clear();
}

// A listing of the directory dir_fd stands for, leaving dir_fd itself open
// for the fstatat calls; nullptr when it cannot be listed.
DIR* open_listing(int dir_fd) {
    int list_fd = dup(dir_fd);
    if (list_fd < 0)
        return nullptr;
    DIR* dir = fdopendir(list_fd);
    if (!dir)
        close(list_fd);
    return dir;
}

namespace {

bool is_directory_at(int dir_fd, const std::string& name) {
    struct stat st;
    return fstatat(dir_fd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Fills data with the next entry of the search; false when none is left.
bool deliver(find_search* search, find_data& data) {
    if (search->next >= search->entries.size())
        return false;
    const find_search::entry& entry = search->entries[search->next++];
    data.name = entry.name;
    data.disk_name = entry.disk_name;
    // The listing tells most entries' type at no cost; a symbolic link
    // (which counts as what it leads to) and an entry of unknown type are
    // asked about. d_type is not POSIX: Linux and the BSDs fill it in, and
    // a system or file system that does not gives DT_UNKNOWN.
    if (search->dir_fd < 0 || entry.type == DT_DIR)
        data.is_directory = true;
    else if (entry.type == DT_LNK || entry.type == DT_UNKNOWN)
        data.is_directory = is_directory_at(search->dir_fd, entry.disk_name);
    else
        data.is_directory = false;
    data.listed_regular = search->dir_fd >= 0 && entry.type == DT_REG;
    return true;
}

int open_directory(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool is_existing_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A pattern split at its last '/': the directory part (with that '/', or "."
// when there is none) and the last component. No second byte of a code page
// 932 character is a '/', so the split never cuts a character.
struct split_pattern {
    std::string dir_part;
    const char* last;
};

split_pattern split(const char* pattern) {
    const char* slash = std::strrchr(pattern, '/');
    if (!slash)
        return {".", pattern};
    return {std::string(pattern, static_cast<std::size_t>(slash - pattern) + 1), slash + 1};
}

// The directory that a directory part names: the part as it stands when that
// is a directory. A Shift_JIS page's link into a directory whose name Linux
// keeps in UTF-8 (a Windows site copied the usual way) names it by its code
// page 932 bytes, so a part that holds such bytes and is no directory is
// tried in its UTF-8 form next, which converted receives. Plain ASCII and
// UTF-8 parts are taken as they stand, without a look at the disk.
const std::string& resolve_directory_part(const std::string& dir_part, std::string& converted) {
    if (is_ascii(dir_part) || is_utf8_text(dir_part) || is_existing_directory(dir_part) ||
        !utf8_form(dir_part, converted))
        return dir_part;
    return converted;
}

// One entry of a listing, against the last component of a pattern.
struct listed_name {
    std::string disk_name;
    bool utf8;
    std::string presented;

    explicit listed_name(const char* name)
        : disk_name(name), utf8(is_utf8_text(disk_name)),
          presented(utf8 ? shift_jis_form(disk_name) : disk_name) {}
};

struct component {
    std::string text;
    bool utf8;
};

// True when the component matches the entry's presented name or its name on
// disk, each read as its own bytes say.
bool entry_matches(const component& last, const std::string& disk_name, bool disk_utf8,
                   const std::string& presented) {
    if (name_matches(last.text, last.utf8, disk_name, disk_utf8))
        return true;
    return disk_utf8 && name_matches(last.text, last.utf8, presented, is_utf8_text(presented));
}

// True when some entry of the directory path matches last; false also when
// the directory cannot be listed. A name's presented form is made only when
// its name on disk did not match, and only when it may match at all
// (may_match_presented): the presented form of a UTF-8 name holds a
// character that is not ASCII, or a '?' for one the code page lacks, and
// neither matches a plain ASCII component without wildcards.
bool listing_has_match(const std::string& path, const component& last, bool may_match_presented) {
    int dir_fd = open_directory(path);
    if (dir_fd < 0)
        return false;
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return false;
    }
    bool found = false;
    while (struct dirent* entry = readdir(dir)) {
        std::string name(entry->d_name);
        bool utf8 = is_utf8_text(name);
        if (name_matches(last.text, last.utf8, name, utf8) ||
            (utf8 && may_match_presented &&
             entry_matches(last, name, utf8, shift_jis_form(name)))) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool is_readable_directory(const std::string& path) {
    if (held.active) {
        auto known = held.readable.find(path);
        if (known != held.readable.end())
            return known->second;
    }
    bool readable = faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    if (held.active)
        held.readable.emplace(path, readable);
    return readable;
}

bool exists_at(const char* path) {
    struct stat st;
    return fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The path of name in the directory dir_path: dir_path ends in '/' unless it
// is the "." of a pattern without one.
std::string path_in(const std::string& dir_path, const std::string& name) {
    return dir_path.empty() || dir_path.back() != '/' ? name : dir_path + name;
}

// True when an entry of exactly the last component's name (or of its UTF-8
// form) settles that the search finds something in dir_path, the directory
// its directory part names. An entry of exactly that name is in the listing
// and matches its own name, so finding it settles the answer without reading
// the directory, as long as find_first could read it: the directory must be
// readable too. False settles nothing: the rule ignores the case of ASCII
// letters, so "Index.HTML" may still match "index.html". Nor does any other
// failure (a directory that may be read but not searched).
bool found_by_exact_name(const std::string& dir_path, const char* last) {
    // A Shift_JIS name is most often kept in UTF-8 on a Linux disk (a
    // Windows site copied the usual way), so its UTF-8 form is tried first:
    // the entry of that name matches when its presented name does, and
    // mostly that is the link's own bytes.
    bool found = false;
    if (!is_ascii(last)) {
        std::string text(last), utf8;
        if (!is_utf8_text(text) && utf8_form(text, utf8) &&
            exists_at(path_in(dir_path, utf8).c_str())) {
            std::string presented = shift_jis_form(utf8);
            found = name_matches(text, false, presented, is_utf8_text(presented));
        }
    }
    // Readability is asked last: a name that is not there settles nothing
    // whatever it says.
    return (found || exists_at(path_in(dir_path, last).c_str())) && is_readable_directory(dir_path);
}

// A directory that answers are held for is listed at most once while they
// are held. Until its exact names have settled this many lookups, one that
// such a name settles is answered without the listing: a page that links
// once or twice into a large directory should not read all of it.
const unsigned lookups_before_listing = 8;

// What is held about the directory part dir_part, made on its first use;
// nullptr when nothing is held.
held_part* held_part_of(const std::string& dir_part) {
    if (!held.active)
        return nullptr;
    auto known = held_parts.find(dir_part);
    if (known != held_parts.end())
        return &known->second;
    std::string converted;
    held_part part;
    part.path = resolve_directory_part(dir_part, converted);
    return &held_parts.emplace(dir_part, std::move(part)).first->second;
}

bool held_is_directory(held_part& part) {
    if (part.is_directory < 0)
        part.is_directory = is_existing_directory(part.path) ? 1 : 0;
    return part.is_directory == 1;
}

// The listing of the part's directory, read on its first use (or shared with
// another part that names the same directory) from dir_fd, an open
// descriptor of that directory, or from one opened here when dir_fd is
// negative; nullptr when it cannot be listed.
const directory_listing* held_listing_of(held_part& part, int dir_fd = -1) {
    if (part.listing || part.unlistable)
        return part.listing;
    int own_fd = dir_fd < 0 ? open_directory(part.path) : -1;
    int fd = dir_fd < 0 ? own_fd : dir_fd;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        std::pair<unsigned long long, unsigned long long> id(st.st_dev, st.st_ino);
        auto known = held_listings.find(id);
        if (known != held_listings.end()) {
            part.listing = known->second.get();
        } else {
            std::unique_ptr<directory_listing> listing(new directory_listing);
            if (read_listing(fd, *listing)) {
                part.listing = listing.get();
                held_listings.emplace(id, std::move(listing));
            }
        }
    }
    if (own_fd >= 0)
        close(own_fd);
    part.unlistable = part.listing == nullptr;
    return part.listing;
}

// find_any while answers are held.
bool held_find_any(held_part& part, const char* last) {
    if (!*last)
        return held_is_directory(part);
    if (!part.listing && !part.unlistable && part.found_by_name < lookups_before_listing &&
        !std::strpbrk(last, "*?") && found_by_exact_name(part.path, last)) {
        ++part.found_by_name;
        return true;
    }
    const directory_listing* listing = held_listing_of(part);
    if (!listing)
        return false;
    bool found = false;
    for_each_match(*listing, last, [&found](std::size_t) {
        found = true;
        return false;
    });
    return found;
}

// Puts the search's entries in search order and delivers the first; the
// search, or nullptr (with the search closed) when it found nothing.
find_search* first_of(find_search* search, find_data& data) {
    std::sort(search->entries.begin(), search->entries.end(),
              [](const find_search::entry& a, const find_search::entry& b) {
                  return a.key != b.key ? a.key < b.key : a.disk_name < b.disk_name;
              });
    if (!deliver(search, data)) {
        find_close(search);
        return nullptr;
    }
    return search;
}

find_search* search_for_directory_itself(find_data& data) {
    find_search* search = new find_search;
    search->entries.push_back({".", ".", ".", DT_DIR});
    deliver(search, data);
    return search;
}

// find_first while answers are held: the entries come from the held
// listing; the directory is opened for the directory bits.
find_search* held_find_first(held_part& part, const char* last, find_data& data) {
    if (!*last)
        return held_is_directory(part) ? search_for_directory_itself(data) : nullptr;
    int dir_fd = open_directory(part.path);
    if (dir_fd < 0)
        return nullptr;
    const directory_listing* listing = held_listing_of(part, dir_fd);
    if (!listing) {
        close(dir_fd);
        return nullptr;
    }
    find_search* search = new find_search;
    search->dir_fd = dir_fd;
    for_each_match(*listing, last, [&](std::size_t place) {
        const directory_listing::entry& entry = listing->entries[place];
        std::string presented = presented_name_of(*listing, entry);
        search->entries.push_back(
            {name_order_key(presented), presented, disk_name_of(*listing, entry), entry.type});
        return true;
    });
    return first_of(search, data);
}

} // namespace

find_search* find_first(const char* pattern, find_data& data) {
    if (!*pattern)
        return nullptr;
    split_pattern parts = split(pattern);
    if (held_part* part = held_part_of(parts.dir_part))
        return held_find_first(*part, parts.last, data);
    std::string converted;
    const std::string& dir_path = resolve_directory_part(parts.dir_part, converted);
    if (!*parts.last) {
        // "docs/", "./", "/": the search finds the directory itself, when it
        // exists.
        if (!is_existing_directory(dir_path))
            return nullptr;
        return search_for_directory_itself(data);
    }

    int dir_fd = open_directory(dir_path);
    if (dir_fd < 0)
        return nullptr;
    DIR* dir = open_listing(dir_fd);
    if (!dir) {
        close(dir_fd);
        return nullptr;
    }
    find_search* search = new find_search;
    search->dir_fd = dir_fd;
    component last{parts.last, is_utf8_text(parts.last)};
    while (struct dirent* entry = readdir(dir)) {
        listed_name listed(entry->d_name);
        if (entry_matches(last, listed.disk_name, listed.utf8, listed.presented))
            search->entries.push_back({name_order_key(listed.presented), listed.presented,
                                       listed.disk_name, entry->d_type});
    }
    closedir(dir);
    return first_of(search, data);
}

bool find_any(const char* pattern) {
    if (!*pattern)
        return false;
    split_pattern parts = split(pattern);
    if (held_part* part = held_part_of(parts.dir_part))
        return held_find_any(*part, parts.last);
    std::string converted;
    const std::string& dir_path = resolve_directory_part(parts.dir_part, converted);
    if (!*parts.last)
        return is_existing_directory(dir_path);
    bool wildcards = std::strpbrk(parts.last, "*?") != nullptr;
    if (!wildcards && found_by_exact_name(dir_path, parts.last))
        return true;
    return listing_has_match(dir_path, component{parts.last, is_utf8_text(parts.last)},
                             wildcards || !is_ascii(parts.last));
}

bool find_next(find_search* search, find_data& data) { return deliver(search, data); }

void find_close(find_search* search) {
    if (search->dir_fd >= 0)
        close(search->dir_fd);
    delete search;
}

void hold_directory_answers() {
    forget_held_answers();
    held.active = true;
}

void drop_directory_answers() {
    held.active = false;
    forget_held_answers();
}
