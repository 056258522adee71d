// The conversions on Windows: the system's own, through UTF-16, in the ANSI
// code page (932 on a Japanese system), as the ANSI functions convert names.
#include "platform/char_code.h"

#include <windows.h>

namespace {

// The UTF-16 form of text in code page cp; false when some byte sequence is
// not a character there.
bool widen(UINT cp, const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty())
        return true;
    int size = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(),
                                   static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               &wide[0], size) == size;
}

// The form of wide in code page cp; characters it lacks become '?', or in
// the ANSI code page the system's best fit.
std::string narrow(UINT cp, const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    int size = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                   nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr,
                        nullptr);
    return text;
}

} // namespace

std::string shift_jis_form(const std::string& utf8) {
    std::wstring wide;
    if (!widen(CP_UTF8, utf8, wide))
        return utf8;
    return narrow(CP_ACP, wide);
}

bool utf8_form(const std::string& text, std::string& utf8) {
    std::wstring wide;
    if (!widen(CP_ACP, text, wide))
        return false;
    utf8 = narrow(CP_UTF8, wide);
    return true;
}
