// The conversions between bytes and UTF-16 that the Windows seams share:
// their wide calls take names as UTF-16, while the rest of the program keeps
// them as ANSI (code page 932) or UTF-8 bytes. Only the _win32.cpp files
// include this; char_code_win32.cpp defines them.
#pragma once

#include <string>

// text read as the ANSI functions read their byte arguments: bytes that are
// no character there become the system's default character.
std::wstring ansi_to_wide(const std::string& text);

// Puts text read as UTF-8 in wide; false when it is not valid UTF-8.
bool utf8_to_wide(const std::string& text, std::wstring& wide);

// wide as the ANSI functions present names: characters the ANSI code page
// lacks become the system's best fit (e for é) or '?'.
std::string wide_to_ansi(const std::wstring& wide);

// wide in UTF-8.
std::string wide_to_utf8(const std::wstring& wide);
