// The wildcard and ordering rules of the POSIX directory search.
#pragma once

#include <string>

// True when name matches the last-component pattern, character by
// character: each side is read as UTF-8 when it is UTF-8 text and by the code
// page 932 reading otherwise. '*' matches any run of characters (none
// included), '?' any one character or nothing once the name is used up, an
// ASCII letter that is a character by itself matches regardless of case, and
// every other character only the same bytes: the second byte of a double-byte
// character is never folded (ア 0x83 0x41 does not match ヂ 0x83 0x61). A
// character that code page 932 holds twice matches by either code on either
// side read by the code page 932 reading (髙 0xEE 0xE0 matches 0xFB 0xFC).
bool name_matches(const std::string& pattern, const std::string& name);

// The same, with the readings of both sides already known (true for UTF-8).
bool name_matches(const std::string& pattern, bool pattern_utf8, const std::string& name,
                  bool name_utf8);

// The key that puts presented names in search order when compared as unsigned
// bytes: the name with every ASCII letter that is a character by itself (by
// the code page 932 reading) upper-cased. Names with equal keys are ordered
// by their names on disk, as raw bytes.
std::string name_order_key(const std::string& presented);
