// Character codes: how bytes read as characters (UTF-8 text or the code page
// 932 reading), and the Shift_JIS form in which names and links that are
// UTF-8 text reach the reports. Shared by the search, the link check and the
// reports. char_code.cpp holds the readings, the same everywhere; every
// platform file behind this seam (char_code_posix.cpp with glibc's iconv,
// char_code_win32.cpp with the system's own conversions) provides the two
// conversions at the end.
#pragma once

#include <cstddef>
#include <string>

// True when no byte of text is above 0x7F. Plain ASCII takes none of the
// steps below, and every result on it is byte for byte what it always was.
bool is_ascii(const std::string& text);
bool is_ascii(const char* text);

// True when text is valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF) and holds at least one multi-byte character. Any other
// bytes, ASCII included, are read by the code page 932 reading.
bool is_utf8_text(const std::string& text);

// The size (1 to 4) of the character that starts at byte at of text, which
// is read as UTF-8 when utf8 is true and by the code page 932 reading
// otherwise: a byte 0x81-0x9F or 0xE0-0xFC followed by a byte 0x40-0x7E or
// 0x80-0xFC is one double-byte character; every other byte is one by itself.
// at must lie inside text; the character never runs past its end.
std::size_t char_size(const std::string& text, std::size_t at, bool utf8);

// True when the link holds a backslash: anywhere it holds 0x5C when it is
// UTF-8 text; otherwise only a 0x5C that is a character by itself, not the
// second byte of a code page 932 character (ソ is 0x83 0x5C, 表 0x95 0x5C).
bool holds_backslash(const std::string& link);

// True when path ends in a separator: a '/', or a 0x5C that is a backslash
// by the rule of holds_backslash. The second byte of a code page 932
// character never ends a path part: 代表, ソ and 予 end in 0x5C and name a
// file, while 表 followed by 0x5C names a directory.
bool ends_in_separator(const std::string& path);

// The two bytes, as (first byte << 8) | second byte, that the Shift_JIS
// form writes for the code page 932 character lead, trail (a pair by the
// code page 932 reading). Code page 932 holds some characters twice (NEC
// row 13, the IBM extensions); for the second code it gives the first:
// ∵ 0x87 0x9A gives 0x81 0xE6, 髙 0xEE 0xE0 gives 0xFB 0xFC, Ⅰ 0xFA 0x4A gives
// 0x87 0x54. Every other pair, and one that is no character there, gives
// its own bytes; only the lead bytes 0x87, 0xED, 0xEE and 0xFA-0xFC are
// ever converted.
unsigned first_code(unsigned char lead, unsigned char trail);

// True when lead may begin a second code (0x87, 0xED, 0xEE, 0xFA-0xFC):
// for every other lead byte, first_code is the pair itself.
inline bool may_begin_second_code(unsigned char lead) {
    return lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

// The text as the reports write it: a name or link that is UTF-8 text in its
// Shift_JIS form, anything else as its bytes.
std::string presented_text(const std::string& text);

// The Shift_JIS (code page 932) form of UTF-8 text, each character the code
// page lacks written as '?'. On POSIX a character is lacking when its bytes
// do not read back as itself (glibc turns ¥ into 0x5C one way only); on
// Windows the form is the system's ANSI conversion, best-fit letters
// included (café becomes cafe).
std::string shift_jis_form(const std::string& utf8);

// Puts the UTF-8 form of text, read as code page 932 (half-width katakana
// included), in utf8; false when some byte or pair has no character there.
bool utf8_form(const std::string& text, std::string& utf8);
