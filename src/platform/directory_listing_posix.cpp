// A directory's listing held in memory by the POSIX search. A directory of
// many pages is listed once for all of them rather than once for every link
// its index cannot settle, and kept small: the names in one string, a few
// bytes of fixed size for each entry, and a sorted array for the index.
#include "platform/directory_listing_posix.h"

#include "platform/char_code.h"
#include "platform/dir_services_posix.h"
#include "platform/name_match.h"

#include <algorithm>
#include <cstring>

#include <dirent.h>

namespace {

std::uint32_t key_hash(const std::string& key) {
    std::uint64_t hash = std::hash<std::string>()(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void add_to_index(directory_listing& listing, const std::string& key, std::size_t place) {
    listing.index.push_back(static_cast<std::uint64_t>(key_hash(key)) << 32 | place);
}

// The matching rule's own test for one entry: the component against its
// presented name or its name on disk, each read as its own bytes say.
bool entry_matches(const directory_listing& listing, const directory_listing::entry& entry,
                   const std::string& last, bool last_utf8) {
    std::string disk_name = disk_name_of(listing, entry);
    if (entry.presented_size == 0) // a name that is not UTF-8 text
        return name_matches(last, last_utf8, disk_name, false);
    if (name_matches(last, last_utf8, disk_name, true))
        return true;
    std::string presented = presented_name_of(listing, entry);
    return name_matches(last, last_utf8, presented, is_utf8_text(presented));
}

} // namespace

std::string lookup_key(const std::string& name, bool utf8) {
    std::string key;
    if (utf8 || is_ascii(name)) {
        key = name;
    } else if (!utf8_form(name, key)) {
        // Some character has no UTF-8 form: each is taken on its own, as
        // its bytes where it has none.
        key.clear();
        for (std::size_t at = 0; at < name.size();) {
            std::size_t size = char_size(name, at, false);
            std::string one = name.substr(at, size), form;
            key += static_cast<unsigned char>(one[0]) < 0x80 || !utf8_form(one, form) ? one : form;
            at += size;
        }
    }
    // Folding every ASCII byte may fold the second byte of a character kept
    // as its bytes; that only makes more names share a key.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool read_listing(int dir_fd, directory_listing& listing) {
    DIR* dir = open_listing(dir_fd);
    if (!dir)
        return false;
    listing = directory_listing();
    while (struct dirent* entry = readdir(dir)) {
        std::string name(entry->d_name);
        directory_listing::entry listed;
        listed.name_at = static_cast<std::uint32_t>(listing.names.size());
        listed.name_size = static_cast<std::uint16_t>(name.size());
        listed.presented_size = 0;
        listed.type = entry->d_type;
        listing.names += name;
        std::size_t place = listing.entries.size();
        bool utf8 = is_utf8_text(name);
        std::string key = lookup_key(name, utf8);
        add_to_index(listing, key, place);
        if (utf8) {
            std::string presented = shift_jis_form(name);
            listed.presented_size = static_cast<std::uint16_t>(presented.size());
            listing.names += presented;
            std::string presented_key = lookup_key(presented, is_utf8_text(presented));
            if (presented_key != key)
                add_to_index(listing, presented_key, place);
        }
        listing.entries.push_back(listed);
    }
    closedir(dir);
    std::sort(listing.index.begin(), listing.index.end());
    listing.names.shrink_to_fit();
    listing.entries.shrink_to_fit();
    listing.index.shrink_to_fit();
    return true;
}

std::string disk_name_of(const directory_listing& listing, const directory_listing::entry& entry) {
    return listing.names.substr(entry.name_at, entry.name_size);
}

std::string presented_name_of(const directory_listing& listing,
                              const directory_listing::entry& entry) {
    if (entry.presented_size == 0)
        return disk_name_of(listing, entry);
    return listing.names.substr(entry.name_at + entry.name_size, entry.presented_size);
}

void for_each_match(const directory_listing& listing, const std::string& last,
                    const std::function<bool(std::size_t)>& found) {
    bool last_utf8 = is_utf8_text(last);
    if (last.find_first_of("*?") != std::string::npos) {
        for (std::size_t place = 0; place < listing.entries.size(); ++place)
            if (entry_matches(listing, listing.entries[place], last, last_utf8) && !found(place))
                return;
        return;
    }
    // The entries indexed under the component's key, in the order of the
    // listing; an entry indexed under both its names comes up twice at most
    // when the two keys share a hash, and is matched once.
    std::uint64_t low = static_cast<std::uint64_t>(key_hash(lookup_key(last, last_utf8))) << 32;
    auto from = std::lower_bound(listing.index.begin(), listing.index.end(), low);
    auto to = std::upper_bound(from, listing.index.end(), low | 0xffffffffu);
    std::vector<std::size_t> places;
    for (auto item = from; item != to; ++item)
        places.push_back(static_cast<std::size_t>(*item & 0xffffffffu));
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (std::size_t place : places)
        if (entry_matches(listing, listing.entries[place], last, last_utf8) && !found(place))
            return;
}
