#include "platform/name_match.h"

#include "platform/char_code.h"

#include <cstring>

namespace {

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// One side of a match, read character by character. A byte below 0x80 is
// a character by itself in either reading, so plain ASCII costs one test.
struct reading {
    const std::string& text;
    bool utf8;

    std::size_t size_at(std::size_t at) const {
        return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : char_size(text, at, utf8);
    }
};

bool same_char(const reading& p, std::size_t at_p, std::size_t size_p, const reading& n,
               std::size_t at_n, std::size_t size_n) {
    if (size_p != size_n)
        return false;
    if (size_p == 1)
        return fold(static_cast<unsigned char>(p.text[at_p])) ==
               fold(static_cast<unsigned char>(n.text[at_n]));
    if (std::memcmp(p.text.data() + at_p, n.text.data() + at_n, size_p) == 0)
        return true;
    // Two different pairs of code page 932 may still be one character, which
    // the code page holds twice; its second code counts as the first, on
    // either side. Only a pair whose lead byte may begin a second code goes
    // further than a look at the two lead bytes.
    if (size_p != 2 || p.utf8 || n.utf8)
        return false;
    auto byte = [](const std::string& text, std::size_t at) {
        return static_cast<unsigned char>(text[at]);
    };
    if (!may_begin_second_code(byte(p.text, at_p)) && !may_begin_second_code(byte(n.text, at_n)))
        return false;
    return first_code(byte(p.text, at_p), byte(p.text, at_p + 1)) ==
           first_code(byte(n.text, at_n), byte(n.text, at_n + 1));
}

bool match(const reading& pattern, const reading& name) {
    // Greedy match with a single backtrack point at the last '*': a later
    // '*' can absorb whatever an earlier one could, so the last is enough,
    // and the cost stays at O(pattern * name) even for hostile patterns.
    // '*' and '?' are never part of a double-byte character (no second
    // byte lies below 0x40), so they are found by their byte alone.
    const std::string& p_text = pattern.text;
    const std::string& n_text = name.text;
    std::size_t p = 0, n = 0;
    std::size_t star_p = std::string::npos, star_n = 0;
    while (n < n_text.size()) {
        std::size_t n_size = name.size_at(n);
        if (p < p_text.size() && p_text[p] == '*') {
            star_p = p++;
            star_n = n;
            continue;
        }
        if (p < p_text.size()) {
            std::size_t p_size = pattern.size_at(p);
            if (p_text[p] == '?' || same_char(pattern, p, p_size, name, n, n_size)) {
                p += p_size;
                n += n_size;
                continue;
            }
        }
        if (star_p == std::string::npos)
            return false;
        p = star_p + 1;
        star_n += name.size_at(star_n);
        n = star_n;
    }
    // The name is used up: what is left of the pattern must be able to match
    // nothing, and both '*' and '?' can.
    while (p < p_text.size() && (p_text[p] == '*' || p_text[p] == '?'))
        ++p;
    return p == p_text.size();
}

} // namespace

bool name_matches(const std::string& pattern, bool pattern_utf8, const std::string& name,
                  bool name_utf8) {
    return match(reading{pattern, pattern_utf8}, reading{name, name_utf8});
}

bool name_matches(const std::string& pattern, const std::string& name) {
    return name_matches(pattern, is_utf8_text(pattern), name, is_utf8_text(name));
}

std::string name_order_key(const std::string& presented) {
    std::string key(presented);
    for (std::size_t at = 0; at < key.size();) {
        std::size_t size = char_size(key, at, false);
        if (size == 1)
            key[at] = static_cast<char>(fold(static_cast<unsigned char>(key[at])));
        at += size;
    }
    return key;
}
