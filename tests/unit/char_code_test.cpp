#include "platform/char_code.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// UTF-8 bytes below are Python's str.encode("utf-8"); Shift_JIS bytes come
// from sjis() or, for single characters, `iconv -f UTF-8 -t CP932`.
struct utf8_case {
    const char* label;
    std::string text;
    bool expected;
};

TEST(IsUtf8Text, NeedsValidUtf8WithAMultiByteCharacter) {
    const utf8_case cases[] = {
        {"empty", "", false},
        {"ASCII alone", "index.html", false},
        {"two bytes", "caf\xc3\xa9", true},
        {"three bytes", "\xe8\xa1\xa8\xe7\xb4\x99.html", true},                  // 表紙.html
        {"four bytes", "\xf0\xa0\xae\xb7", true},                                // 𠮷
        {"Shift_JIS", "\x95\x5c\x8e\x86.html", false},                           // 表紙.html
        {"Shift_JIS that looks like a lead", "\x83\x5c\x83\x74\x83\x67", false}, // ソフト
        {"half-width katakana", "\xb1\xb2", false},
        {"lone continuation", "a\x80", false},
        {"cut short", "\xe8\xa1", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"highest", "\xf4\x8f\xbf\xbf", true},
        {"one bad byte after good ones", "\xe8\xa1\xa8\xff", false},
    };
    for (const utf8_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_utf8_text(c.text), c.expected);
    }
}

TEST(CharSize, ReadsEachCharacterAsItsReadingSays) {
    struct size_case {
        std::string text;
        std::size_t at;
        bool utf8;
        std::size_t expected;
    };
    const size_case cases[] = {
        {"\x95\x5c", 0, false, 2}, // 表: second byte 0x5C
        {"\x83\x41", 0, false, 2}, // ア: second byte 'A'
        {"\x81\x40", 0, false, 2}, // ideographic space: the lowest second byte
        {"\xfc\xfc", 0, false, 2}, // the highest lead and second bytes
        {"\x81\x3f", 0, false, 1}, // '?' is no second byte
        {"\x81\x7f", 0, false, 1}, // nor is 0x7F
        {"\x81\xfd", 0, false, 1}, // nor 0xFD
        {"\xa0\x41", 0, false, 1}, // 0xA0 leads nothing
        {"\xb1\x41", 0, false, 1}, // a half-width katakana is one byte
        {"\xe0\x40", 0, false, 2}, // the second range of lead bytes
        {"\x9f\x40", 0, false, 2},    {"a\x83", 1, false, 1}, // a lead byte at the end stands alone
        {"\xe8\xa1\xa8", 0, true, 3}, {"\xf0\xa0\xae\xb7", 0, true, 4}, {"a\xc3\xa9", 1, true, 2},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(char_size(c.text, c.at, c.utf8), c.expected);
    }
}

TEST(HoldsBackslash, LeavesTheSecondByteOfACharacterAlone) {
    struct backslash_case {
        const char* label;
        std::string link;
        bool expected;
    };
    const backslash_case cases[] = {
        {"ASCII", "dir\\a.html", true},
        {"none", "dir/a.html", false},
        {"Shift_JIS 表", sjis("表紙.html"), false},
        {"Shift_JIS ソ in a path", sjis("ソフト/能力.html"), false},
        {"Shift_JIS 予 申 十 構", sjis("予約/申込/十日町/構成.html"), false},
        {"Shift_JIS あ then a backslash", sjis("あ") + "\\x.html", true},
        {"Shift_JIS 表 then a backslash", sjis("表") + "\\x.html", true},
        {"a backslash then Shift_JIS", "\\" + sjis("表"), true},
        // あ is e3 81 82 in UTF-8: read as code page 932, 82 5C would be one
        // character; a UTF-8 link is read as UTF-8.
        {"UTF-8 あ then a backslash", "\xe3\x81\x82\\x.html", true},
        {"UTF-8 without one", "\xe8\xa1\xa8\xe7\xb4\x99.html", false},
        {"a lead byte then a backslash, nothing after", "\x95\\", false},
    };
    for (const backslash_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(holds_backslash(c.link), c.expected);
    }
}

TEST(EndsInSeparator, NeverTakesTheSecondByteOfACharacterForOne) {
    struct separator_case {
        const char* label;
        std::string path;
        bool expected;
    };
    const separator_case cases[] = {
        {"slash", "docs/", true},
        {"backslash", "docs\\", true},
        {"root", "/", true},
        {"empty", "", false},
        {"a name", "docs/a.html", false},
        // 代表, ソ and 予 end in the second byte 0x5C of 表, ソ and 予.
        {"Shift_JIS 代表", sjis("代表"), false},
        {"Shift_JIS ソ", sjis("ソ"), false},
        {"Shift_JIS 予", sjis("予"), false},
        {"Shift_JIS *表", "*" + sjis("表"), false},
        {"Shift_JIS ソ in a directory", sjis("資料/ソ"), false},
        {"Shift_JIS 表 then a backslash", sjis("表") + "\\", true},
        {"Shift_JIS 表 then a slash", sjis("表") + "/", true},
        {"Shift_JIS 表表, read from the first byte", sjis("表表"), false},
        // A half-width katakana is one byte: ｿ then a backslash.
        {"half-width katakana then a backslash", "\xbf\\", true},
        // The byte before the 0x5C may lead a pair and still be the second
        // byte of the one before it: 95 95 is one character.
        {"a pair 95 95 then a backslash", "\x95\x95\\", true},
        // あ is e3 81 82 in UTF-8: read as code page 932, 82 5C would be one
        // character; a UTF-8 path is read as UTF-8.
        {"UTF-8 あ then a backslash", "\xe3\x81\x82\\", true},
        {"a lone lead byte then a backslash", "a\x95\\", false},
    };
    for (const separator_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ends_in_separator(c.path), c.expected);
    }
}

// The codes a character has twice in code page 932 and the one the Shift_JIS
// form writes: `printf '\x87\x9a' | iconv -f CP932 -t UTF-8 | iconv -f UTF-8
// -t CP932 | od -An -tx1` gives 81 e6, and so on for each row.
TEST(FirstCode, GivesTheCodeTheShiftJisFormWritesForTheCharacter) {
    struct code_case {
        const char* label;
        unsigned pair;
        unsigned expected;
    };
    const code_case cases[] = {
        {"∵ NEC row 13", 0x879A, 0x81E6},
        {"∵ IBM extension", 0xFA5B, 0x81E6},
        {"∵ itself", 0x81E6, 0x81E6},
        {"髙 NEC-selected IBM extension", 0xEEE0, 0xFBFC},
        {"髙 itself", 0xFBFC, 0xFBFC},
        {"Ⅰ IBM extension", 0xFA4A, 0x8754},
        {"Ⅰ itself, in NEC row 13", 0x8754, 0x8754},
        {"纊 NEC-selected, whose first code ends in 0x5C", 0xED40, 0xFA5C},
        {"① only in NEC row 13", 0x8740, 0x8740},
        {"表, a lead byte never converted", 0x955C, 0x955C},
        {"no character after NEC row 13", 0x879D, 0x879D},
        {"no character after the IBM extensions", 0xFC4C, 0xFC4C},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Asked twice: the second answer is the one kept from the first.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(first_code(static_cast<unsigned char>(c.pair >> 8),
                                 static_cast<unsigned char>(c.pair & 0xFF)),
                      c.expected);
    }
}

TEST(PresentedText, WritesUtf8TextInShiftJisAndAnythingElseAsItsBytes) {
    struct presented_case {
        const char* label;
        std::string text;
        std::string expected;
    };
    const presented_case cases[] = {
        {"ASCII", "docs/index.html", "docs/index.html"},
        {"UTF-8", "\xe8\xa1\xa8\xe7\xb4\x99.html", sjis("表紙.html")},
        {"UTF-8 with a backslash", "\xe3\x81\x82\\x.html", sjis("あ") + "\\x.html"},
        {"UTF-8 kana and kanji", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88/\xe6\xa9\x9f\xe8\x83\xbd/",
         sjis("ソフト/機能/")},
        {"UTF-8 half-width katakana", "\xef\xbd\xb1", sjis("ｱ")},
        {"Shift_JIS stays", sjis("表紙.html"), sjis("表紙.html")},
        {"not UTF-8 stays", "a\xff\xfe", "a\xff\xfe"},
    };
    for (const presented_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(presented_text(c.text), c.expected);
    }
}

TEST(Utf8Form, ReadsCodePage932) {
    std::string utf8;
    ASSERT_TRUE(utf8_form(sjis("資料/表紙.html"), utf8));
    EXPECT_EQ(utf8, "\xe8\xb3\x87\xe6\x96\x99/\xe8\xa1\xa8\xe7\xb4\x99.html");
    ASSERT_TRUE(utf8_form("\xb1", utf8)); // half-width katakana ｱ
    EXPECT_EQ(utf8, "\xef\xbd\xb1");
    ASSERT_TRUE(utf8_form("plain", utf8));
    EXPECT_EQ(utf8, "plain");
    EXPECT_FALSE(utf8_form("\x95", utf8)) << "a lead byte with nothing after it";
}

} // namespace
