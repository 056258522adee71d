// What the Windows directory services (dir_services_win32.cpp) share with
// the page files (page_file_win32.cpp): the current directory, and the one
// way to name an entry of a directory that Windows reads nothing else into.
#pragma once

#include <string>

// The current directory as the wide call gives it, whole however long; empty
// when it cannot be read.
std::wstring current_directory_wide();

// directory (a full path, as the current directory is given) and name
// joined, with the \\?\ prefix (\\?\UNC\ for a share): Windows then takes
// every part as it stands, so a name such as "aux.html", "con" or "com1.htm"
// names that entry, not the device AUX, CON or COM1, and a trailing dot or
// space is not dropped. A directory that holds the prefix already keeps it.
std::wstring literal_path(const std::wstring& directory, const std::wstring& name);
