// The Shift_JIS form on POSIX: glibc's CP932 table, with every character
// that does not read back as itself written as '?'. The expected bytes were
// obtained with `printf %s TEXT | iconv -f UTF-8 -t CP932 | od -An -tx1` and,
// for the lacking ones, by converting the bytes back with
// `iconv -f CP932 -t UTF-8`.
#include "platform/char_code.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ShiftJisForm, WritesLackingCharactersAsQuestionMarks) {
    struct form_case {
        const char* label;
        std::string utf8;
        std::string expected;
    };
    const form_case cases[] = {
        {"kana and kanji", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88", "\x83\x5c\x83\x74\x83\x67"},
        {"IBM extension 髙", "\xe9\xab\x99", "\xfb\xfc"},
        {"full-width tilde ～", "\xef\xbd\x9e", "\x81\x60"},
        // 81 60 reads back as ～ U+FF5E, not as the wave dash U+301C.
        {"wave dash 〜",
         "a\xe3\x80\x9c"
         "b",
         "a?b"},
        {"yen sign ¥ (0x5C one way only)",
         "\xc2\xa5"
         "100",
         "?100"},
        {"em dash — (81 5C one way only)", "\xe2\x80\x94", "?"},
        {"decomposed デ: テ and a combining mark", "\xe3\x83\x86\xe3\x82\x99", "\x83\x65?"},
        {"outside the BMP 𠮷", "\xf0\xa0\xae\xb7.html", "?.html"},
        {"café", "caf\xc3\xa9", "caf?"},
    };
    for (const form_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(shift_jis_form(c.utf8), c.expected);
        EXPECT_EQ(presented_text(c.utf8), c.expected);
    }
}

} // namespace
