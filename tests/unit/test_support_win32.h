// Test helpers that only the Windows tests use: files and directories made by
// their wide (UTF-16) names, which the ANSI calls cannot name when the code
// page lacks a character.
#pragma once

#include <string>

// Creates a new file holding bytes; false when it cannot.
bool make_wide_file(const std::wstring& name, const std::string& bytes);

// Creates a directory; false when it cannot.
bool make_wide_directory(const std::wstring& name);
