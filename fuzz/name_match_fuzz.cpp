// Fuzzes the directory pattern matcher against a deliberately simple
// reference: each side cut into its characters (UTF-8 when it is UTF-8 text,
// the code page 932 reading otherwise), then a table of which pattern suffix
// matches which name suffix, filled from the rules one character at a time.
// Two code page 932 pairs are told the same character by reading both
// through the converter, not by the matcher's own first codes.
// The input is the pattern, a zero byte, and the name. The search order is
// checked to be a total order.
#include "characters.h"
#include "platform/char_code.h"
#include "platform/name_match.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string fold(const std::string& c) {
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z')
        return std::string(1, static_cast<char>(c[0] - 'a' + 'A'));
    return c;
}

// Two characters are the same when their bytes are, but for the ASCII
// letters' case; two pairs of code page 932 (neither side UTF-8 text) also
// when they read as one character, which the code page holds twice.
bool same_character(const std::string& p, bool p_utf8, const std::string& n, bool n_utf8) {
    if (fold(p) == fold(n))
        return true;
    std::string p_read, n_read;
    return !p_utf8 && !n_utf8 && p.size() == 2 && n.size() == 2 && utf8_form(p, p_read) &&
           utf8_form(n, n_read) && p_read == n_read;
}

// matches[i][j]: pattern from character i matches name from character j.
bool reference_match(const std::string& pattern_text, const std::string& name_text) {
    std::vector<std::string> pattern = characters(pattern_text, is_utf8_text(pattern_text)),
                             name = characters(name_text, is_utf8_text(name_text));
    bool pattern_utf8 = is_utf8_text(pattern_text), name_utf8 = is_utf8_text(name_text);
    std::size_t m = pattern.size(), n = name.size();
    std::vector<std::vector<bool>> matches(m + 1, std::vector<bool>(n + 1, false));
    matches[m][n] = true;
    for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = n + 1; j-- > 0;) {
            bool name_left = j < n;
            if (pattern[i] == "*")
                matches[i][j] = matches[i + 1][j] || (name_left && matches[i][j + 1]);
            else if (pattern[i] == "?")
                matches[i][j] = name_left ? matches[i + 1][j + 1] : matches[i + 1][j];
            else
                matches[i][j] = name_left &&
                                same_character(pattern[i], pattern_utf8, name[j], name_utf8) &&
                                matches[i + 1][j + 1];
        }
    }
    return matches[0][0];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reference costs pattern times name; longer inputs add nothing.
    if (size > 1024)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t zero = input.find('\0');
    std::string pattern = input.substr(0, zero);
    std::string name = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    if (name_matches(pattern, name) != reference_match(pattern, name))
        std::abort();
    // The order key keeps every byte but the single-byte letters, which it
    // upper-cases: equal keys of different names are told apart by the names.
    std::string key_a = name_order_key(pattern), key_b = name_order_key(name);
    if (key_a.size() != pattern.size() || key_b.size() != name.size())
        std::abort();
    bool less = key_a != key_b ? key_a < key_b : pattern < name;
    bool greater = key_a != key_b ? key_b < key_a : name < pattern;
    if ((less && greater) || (pattern == name) != (!less && !greater))
        std::abort();
    return 0;
}
