// Page files: how the page scanner opens and reads a page, and makes room for
// a long line. Every platform file behind this seam (page_file_posix.cpp,
// page_file_win32.cpp) provides all of the functions below and defines
// page_file.
#pragma once

#include "platform/file_identity.h"

#include <cstddef>
#include <string>

struct page_file; // a page open for reading

// Opens the page whose name on disk is name (find_data's disk_name) for
// reading in binary when it is a regular file (after following links).
// Returns nullptr for anything else: a missing or unreadable file, a
// directory, a FIFO, a socket or a device. Never blocks, and never opens
// a device (a link to one included), which may act on being opened.
// listed_regular is find_data's: when the listing said a regular file, the
// page is opened without a question about its type first.
page_file* open_page_file(const char* name, bool listed_regular);

// Reads up to size bytes; returns how many were read, 0 at the end of the file
// and on a read error.
std::size_t read_page_file(page_file* file, char* buffer, std::size_t size);

// The size of the page in bytes when it was opened; 0 when not known. Only a
// hint: the file may change while it is read.
std::size_t page_file_size(page_file* file);

// Puts the identity of the open page, as it was when opened, in id; false
// when the platform could not tell it.
bool page_file_identity(page_file* file, file_identity& id);

void close_page_file(page_file* file);

// Makes room in line for at least capacity bytes, so that a long line grows
// in place. Where the platform allows, also asks for large memory pages for
// that room, which makes filling it much cheaper.
void reserve_line(std::string& line, std::size_t capacity);
