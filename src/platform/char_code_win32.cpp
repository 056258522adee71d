// The conversions on Windows: the system's own, through UTF-16, in the ANSI
// code page (932 on a Japanese system), as the ANSI functions convert names.
#include "platform/char_code_win32.h"
#include "platform/char_code.h"

#include <windows.h>

namespace {

// Puts text, read in code page cp, in wide; false when flags hold
// MB_ERR_INVALID_CHARS and some byte sequence is no character there. Plain
// ASCII is the same in every code page used here and is widened directly.
bool widen(UINT cp, DWORD flags, const std::string& text, std::wstring& wide) {
    if (is_ascii(text)) {
        wide.assign(text.begin(), text.end());
        return true;
    }
    int size =
        MultiByteToWideChar(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(cp, flags, text.data(), static_cast<int>(text.size()), &wide[0],
                               size) == size;
}

std::string narrow(UINT cp, const std::wstring& wide) {
    bool ascii = true;
    for (wchar_t c : wide)
        ascii = ascii && c < 0x80;
    if (ascii)
        return std::string(wide.begin(), wide.end());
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

std::wstring ansi_to_wide(const std::string& text) {
    std::wstring wide;
    widen(CP_ACP, 0, text, wide);
    return wide;
}

bool utf8_to_wide(const std::string& text, std::wstring& wide) {
    return widen(CP_UTF8, MB_ERR_INVALID_CHARS, text, wide);
}

std::string wide_to_ansi(const std::wstring& wide) { return narrow(CP_ACP, wide); }

std::string wide_to_utf8(const std::wstring& wide) { return narrow(CP_UTF8, wide); }

std::string shift_jis_form(const std::string& utf8) {
    std::wstring wide;
    if (!utf8_to_wide(utf8, wide))
        return utf8;
    return wide_to_ansi(wide);
}

bool utf8_form(const std::string& text, std::string& utf8) {
    std::wstring wide;
    if (!widen(CP_ACP, MB_ERR_INVALID_CHARS, text, wide))
        return false;
    utf8 = wide_to_utf8(wide);
    return true;
}
