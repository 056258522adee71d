// The Windows directory services against the real Win32 calls. Search order
// is the platform's, so searches are compared as sorted sets here. Names
// that code page 932 lacks are made with the wide calls, as a program that
// names files by their characters makes them; UTF-8 bytes below are
// Python's str.encode("utf-8") of the names in the comments.
#include "platform/dir_services.h"

#include "test_support.h"
#include "test_support_win32.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using names = std::vector<std::string>;

// Every entry a search returns, sorted; directories get a trailing '/'.
names sorted_search(const std::string& pattern) {
    names found = search_all(pattern);
    std::sort(found.begin(), found.end());
    return found;
}

// The names on disk of every entry a search returns, sorted.
names sorted_disk_names(const std::string& pattern) {
    names found;
    find_data data;
    find_search* search = find_first(pattern.c_str(), data);
    if (!search)
        return found;
    do
        found.push_back(data.disk_name);
    while (find_next(search, data));
    find_close(search);
    std::sort(found.begin(), found.end());
    return found;
}

// Every entry but "." and ".." that a search for pattern returns.
std::vector<find_data> listing(const std::string& pattern) {
    std::vector<find_data> found;
    find_data data;
    find_search* search = find_first(pattern.c_str(), data);
    if (!search)
        return found;
    do
        if (data.name != "." && data.name != "..")
            found.push_back(data);
    while (find_next(search, data));
    find_close(search);
    return found;
}

// The names FindFirstFileA itself gives for pattern, "." and ".." left out:
// how the ANSI functions present them.
names ansi_listing(const std::string& pattern) {
    names found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..")
            found.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

std::wstring ascii_wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool is_ascii_text(const std::string& text) {
    for (unsigned char c : text)
        if (c > 0x7F)
            return false;
    return true;
}

TEST(DirectorySearch, AnswersPatternsEndingInASeparatorFromTheDirectory) {
    temp_dir dir;
    ASSERT_TRUE(make_directory("Sub"));
    for (const char* file : {"a.html", "b.HTML", "Sub/x.txt", "noext", "\x95\x5c.html"})
        write_file(file, "x");
    // 代表, ソ and 予 (91 e3 95 5c, 83 5c, 97 5c: `iconv -f UTF-8 -t CP932`)
    // end in the second byte 0x5C of a character; 表 is a directory.
    for (const char* file : {"\x91\xe3\x95\x5c", "\x83\x5c", "\x97\x5c"})
        write_file(file, "x");
    ASSERT_TRUE(make_directory("\x95\x5c"));

    struct search_case {
        std::string pattern;
        names expected;
    };
    const search_case cases[] = {
        // Plain searches are FindFirstFileA's own. "*.htm?" is left out on
        // purpose: Wine's '?' never matches nothing at the end of a name, so
        // it skips ".htm" names where Windows finds them.
        {"*.html", {"\x95\x5c.html", "a.html", "b.HTML"}},
        {"*",
         {"./", "../", "Sub/", "\x95\x5c.html", "a.html", "b.HTML", "noext", "\x91\xe3\x95\x5c",
          "\x83\x5c", "\x97\x5c", "\x95\x5c/"}},
        {"A.HTML", {"a.html"}},
        {"?.html", {"\x95\x5c.html", "a.html", "b.HTML"}}, // one character: 0x95 0x5C is one
        {"nothing*", {}},
        {"Sub/*.txt", {"x.txt"}},
        {"Sub\\*.txt", {"x.txt"}},
        {"sub/X.TXT", {"x.txt"}},
        {dir.path() + "\\Sub\\x.txt", {"x.txt"}},
        {"missing/*", {}},
        {"", {}},
        // A pattern ending in a separator finds the directory itself, which
        // FindFirstFileA alone would not.
        {"Sub/", {"./"}},
        {"Sub\\", {"./"}},
        {"./", {"./"}},
        {".\\", {"./"}},
        {"../", {"./"}},
        {"/", {"./"}},
        {"\\", {"./"}},
        {dir.path() + "\\Sub\\", {"./"}},
        {"missing/", {}},
        {"missing\\", {}},
        {"a.html/", {}}, // a file is no directory
        // A 0x5C that is the second byte of a character ends a name: the
        // search is the platform's.
        {"\x91\xe3\x95\x5c", {"\x91\xe3\x95\x5c"}},
        {"\x83\x5c", {"\x83\x5c"}},
        {"\x97\x5c", {"\x97\x5c"}},
        {"*\x95\x5c", {"\x91\xe3\x95\x5c", "\x95\x5c/"}},
        {"\x95\x5c", {"\x95\x5c/"}},
        {"\x83\x5c\x83\x5c", {}}, // ソソ: missing
        // One that follows such a character is a separator.
        {"\x95\x5c\\", {"./"}},
        {"\x95\x5c/", {"./"}},
        {"\x83\x5c\\", {}}, // ソ is a file
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "'");
        names expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted_search(c.pattern), expected);
        // The existence search gives the same answer.
        EXPECT_EQ(find_any(c.pattern.c_str()), !expected.empty());
    }
}

TEST(DirectorySearch, PresentsNamesAsTheAnsiFunctionsAndKeepsTheirWideForms) {
    temp_dir dir;
    struct name_case {
        const char* label;
        std::wstring wide;
        std::string disk_name; // UTF-8
        std::string presented; // when code page 932 has every character; else empty
        bool directory;
    };
    const name_case cases[] = {
        {"plain ASCII", L"plain.html", "plain.html", "plain.html", false},
        {"日本語.html", L"\u65e5\u672c\u8a9e.html", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.html",
         sjis("日本語.html"), false},
        {"表.html, second byte 0x5C", L"\u8868.html", "\xe8\xa1\xa8.html", sjis("表.html"), false},
        {"wave dash 〜.html (U+301C)", L"\u301c.html", "\xe3\x80\x9c.html", "", false},
        {"テ and a combining voiced mark (U+3099), ータ.html", L"\u30c6\u3099\u30fc\u30bf.html",
         "\xe3\x83\x86\xe3\x82\x99\xe3\x83\xbc\xe3\x82\xbf.html", "", false},
        {"𠮷.html (U+20BB7)", L"\U00020bb7.html", "\xf0\xa0\xae\xb7.html", "", false},
        {"café.html", L"caf\u00e9.html", "caf\xc3\xa9.html", "", false},
        {"directory ディレクトリ", L"\u30c7\u30a3\u30ec\u30af\u30c8\u30ea",
         "\xe3\x83\x87\xe3\x82\xa3\xe3\x83\xac\xe3\x82\xaf\xe3\x83\x88\xe3\x83\xaa",
         sjis("ディレクトリ"), true},
        {"directory 〜", L"\u301c", "\xe3\x80\x9c", "", true},
        {"directory 𠮷", L"\U00020bb7", "\xf0\xa0\xae\xb7", "", true},
    };
    int box_number = 0;
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each name in a directory of its own, so that FindFirstFileA's own
        // presentation of it can be read beside the search's.
        std::string box = "box" + std::to_string(box_number++);
        ASSERT_TRUE(make_directory(box));
        std::wstring path = ascii_wide(box) + L"\\" + c.wide;
        if (c.directory) {
            ASSERT_TRUE(make_wide_directory(path));
            ASSERT_TRUE(make_wide_file(path + L"\\inside.html", "x"));
            ASSERT_TRUE(make_wide_directory(path + L"\\inner"));
        } else {
            ASSERT_TRUE(make_wide_file(path, "x"));
        }

        std::vector<find_data> found = listing(box + "\\*");
        names ansi = ansi_listing(box + "\\*");
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(ansi.size(), 1u);
        EXPECT_EQ(found[0].name, ansi[0]);
        if (!c.presented.empty()) {
            EXPECT_EQ(found[0].name, c.presented);
        }
        EXPECT_EQ(found[0].disk_name, c.disk_name);
        EXPECT_EQ(found[0].is_directory, c.directory);

        // Reached by the name on disk: a link that is UTF-8 text finds it,
        // and a directory is entered by it and told by its presented name.
        ASSERT_TRUE(set_current_directory(box.c_str()));
        EXPECT_TRUE(find_any(c.disk_name.c_str()));
        EXPECT_EQ(sorted_disk_names(c.disk_name), names{c.disk_name});
        if (c.directory) {
            ASSERT_TRUE(set_current_directory(c.disk_name.c_str()));
            EXPECT_EQ(get_current_directory(), dir.path() + "\\" + box + "\\" + ansi[0]);
            EXPECT_TRUE(find_any("inside.html"));
            // And come back to by the way back.
            saved_directory* saved = save_current_directory();
            ASSERT_NE(saved, nullptr);
            ASSERT_TRUE(set_current_directory("inner"));
            EXPECT_TRUE(restore_directory(saved));
            release_directory(saved);
            EXPECT_TRUE(find_any("inside.html"));
        }
        ASSERT_TRUE(enter_directory(dir.path()));
    }
}

TEST(DirectorySearch, LooksUpAUtf8LinkByItsCharactersWhenTheAnsiSearchFindsNothing) {
    temp_dir dir;
    // é.html (UTF-8 c3 a9) beside ﾃｩ.html, whose code page 932 bytes are
    // those same c3 a9, made with the ANSI call.
    for (const char* box : {"both", "wide", "ansi"})
        ASSERT_TRUE(make_directory(box));
    ASSERT_TRUE(make_wide_file(L"both\\\u00e9.html", "x"));
    write_file("both\\\xc3\xa9.html", "x");
    ASSERT_TRUE(make_wide_file(L"wide\\\u00e9.html", "x"));
    write_file("ansi\\\xc3\xa9.html", "x");
    ASSERT_TRUE(make_wide_directory(L"\u301c")); // 〜
    ASSERT_TRUE(make_wide_file(L"\u301c\\x.html", "x"));
    ASSERT_TRUE(make_wide_file(L"\u65e5\u672c\u8a9e.html", "x")); // 日本語.html

    const std::string e_acute = "\xc3\xa9.html";                    // é.html
    const std::string half_width = "\xef\xbe\x83\xef\xbd\xa9.html"; // ﾃｩ.html
    const std::string nihongo = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.html";
    const std::string wave_dash = "\xe3\x80\x9c";
    struct lookup_case {
        std::string pattern;
        names expected; // names on disk
    };
    const lookup_case cases[] = {
        // The ANSI search comes first: c3 a9 read as code page 932 is ﾃｩ.
        {"both/" + e_acute, {half_width}},
        {"ansi/" + e_acute, {half_width}},
        // Only when it finds nothing are the bytes read as characters.
        {"wide/" + e_acute, {e_acute}},
        {"wide\\" + e_acute, {e_acute}},
        {"wide/*\xc3\xa9*", {e_acute}},
        {"wide/\xc3\xa9.htm", {}},
        {nihongo, {nihongo}},
        {sjis("日本語.html"), {nihongo}},
        {wave_dash + "/x.html", {"x.html"}},
        {wave_dash + "/missing.html", {}},
        // A pattern ending in a separator: the directory's attributes, read
        // by its characters too.
        {wave_dash + "/", {"."}},
        {wave_dash + "\\", {"."}},
        {wave_dash + "/missing/", {}},
        {"wide/" + e_acute + "/", {}}, // a file is no directory
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE("pattern " + testing::PrintToString(c.pattern));
        EXPECT_EQ(sorted_disk_names(c.pattern), c.expected);
        EXPECT_EQ(find_any(c.pattern.c_str()), !c.expected.empty());
    }
}

// Code page 932 holds some characters twice: ∵ 81 e6, 87 9a and fa 5b; 髙
// fb fc and ee e0; Ⅰ 87 54 and fa 4a. Windows reads every code as the one
// character, so a link finds the name by either. (Windows also folds the
// case of letters beyond ASCII: ⅰ fa 40 finds Ⅰ, so Ⅱ 87 55 stands for a
// name that is not there.)
TEST(DirectorySearch, FindsACharacterCodePage932HoldsTwiceByEitherCode) {
    temp_dir dir;
    ASSERT_TRUE(make_wide_file(L"\u2235.html", "x"));       // ∵.html
    ASSERT_TRUE(make_wide_file(L"\u9ad9\u6a4b.html", "x")); // 髙橋.html
    ASSERT_TRUE(make_wide_file(L"\u2160.html", "x"));       // Ⅰ.html
    const std::string because = "\xe2\x88\xb5.html", takahashi = "\xe9\xab\x99\xe6\xa9\x8b.html",
                      one = "\xe2\x85\xa0.html"; // UTF-8: Python's str.encode("utf-8")
    struct lookup_case {
        std::string pattern;
        names expected; // names on disk
    };
    const lookup_case cases[] = {
        {"\x81\xe6.html", {because}},
        {"\x87\x9a.html", {because}},
        {"\xfa\x5b.html", {because}},
        {"\xfb\xfc\x8b\xb4.html", {takahashi}},
        {"\xee\xe0\x8b\xb4.html", {takahashi}},
        {"*\xee\xe0*", {takahashi}},
        {"\x87\x54.html", {one}},
        {"\xfa\x4a.html", {one}},
        {"\x8d\x82\x8b\xb4.html", {}}, // 高橋
        {"\x87\x55.html", {}},         // Ⅱ
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE("pattern " + testing::PrintToString(c.pattern));
        EXPECT_EQ(sorted_disk_names(c.pattern), c.expected);
        EXPECT_EQ(find_any(c.pattern.c_str()), !c.expected.empty());
    }
}

TEST(CurrentDirectory, IsEnteredLeftAndTold) {
    temp_dir dir;
    ASSERT_TRUE(make_directory("sub"));
    ASSERT_TRUE(make_directory("\x95\x5c")); // 表, made with the ANSI call
    EXPECT_EQ(get_current_directory(), dir.path());
    file_identity top;
    ASSERT_TRUE(path_identity(".", top));
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);

    EXPECT_FALSE(set_current_directory("missing"));
    EXPECT_EQ(get_current_directory(), dir.path());

    // Entered by its name on disk, 表 in UTF-8; told in code page 932, where
    // the second byte of 表 is 0x5C, one character, not a separator.
    ASSERT_TRUE(set_current_directory("\xe8\xa1\xa8"));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\\x95\x5c");
    ASSERT_TRUE(restore_directory(saved));

    ASSERT_TRUE(set_current_directory("sub"));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\sub");
    file_identity sub;
    ASSERT_TRUE(path_identity(".", sub));
    EXPECT_FALSE(sub == top);
    // The same directory reached by another way has the same identity.
    ASSERT_TRUE(set_current_directory(".."));
    file_identity again;
    ASSERT_TRUE(path_identity(".", again));
    EXPECT_TRUE(again == top);

    ASSERT_TRUE(set_current_directory("sub"));
    ASSERT_TRUE(restore_directory(saved));
    EXPECT_EQ(get_current_directory(), dir.path());

    // The root of a drive keeps its separator: "C:\".
    ASSERT_TRUE(set_current_directory("\\"));
    std::string root = get_current_directory();
    EXPECT_EQ(root.size(), 3u);
    EXPECT_EQ(root.substr(1), ":\\");
    EXPECT_EQ(root[0], dir.path()[0]);
    ASSERT_TRUE(restore_directory(saved));
    release_directory(saved);
    EXPECT_EQ(get_current_directory(), dir.path());
}

// Windows reads a last part named like a device ("con", "aux.html") as that
// device when a path is made of plain names; the walk enters and leaves such
// directories as the directories they are, and tells them by their names.
TEST(CurrentDirectory, DirectoriesNamedLikeDevicesAreEnteredAndLeft) {
    temp_dir dir;
    const std::wstring here = ascii_wide(dir.path());
    for (const wchar_t* name : {L"con", L"con\\aux.html", L"con\\aux.html\\nul"})
        ASSERT_TRUE(make_wide_directory(L"\\\\?\\" + here + L"\\" + name));
    saved_directory* top = save_current_directory();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(enter_subdirectory(top, "con"));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\con");
    saved_directory* con = save_current_directory();
    ASSERT_NE(con, nullptr);
    ASSERT_TRUE(enter_subdirectory(con, "aux.html"));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\con\\aux.html");
    saved_directory* aux = save_current_directory();
    ASSERT_NE(aux, nullptr);
    ASSERT_TRUE(enter_subdirectory(aux, "nul"));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\con\\aux.html\\nul");
    EXPECT_FALSE(enter_subdirectory(aux, "prn")); // no such directory: nor the printer
    ASSERT_TRUE(restore_directory(aux));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\con\\aux.html");
    ASSERT_TRUE(restore_directory(con));
    EXPECT_EQ(get_current_directory(), dir.path() + "\\con");
    ASSERT_TRUE(restore_directory(top));
    EXPECT_EQ(get_current_directory(), dir.path());
    for (saved_directory* saved : {aux, con, top})
        release_directory(saved);
}

TEST(CurrentDirectory, IsToldWholeBeyondThePathLimitAndEnteredNoDeeperThanWindowsTakes) {
    temp_dir dir;
    ASSERT_TRUE(is_ascii_text(dir.path())) << "character counts below take one byte each";
    // 日本語のディレクトリ: ten characters, twenty bytes in code page 932.
    const std::wstring wide = L"\u65e5\u672c\u8a9e\u306e\u30c7\u30a3\u30ec\u30af\u30c8\u30ea";
    const std::string disk_name =
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83"
        "\x87\xe3\x82\xa3\xe3\x83\xac\xe3\x82\xaf\xe3\x83\x88\xe3\x83\xaa";
    const std::string presented = sjis("日本語のディレクトリ");
    // Windows takes a current directory of at most MAX_PATH - 2 = 258
    // characters (room left for the separator it ends with and the null).
    const std::size_t longest = MAX_PATH - 2;
    std::wstring path = ascii_wide(dir.path());
    std::string expected = dir.path();
    while (path.size() + 1 + wide.size() + 2 <= longest) {
        ASSERT_TRUE(make_wide_directory(wide));
        ASSERT_TRUE(set_current_directory(disk_name.c_str()));
        path += L"\\" + wide;
        expected += "\\" + presented;
        ASSERT_EQ(get_current_directory(), expected);
    }
    EXPECT_GT(expected.size(), std::size_t(MAX_PATH)) << "told whole beyond 260 bytes";
    ASSERT_TRUE(make_wide_file(L"page.html", "x"));

    // One directory whose path is exactly 258 characters long, entered, and
    // one of 259, refused; made through "\\?\", which takes any length.
    const std::size_t room = longest - path.size() - 1;
    const std::string fits(room, 'f'), too_long(room + 1, 't');
    for (const std::string& name : {fits, too_long})
        ASSERT_TRUE(make_wide_directory(L"\\\\?\\" + path + L"\\" + ascii_wide(name)));
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(set_current_directory(too_long.c_str()));
    EXPECT_EQ(get_current_directory(), expected);
    // The walk's way in takes the same limit.
    EXPECT_FALSE(enter_subdirectory(saved, too_long.c_str()));
    EXPECT_EQ(get_current_directory(), expected);
    ASSERT_TRUE(enter_subdirectory(saved, fits.c_str()));
    EXPECT_EQ(get_current_directory(), expected + "\\" + fits);
    ASSERT_TRUE(restore_directory(saved));
    ASSERT_TRUE(set_current_directory(fits.c_str()));
    EXPECT_EQ(get_current_directory(), expected + "\\" + fits);
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), longest + 1) << "the size with the null";

    // The way back, from below and from above.
    ASSERT_TRUE(restore_directory(saved));
    EXPECT_EQ(get_current_directory(), expected);
    ASSERT_TRUE(set_current_directory(".."));
    ASSERT_TRUE(set_current_directory(".."));
    EXPECT_EQ(get_current_directory(),
              expected.substr(0, expected.size() - 2 * (1 + presented.size())));
    ASSERT_TRUE(restore_directory(saved));
    EXPECT_EQ(get_current_directory(), expected);
    EXPECT_TRUE(find_any("page.html"));
    release_directory(saved);
}

TEST(CurrentDirectory, WayBackNeverLeadsToADirectoryThatTookTheNameOfTheOneLeft) {
    temp_dir dir;
    ASSERT_TRUE(make_directory("a"));
    ASSERT_TRUE(make_directory("a\\sub"));
    ASSERT_TRUE(set_current_directory("a"));
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(set_current_directory("sub"));
    if (!MoveFileA((dir.path() + "\\a").c_str(), (dir.path() + "\\b").c_str())) {
        release_directory(saved);
        GTEST_SKIP() << "this system renames no directory that holds the current one (Windows); "
                        "Wine does";
    }
    ASSERT_TRUE(make_directory(dir.path() + "\\a"));
    EXPECT_FALSE(restore_directory(saved));
    release_directory(saved);
}

} // namespace
