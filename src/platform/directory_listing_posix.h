// A directory's listing held in memory by the POSIX search, in a form that
// answers a last component without another system call: by a lookup in an
// index when it holds no wildcard, by a pass over the entries when it does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct directory_listing {
    struct entry {
        std::uint32_t name_at;        // where its name on disk starts in names
        std::uint16_t name_size;      // bytes of the name on disk
        std::uint16_t presented_size; // for a UTF-8 name, bytes of its presented form, which
                                      // follows the name on disk in names; 0 otherwise
        unsigned char type;           // the listing's entry type (DT_DIR, DT_LNK, DT_UNKNOWN...)
    };
    std::string names;          // every entry's names, one after the other
    std::vector<entry> entries; // in the order the system listed them, "." and ".." included
    // One item for each name an entry may be found by (its name on disk and,
    // for a UTF-8 name, its presented form): the hash of the name's lookup
    // key in the high half, the entry's place in the low half; sorted.
    std::vector<std::uint64_t> index;
};

// Reads the whole directory dir_fd stands for into listing, leaving dir_fd
// itself open; false when it cannot be listed.
bool read_listing(int dir_fd, directory_listing& listing);

// The entry's name on disk, and its name as the search presents it.
std::string disk_name_of(const directory_listing& listing, const directory_listing::entry& entry);
std::string presented_name_of(const directory_listing& listing,
                              const directory_listing::entry& entry);

// Calls found with the place of every entry that the last component of a
// pattern matches (its presented name or its name on disk), in the order of
// the listing, until found returns false. A component with '*' or '?' is
// matched against every entry; any other is looked up in the index.
void for_each_match(const directory_listing& listing, const std::string& last,
                    const std::function<bool(std::size_t)>& found);

// The key under which a name is indexed, and a last component without
// wildcards looked up: its characters, each read as its bytes say, in UTF-8
// where they have a form there, with every ASCII letter in lower case. Two
// names that name_matches takes for each other have the same key; names with
// the same key need not match, so every entry found by its key is matched.
std::string lookup_key(const std::string& name, bool utf8);
