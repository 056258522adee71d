// What the fuzz targets of names share: a text cut into its characters.
#pragma once

#include "platform/char_code.h"

#include <string>
#include <vector>

// The characters of text, each as its bytes: read as UTF-8 when utf8 is
// true, by the code page 932 reading otherwise.
inline std::vector<std::string> characters(const std::string& text, bool utf8) {
    std::vector<std::string> chars;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = char_size(text, at, utf8);
        chars.push_back(text.substr(at, size));
        at += size;
    }
    return chars;
}
