// The conversions on POSIX: glibc's iconv with its CP932 table, which
// writes the bytes Windows' code page 932 table does (髙 is 0xFB 0xFC).
#include "platform/char_code.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Converts the whole of in with cd into out; false when some character has
// no form there. The converter is left in its initial state.
bool convert(iconv_t cd, const std::string& in, std::string& out) {
    out.clear();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char buffer[256];
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    bool whole = true;
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        std::size_t done = iconv(cd, &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            whole = false;
            break;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return whole;
}

// One converter each way for the whole run: opening one costs far more
// than a conversion.
iconv_t to_cp932() {
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    return cd;
}

iconv_t from_cp932() {
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    return cd;
}

// The CP932 bytes of the one UTF-8 character c, or "?" when the code page
// lacks it: when it has no form there, or when its form reads back as some
// other character (glibc writes ¥ as 0x5C and — as 0x81 0x5C one way only).
std::string char_form(const std::string& c) {
    std::string bytes, back;
    if (convert(to_cp932(), c, bytes) && convert(from_cp932(), bytes, back) && back == c)
        return bytes;
    return "?";
}

} // namespace

std::string shift_jis_form(const std::string& utf8) {
    // The whole text at once, when it reads back as itself; otherwise one
    // character at a time, so that only the lacking ones become '?'.
    std::string bytes, back;
    if (convert(to_cp932(), utf8, bytes) && convert(from_cp932(), bytes, back) && back == utf8)
        return bytes;
    std::string form;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t size = char_size(utf8, at, true);
        form += char_form(utf8.substr(at, size));
        at += size;
    }
    return form;
}

bool utf8_form(const std::string& text, std::string& utf8) {
    return convert(from_cp932(), text, utf8);
}
