// The character readings, the same on every platform.
#include "platform/char_code.h"

#include <cstring>

namespace {

bool is_cp932_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool is_cp932_trail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The size of the valid UTF-8 character at p (at most end - p bytes), or 0
// when none starts there.
std::size_t utf8_char_at(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t size;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        size = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        size = 3;
        if (c == 0xE0)
            low = 0xA0; // no overlong forms
        else if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        size = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < size || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < size; ++i)
        if (!is_continuation(p[i]))
            return 0;
    return size;
}

} // namespace

bool is_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c > 0x7F)
            return false;
    return true;
}

bool is_ascii(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) > 0x7F)
            return false;
    return true;
}

bool is_utf8_text(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    bool multi_byte = false;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t size = utf8_char_at(p, end);
        if (size == 0)
            return false;
        multi_byte |= size > 1;
        p += size;
    }
    return multi_byte;
}

std::size_t char_size(const std::string& text, std::size_t at, bool utf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const unsigned char* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
    if (utf8) {
        std::size_t size = utf8_char_at(p, end);
        return size ? size : 1;
    }
    return (is_cp932_lead(p[0]) && end - p >= 2 && is_cp932_trail(p[1])) ? 2 : 1;
}

bool holds_backslash(const std::string& link) {
    // Most links hold no 0x5C at all; only those that do are read.
    if (!std::memchr(link.data(), '\\', link.size()))
        return false;
    if (is_utf8_text(link))
        return true;
    for (std::size_t at = 0; at < link.size(); at += char_size(link, at, false))
        if (link[at] == '\\')
            return true;
    return false;
}

bool ends_in_separator(const std::string& path) {
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        return false;
    if (path.back() == '/' || is_utf8_text(path))
        return true;
    // A 0x5C ends the path as a backslash only when the reading from the
    // first byte reaches it as a character by itself.
    std::size_t at = 0;
    while (at + char_size(path, at, false) < path.size())
        at += char_size(path, at, false);
    return at == path.size() - 1;
}

namespace {

// The slot of a lead byte that may begin a second code (0x87 for NEC row
// 13, 0xED and 0xEE for the NEC-selected IBM extensions, 0xFA-0xFC for the
// IBM extensions).
int second_code_slot(unsigned char lead) {
    switch (lead) {
    case 0x87:
        return 0;
    case 0xED:
        return 1;
    case 0xEE:
        return 2;
    default:
        return 3 + (lead - 0xFA);
    }
}

// The round trip of one pair through its character: code page 932 to UTF-8
// and back, as the Shift_JIS form writes it. A pair the conversions do not
// take both ways keeps its own bytes.
unsigned converted_first_code(unsigned char lead, unsigned char trail) {
    unsigned own = (static_cast<unsigned>(lead) << 8) | trail;
    std::string pair{static_cast<char>(lead), static_cast<char>(trail)}, utf8;
    if (!utf8_form(pair, utf8) || !is_utf8_text(utf8))
        return own;
    std::string form = shift_jis_form(utf8);
    if (form.size() != 2 || char_size(form, 0, false) != 2)
        return own;
    return (static_cast<unsigned>(static_cast<unsigned char>(form[0])) << 8) |
           static_cast<unsigned char>(form[1]);
}

} // namespace

unsigned first_code(unsigned char lead, unsigned char trail) {
    if (!may_begin_second_code(lead))
        return (static_cast<unsigned>(lead) << 8) | trail;
    int slot = second_code_slot(lead);
    // Each pair is converted once in a run and kept: a match may compare the
    // same two characters again and again while it backtracks. 0 is no
    // pair's answer, so it stands for one not asked yet.
    static unsigned short known[6][256];
    unsigned short& answer = known[slot][trail];
    if (answer == 0)
        answer = static_cast<unsigned short>(converted_first_code(lead, trail));
    return answer;
}

std::string presented_text(const std::string& text) {
    if (is_ascii(text) || !is_utf8_text(text))
        return text;
    return shift_jis_form(text);
}
