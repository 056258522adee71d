#include "platform/name_match.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A deliberately plain recursive reading of the matching rules over bytes, to
// compare the real matcher against on ASCII names.
bool reference_match(const char* p, const char* n) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (*p == '\0')
        return *n == '\0';
    if (*p == '*')
        return reference_match(p + 1, n) || (*n != '\0' && reference_match(p, n + 1));
    if (*p == '?')
        return *n == '\0' ? reference_match(p + 1, n) : reference_match(p + 1, n + 1);
    return *n != '\0' && fold(*p) == fold(*n) && reference_match(p + 1, n + 1);
}

bool is_ascii_text(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) > 0x7F)
            return false;
    return true;
}

struct match_case {
    const char* pattern;
    const char* name;
    bool expected;
};

TEST(NameMatches, FollowsTheWildcardRules) {
    const match_case cases[] = {
        {"*.htm?", "a.htm", true}, // '?' matches nothing at the end
        {"*.htm?", "a.html", true},
        {"*.htm?", "TOP.HTML", true}, // ASCII letters fold
        {"*.htm?", "a.shtml", false},
        {"*.htm?", "a.htmlx", false},
        {"*.htm?", ".htm", true},
        {"*.htm?", "old.htm.bak", false},
        {"*.htm?", "index", false},
        {"a?c", "ac", false}, // '?' matches nothing only once the name is used up
        {"a?c", "abc", true},
        {"a??", "a", true},
        {"*", "", true},
        {"*", ".", true},
        {"", "", true},
        {"", "a", false},
        {"**a*", "bab", true},
        {"*a*b", "aaab", true},
        {"*a*b", "aaa", false},
        {"list.cgi?p=2", "list.cgi", false}, // a query is not dropped
        {"list.cgi?p=2", "list.cgi?p=2", true},
        {"x[a]", "xa", false}, // brackets are not special
        {"x[a]", "X[A]", true},
        {"\xe9\x96\x8b", "\xc9\x96\x8b", false}, // no folding outside ASCII
        // Case folds at both ends of the alphabet, and for no byte beside it.
        {"a", "A", true},
        {"Z", "z", true},
        {"@", "`", false},
        {"`", "@", false},
        {"[", "{", false},
        {"{", "[", false},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
        EXPECT_EQ(name_matches(c.pattern, c.name), c.expected);
        if (is_ascii_text(c.pattern) && is_ascii_text(c.name)) {
            EXPECT_EQ(reference_match(c.pattern, c.name), c.expected) << "reference disagrees";
        }
    }
}

// Names and patterns are read as characters: UTF-8 when they are UTF-8 text,
// by the code page 932 reading otherwise. The bytes below were obtained with
// `printf %s TEXT | iconv -f UTF-8 -t CP932 | od -An -tx1` (ア 83 41, ヂ 83 61,
// 表 95 5c, ソ 83 5c, フ 83 74, Ｉ 82 68, ｉ 82 89, ｱ b1) and Python's str.encode("utf-8").
TEST(NameMatches, ComparesCharacters) {
    const match_case cases[] = {
        // The second byte of a double-byte character is never folded.
        {"\x83\x41.html", "\x83\x61.html", false}, // ア vs ヂ
        {"\x83\x61.html", "\x83\x41.html", false},
        {"\x83\x41.html", "\x83\x41.HTML", true}, // the ASCII letters still fold
        // '?' is one character: two bytes in code page 932, up to four in UTF-8.
        {"?.html", "\x95\x5c.html", true},         // 表 (Shift_JIS)
        {"??.html", "\x95\x5c.html", false},       // 表 is one character, not two
        {"?.html", "\xe8\xa1\xa8.html", true},     // 表 (UTF-8)
        {"?.html", "\xf0\xa0\xae\xb7.html", true}, // 𠮷 (UTF-8, four bytes)
        {"?.html", "\xb1.html", true},             // ｱ: a half-width katakana is one byte
        {"\x83\x5c?", "\x83\x5c\x83\x74", true},   // ソフ: ソ matches itself, '?' takes フ
        {"*\\*", "\x83\x5c", false},               // a second byte 0x5C is no character
        {"*\\*", "a\\b", true},
        {"*\x74", "\x83\x74", false}, // nor is the second byte 0x74 a 't'
        {"*T", "\x83\x74", false},
        // A full-width letter is one character, and folds to nothing.
        {"\x82\x68ref", "\x82\x68REF", true},  // Ｉref vs ＩREF
        {"\x82\x68ref", "\x82\x89ref", false}, // Ｉ vs ｉ: only ASCII letters fold
        // A lead byte with no second byte after it is a character by itself.
        {"a\x83", "A\x83", true},
        {"?", "\x83", true},
        // Same characters, same bytes: a UTF-8 pattern never matches the
        // Shift_JIS bytes of the same name.
        {"\xe8\xa1\xa8.html", "\x95\x5c.html", false},
        {"\xe8\xa1\xa8*", "\xe8\xa1\xa8\xe7\xb4\x99.html", true}, // 表* vs 表紙.html
        // Bytes that are not valid UTF-8 (a lone continuation, an overlong
        // slash) are read as code page 932.
        {"?", "\xc0\xaf", false},
        {"??", "\xc0\xaf", true},
        // A character code page 932 holds twice matches by either code, on
        // either side: ∵ 81 e6, 87 9a and fa 5b; 髙 fb fc and ee e0; Ⅰ 87 54
        // and fa 4a (`iconv -f CP932 -t UTF-8` reads each pair as the same
        // character). 橋 is 8b b4.
        {"\x87\x9a.html", "\x81\xe6.html", true},
        {"\x81\xe6.html", "\x87\x9a.html", true},
        {"\xfa\x5b.html", "\x87\x9a.html", true},
        {"\xee\xe0\x8b\xb4.html", "\xfb\xfc\x8b\xb4.html", true},
        {"\xfb\xfc\x8b\xb4.html", "\xee\xe0\x8b\xb4.html", true},
        {"\xee\xe0\x8b\xb4.html", "\xee\xe0\x8b\xb4.html", true},
        {"\xfa\x4a.html", "\x87\x54.html", true},
        {"*\xee\xe0*", "\x8d\x82\xfb\xfc\x8b\xb4", true}, // *髙* vs 高髙橋
        {"?\xfa\x4a", "\x87\x54\x87\x54", true},
        // Only one character's codes: ∵ is not Ⅰ, nor 髙 高 (8d 82), nor Ⅰ ⅰ (fa 40).
        {"\x87\x9a.html", "\x87\x54.html", false},
        {"\xee\xe0.html", "\x8d\x82.html", false},
        {"\xfa\x4a.html", "\xfa\x40.html", false},
        // A UTF-8 side is read as UTF-8: 髙 e9 ab 99 is not a code page 932 pair.
        {"\xee\xe0.html", "\xe9\xab\x99.html", false},
        {"\xe9\xab\x99.html", "\xee\xe0.html", false},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.pattern)) + " vs " +
                     testing::PrintToString(std::string(c.name)));
        EXPECT_EQ(name_matches(c.pattern, c.name), c.expected);
    }
}

TEST(NameMatches, AgreesWithReferenceOnRandomInputs) {
    std::mt19937 random(12345);
    const char pattern_bytes[] = "ab*?A.";
    const char name_bytes[] = "abAB.";
    for (int i = 0; i < 200000; ++i) {
        std::string pattern, name;
        for (int k = static_cast<int>(random() % 7); k > 0; --k)
            pattern += pattern_bytes[random() % 6];
        for (int k = static_cast<int>(random() % 7); k > 0; --k)
            name += name_bytes[random() % 5];
        ASSERT_EQ(name_matches(pattern, name), reference_match(pattern.c_str(), name.c_str()))
            << "pattern '" << pattern << "' name '" << name << "'";
    }
}

// The search order: presented names with their single-byte ASCII letters
// upper-cased, as unsigned bytes; the names on disk (here the same) break ties.
bool name_order_less(const std::string& a, const std::string& b) {
    std::string key_a = name_order_key(a), key_b = name_order_key(b);
    return key_a != key_b ? key_a < key_b : a < b;
}

TEST(NameOrder, SortsByUpperCasedBytesThenRawBytes) {
    std::vector<std::string> names = {"b",  "_x",           "a", "B", "..",     ".", "A", "Ab",
                                      "aB", "\xe3\x81\x82", "Z", "[", "a.html", "a"};
    std::sort(names.begin(), names.end(), name_order_less);
    // '_' (0x5F) and '[' (0x5B) sort after the letters once they are upper-cased.
    const std::vector<std::string> expected = {".",  "..", "A", "a", "a", "a.html", "Ab",
                                               "aB", "B",  "b", "Z", "[", "_x",     "\xe3\x81\x82"};
    EXPECT_EQ(names, expected);
}

TEST(NameOrder, FoldsOnlyLettersThatAreCharactersByThemselves) {
    // ア 83 41, ヂ 83 61, イ 83 43: folding the second byte 0x61 as a letter
    // would sort ヂ between ア and イ; as characters it comes after both.
    EXPECT_EQ(name_order_key("\x83\x61.html"), "\x83\x61.HTML");
    EXPECT_EQ(name_order_key("a\x83"), "A\x83"); // a lone lead byte stays as it is
    std::vector<std::string> names = {"\x83\x61.html", "\x83\x43.html", "\x83\x41.html"};
    std::sort(names.begin(), names.end(), name_order_less);
    const std::vector<std::string> expected = {"\x83\x41.html", "\x83\x43.html", "\x83\x61.html"};
    EXPECT_EQ(names, expected);
}

} // namespace
