#include "platform/dir_services.h"

#include "platform/char_code.h"

#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using names = std::vector<std::string>;

// A table of searches runs three times: with nothing held, then twice with
// answers held (hold_directory_answers), the second time from the listings
// that the first one read.
const char* const held_passes[] = {"nothing held", "held, first pass", "held, second pass"};

// Answers held for the guard's lifetime, dropped however the test leaves.
struct held_span {
    held_span() { hold_directory_answers(); }
    ~held_span() { drop_directory_answers(); }
};

void hold_for_pass(const char* pass) {
    if (pass == held_passes[0])
        drop_directory_answers();
    else if (pass == held_passes[1])
        hold_directory_answers();
}

struct search_case {
    std::string pattern;
    names expected;
};

// Runs the table in every pass of held_passes: each pattern's search finds
// the entries expected, and find_any agrees with it.
void expect_in_every_pass(const std::vector<search_case>& cases) {
    for (const char* pass : held_passes) {
        SCOPED_TRACE(pass);
        hold_for_pass(pass);
        for (const search_case& c : cases) {
            SCOPED_TRACE("pattern " + testing::PrintToString(c.pattern));
            EXPECT_EQ(search_all(c.pattern), c.expected);
            EXPECT_EQ(find_any(c.pattern.c_str()), !c.expected.empty());
        }
    }
    drop_directory_answers();
}

TEST(DirectorySearch, FollowsThePatternRules) {
    temp_dir dir;
    for (const char* file : {"a.htm", "b.html", "TOP.HTML", "d.shtml", "noext", ".hidden.html",
                             "with space.htm", "Sub/x.txt"}) {
        if (std::string(file) == "Sub/x.txt")
            mkdir("Sub", 0755);
        write_file(file, "x");
    }
    mkdir("old.html", 0755);
    ASSERT_EQ(symlink("Sub", "link_to_sub"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);

    const std::vector<search_case> cases = {
        // The page pattern: .htm and .html in any case, directories included
        // (the caller drops them), sorted with letters upper-cased.
        {"*.htm?", {".hidden.html", "a.htm", "b.html", "old.html/", "TOP.HTML", "with space.htm"}},
        {"*",
         {"./", "../", ".hidden.html", "a.htm", "b.html", "d.shtml", "dangling", "link_to_sub/",
          "noext", "old.html/", "Sub/", "TOP.HTML", "with space.htm"}},
        {"?", {"./"}},
        {"A.HTM", {"a.htm"}},
        {"nothing*", {}},
        // Only the last component ignores case; the directory part is the OS's.
        {"Sub/X.TXT", {"x.txt"}},
        {"sub/x.txt", {}},
        {"Sub/*", {"./", "../", "x.txt"}},
        {"link_to_sub/*.txt", {"x.txt"}},
        {dir.path() + "/Sub/x.txt", {"x.txt"}},
        // A pattern ending in '/' finds the directory itself.
        {"Sub/", {"./"}},
        {"./", {"./"}},
        {"/", {"./"}},
        {"link_to_sub/", {"./"}},
        {"missing/", {}},
        {"a.htm/", {}},
        // A dangling link is an entry, but not a directory.
        {"dangling", {"dangling"}},
        {"missing/*", {}},
        {"", {}},
    };
    expect_in_every_pass(cases);
}

// Names are compared as characters and presented in code page 932. The disk
// holds UTF-8 names, as Linux keeps them, and Shift_JIS bytes, as copied from
// a Windows disk byte for byte. Expected bytes: sjis() (iconv), and
// Python's str.encode("utf-8") for the UTF-8 names.
TEST(DirectorySearch, ComparesNamesAsCharacters) {
    temp_dir dir;
    const std::string hyoshi = "\xe8\xa1\xa8\xe7\xb4\x99.html";      // 表紙.html
    const std::string shiryo = "\xe8\xb3\x87\xe6\x96\x99";           // 資料
    const std::string mokuji = "\xe7\x9b\xae\xe6\xac\xa1.html";      // 目次.html
    const std::string wave = "\xe3\x80\x9c.html";                    // 〜.html, lacking
    const std::string soft = "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88"; // ソフト
    ASSERT_EQ(mkdir(shiryo.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(soft.c_str(), 0755), 0);
    for (const std::string& file : {hyoshi, shiryo + "/" + mokuji, wave, sjis("ヂ.html"),
                                    sjis("イ.html"), std::string("b.html")})
        write_file(file, "x");

    const std::vector<search_case> cases = {
        // Presented names, in the order of their Shift_JIS bytes with ASCII
        // letters upper-cased: b, then イ 83 43, ソ 83 5c, ヂ 83 61, 資 8e 91,
        // 表 95 5c; 〜 is lacking and comes out as '?'.
        {"*.html", {"?.html", "b.html", sjis("イ.html"), sjis("ヂ.html"), sjis("表紙.html")}},
        {"*",
         {"./", "../", "?.html", "b.html", sjis("イ.html"), sjis("ソフト") + "/", sjis("ヂ.html"),
          sjis("資料") + "/", sjis("表紙.html")}},
        // A Shift_JIS link finds a UTF-8 name by its presented form; a UTF-8
        // link finds it by its name on disk. Only ASCII letters fold.
        {sjis("表紙.html"), {sjis("表紙.html")}},
        {sjis("表紙.HTML"), {sjis("表紙.html")}},
        {hyoshi, {sjis("表紙.html")}},
        {sjis("表?.html"), {sjis("表紙.html")}},
        {sjis("表??.html"), {}}, // 紙 is one character, not two bytes
        // The directory part as it stands, then in its UTF-8 form.
        {sjis("資料/目次.html"), {sjis("目次.html")}},
        {shiryo + "/" + mokuji, {sjis("目次.html")}},
        {sjis("資料/*"), {"./", "../", sjis("目次.html")}},
        {sjis("資料/"), {"./"}},
        {sjis("ソフト/"), {"./"}}, // ソ ends in 0x5C
        {sjis("無い/目次.html"), {}},
        {sjis("資料/表紙.html"), {}}, // 表紙.html is beside 資料, not in it
        // Shift_JIS names on disk: ア 83 41 does not find ヂ 83 61, and a
        // UTF-8 link does not find a name that is not UTF-8 on disk.
        {sjis("ア.html"), {}},
        {sjis("ヂ.html"), {sjis("ヂ.html")}},
        {sjis("ヂ.HTML"), {sjis("ヂ.html")}},
        {"\xe3\x83\x82.html", {}}, // ヂ.html in UTF-8
        // A lacking character is one character, written as '?'.
        {"?.html", {"?.html", "b.html", sjis("イ.html"), sjis("ヂ.html")}},
        {wave, {"?.html"}},
    };
    expect_in_every_pass(cases);

    // The walk opens and enters by the name on disk.
    find_data data;
    find_search* search = find_first(sjis("表紙.html").c_str(), data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.name, sjis("表紙.html"));
    EXPECT_EQ(data.disk_name, hyoshi);
    find_close(search);
}

// Code page 932 holds some characters twice: ∵ 81 e6, 87 9a and fa 5b; 髙
// fb fc and ee e0; Ⅰ 87 54 and fa 4a (each pair read back by `iconv -f CP932
// -t UTF-8` as the same character; the first is what `iconv -f UTF-8 -t
// CP932` writes). A Shift_JIS link finds the name by either code, whether it
// is kept in UTF-8 (Python's str.encode("utf-8")) or in either code, and the
// name is presented as it was before.
TEST(DirectorySearch, FindsACharacterCodePage932HoldsTwiceByEitherCode) {
    temp_dir dir;
    struct held_twice {
        const char* label;
        std::string utf8, first;
        std::vector<std::string> seconds;
    };
    const held_twice characters[] = {
        {"∵", "\xe2\x88\xb5.html", "\x81\xe6.html", {"\x87\x9a.html", "\xfa\x5b.html"}},
        {"髙橋",
         "\xe9\xab\x99\xe6\xa9\x8b.html",
         "\xfb\xfc\x8b\xb4.html",
         {"\xee\xe0\x8b\xb4.html"}},
        {"Ⅰ", "\xe2\x85\xa0.html", "\x87\x54.html", {"\xfa\x4a.html"}},
    };
    for (const char* box : {"utf8", "first", "second"})
        ASSERT_EQ(mkdir(box, 0755), 0);
    for (const held_twice& c : characters) {
        write_file("utf8/" + c.utf8, "x");
        write_file("first/" + c.first, "x");
        write_file("second/" + c.seconds[0], "x");
    }
    for (const held_twice& c : characters) {
        struct stored {
            std::string box, presented;
        };
        for (const stored& where : {stored{"utf8/", c.first}, stored{"first/", c.first},
                                    stored{"second/", c.seconds[0]}}) {
            std::vector<std::string> links = c.seconds;
            links.push_back(c.first);
            for (const std::string& link : links) {
                SCOPED_TRACE(std::string(c.label) + " in " + where.box + ", link " +
                             testing::PrintToString(link));
                EXPECT_EQ(search_all(where.box + link), names{where.presented});
                EXPECT_TRUE(find_any((where.box + link).c_str()));
            }
        }
    }

    // Names that are not the same characters stay missing: 高橋 (8d 82 8b b4),
    // 髙 without 橋, ⅰ (fa 40) for Ⅰ.
    for (const char* missing : {"\x8d\x82\x8b\xb4.html", "\xee\xe0.html", "\xfa\x40.html"}) {
        for (const char* box : {"utf8/", "first/", "second/"}) {
            std::string pattern = std::string(box) + missing;
            SCOPED_TRACE("pattern " + testing::PrintToString(pattern));
            EXPECT_EQ(search_all(pattern), names{});
            EXPECT_FALSE(find_any(pattern.c_str()));
        }
    }
    EXPECT_EQ(search_all("second/*\xfb\xfc*"), names{"\xee\xe0\x8b\xb4.html"});

    // The walk still opens the name by its bytes on disk.
    find_data data;
    find_search* search = find_first("second/\xfb\xfc\x8b\xb4.html", data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.disk_name, "\xee\xe0\x8b\xb4.html");
    find_close(search);
}

// The current directory is presented component by component: a UTF-8 name
// in its Shift_JIS form, any other name as its bytes.
TEST(CurrentDirectory, IsPresentedInShiftJis) {
    temp_dir dir;
    const std::string shiryo = "\xe8\xb3\x87\xe6\x96\x99"; // 資料
    const std::string wave = "\xe3\x80\x9c";               // 〜, lacking
    std::string path = shiryo + "/" + sjis("ソフト") + "/" + wave;
    ASSERT_EQ(mkdir(shiryo.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((shiryo + "/" + sjis("ソフト")).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ASSERT_TRUE(set_current_directory(path.c_str()));
    EXPECT_EQ(get_current_directory(),
              dir.path() + "/" + sjis("資料") + "/" + sjis("ソフト") + "/?");
}

// find_any may settle a name without wildcards by its exact name; find_first
// always reads the whole directory. Both must give the same answer, so every
// case runs through each of them.
struct existence_search {
    const char* label;
    bool (*found)(const std::string& pattern);
    bool held; // asked with answers held, each case twice
};

bool full_search_finds(const std::string& pattern) {
    find_data data;
    find_search* search = find_first(pattern.c_str(), data);
    if (search)
        find_close(search);
    return search != nullptr;
}

bool find_any_finds(const std::string& pattern) { return find_any(pattern.c_str()); }

void PrintTo(const existence_search& search, std::ostream* out) { *out << search.label; }

class ExistenceSearch : public testing::TestWithParam<existence_search> {};

TEST_P(ExistenceSearch, AnswersAsTheFullRule) {
    temp_dir dir;
    for (const char* file : {"index.html", "Page.HTML", "MiXeD.txt", "mixed.TXT", "123",
                             "img/logo.png", "img/Sub/deep.html"}) {
        std::string path(file);
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        write_file(path, "x");
    }
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(symlink("img", "link_to_img"), 0);

    struct existence_case {
        std::string pattern;
        bool expected;
    };
    const existence_case cases[] = {
        {"index.html", true},
        {"INDEX.HTML", true}, // no entry of that exact name: letters fold
        {"page.html", true},  // only another spelling exists
        {"Page.HTML", true},
        {"mixed.txt", true}, // two spellings, neither exact
        {"MiXeD.txt", true},
        {"missing.html", false},
        {"index.htm", false},
        {"index.html ", false}, // nothing is trimmed
        {"123", true},          // no letters at all
        {"img", true},          // a directory counts
        {"IMG", true},
        {"img/logo.png", true},
        {"img/LOGO.PNG", true},
        {"IMG/logo.png", false}, // the directory part is the OS's, case and all
        {"img/Sub/deep.html", true},
        {"img/sub/deep.html", false},
        {"link_to_img/logo.png", true},
        {"dangling", true}, // a dangling link is an entry
        {"DANGLING", true},
        {".", true},
        {"..", true},
        {"img/..", true},
        {"index.html/x", false}, // the directory part is a file
        {"index.html/", false},
        {"img/", true},
        {"missing/", false},
        {"missing/index.html", false},
        {"/", true},
        {dir.path() + "/index.html", true},
        {dir.path() + "/Index.Html", true},
        {"*.htm?", true},
        {"*.xyz", false},
        {"img/lo?o.png", true},
        {"in*", true},
        {"", false},
    };
    if (GetParam().held)
        hold_directory_answers();
    for (int pass = GetParam().held ? 2 : 1; pass > 0; --pass)
        for (const existence_case& c : cases) {
            SCOPED_TRACE("pattern '" + c.pattern + "'");
            EXPECT_EQ(GetParam().found(c.pattern), c.expected);
        }
    drop_directory_answers();
}

TEST_P(ExistenceSearch, FollowsDirectoryPermissions) {
    temp_dir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    for (const char* sub : {"readable", "searchable"}) {
        ASSERT_EQ(mkdir(sub, 0755), 0);
        write_file(std::string(sub) + "/a.html", "x");
    }
    ASSERT_EQ(chmod("readable", 0644), 0);   // may be listed, not searched
    ASSERT_EQ(chmod("searchable", 0311), 0); // may be searched, not listed

    // A search finds what it can list: an entry of a directory that may be
    // listed but not searched, and nothing in one that may not be listed,
    // not even under its exact name.
    struct permission_case {
        const char* pattern;
        bool expected;
    };
    const permission_case cases[] = {
        {"readable/a.html", true},    {"readable/A.HTML", true},    {"readable/b.html", false},
        {"searchable/a.html", false}, {"searchable/A.HTML", false}, {"searchable/*", false},
    };
    // Root passes every permission check, so the searches run in a child
    // process as an unprivileged user; its exit code has one bit per case
    // that came out wrong.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(255);
        if (GetParam().held)
            hold_directory_answers();
        int wrong = 0;
        for (int pass = GetParam().held ? 2 : 1; pass > 0; --pass)
            for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
                if (GetParam().found(cases[i].pattern) != cases[i].expected)
                    wrong |= 1 << i;
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod("readable", 0755);
    chmod("searchable", 0755);
    ASSERT_TRUE(WIFEXITED(status));
    int wrong = WEXITSTATUS(status);
    ASSERT_NE(wrong, 255) << "cannot switch to an unprivileged user";
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ((wrong >> i) & 1, 0) << "pattern '" << cases[i].pattern << "'";
}

INSTANTIATE_TEST_SUITE_P(BothSearches, ExistenceSearch,
                         testing::Values(existence_search{"FullRule", full_search_finds, false},
                                         existence_search{"FindAny", find_any_finds, false},
                                         existence_search{"HeldFullRule", full_search_finds, true},
                                         existence_search{"HeldFindAny", find_any_finds, true}),
                         [](const testing::TestParamInfo<existence_search>& info) {
                             return std::string(info.param.label);
                         });

// Directories of random names that differ in case, some in UTF-8 and some
// in Shift_JIS, searched for random names: find_any and the full rule must
// never disagree.
TEST(FindAny, AgreesWithFullRuleOnRandomNames) {
    std::mt19937 random(2024);
    // ア and ヂ in Shift_JIS (83 41, 83 61: a letter as second byte) and in
    // UTF-8, and the half-width ｱ (b1).
    const std::string pieces[] = {
        "a",   "A", "b", "B", ".", "1", "\x83\x41", "\x83\x61", "\xe3\x82\xa2", "\xe3\x83\x82",
        "\xb1"};
    const std::size_t piece_count = sizeof pieces / sizeof pieces[0];
    // A pattern has one piece in eight or so replaced by a wildcard.
    auto random_name = [&](std::size_t most, bool pattern) {
        std::string name;
        bool japanese = random() % 3 == 0;
        for (std::size_t k = 1 + random() % most; k > 0; --k)
            name += pattern && random() % 8 == 0 ? (random() % 2 ? "?" : "*")
                                                 : pieces[random() % (japanese ? piece_count : 6)];
        return name;
    };
    int found = 0, missed = 0;
    for (int round = 0; round < 100; ++round) {
        temp_dir dir;
        for (int k = 0; k < 8; ++k) {
            std::string name = random_name(3, false);
            if (name != "." && name != "..")
                write_file(name, "x");
        }
        std::vector<std::pair<std::string, names>> asked;
        for (int k = 0; k < 40; ++k) {
            std::string pattern = random_name(3, true);
            // A UTF-8 name on disk is often looked for by its Shift_JIS form.
            if (random() % 2 == 0 && is_utf8_text(pattern))
                pattern = shift_jis_form(pattern);
            bool expected = full_search_finds(pattern);
            ASSERT_EQ(find_any(pattern.c_str()), expected) << "pattern '" << pattern << "'";
            ++(expected ? found : missed);
            asked.emplace_back(pattern, search_all(pattern));
        }
        // With answers held, the same patterns are answered from one
        // listing: the same entries, names and order as the full rule.
        held_span held;
        for (const auto& a : asked) {
            ASSERT_EQ(find_any(a.first.c_str()), !a.second.empty())
                << "held, pattern '" << a.first << "'";
            ASSERT_EQ(search_all(a.first), a.second) << "held, pattern '" << a.first << "'";
        }
    }
    // Both answers must have come up often, or the comparison proves little.
    EXPECT_GT(found, 500);
    EXPECT_GT(missed, 500);
}

// A page the listing says is a regular file is opened without a question
// about its type; everything else (a link, which may lead to a device, and
// anything that is no regular file) must not be marked so.
TEST(DirectorySearch, MarksWhatTheListingSaysIsARegularFile) {
    temp_dir dir;
    write_file("page.html", "x");
    ASSERT_EQ(symlink("page.html", "link.html"), 0);
    ASSERT_EQ(symlink("/dev/null", "null.html"), 0);
    ASSERT_EQ(mkfifo("fifo.html", 0644), 0);
    ASSERT_EQ(mkdir("dir.html", 0755), 0);
    DIR* listing = opendir(".");
    ASSERT_NE(listing, nullptr);
    bool typed = true;
    while (struct dirent* entry = readdir(listing))
        if (std::string(entry->d_name) == "page.html")
            typed = entry->d_type == DT_REG;
    closedir(listing);
    if (!typed)
        GTEST_SKIP() << "this file system's listing tells no entry types";

    struct row {
        const char* name;
        bool listed_regular;
    };
    const row table[] = {
        {"dir.html", false},  {"fifo.html", false}, {"link.html", false},
        {"null.html", false}, {"page.html", true},
    };
    find_data data;
    data.listed_regular = true; // each entry must set it, not leave it
    find_search* search = find_first("*.htm?", data);
    ASSERT_NE(search, nullptr);
    for (const row& r : table) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(data.disk_name, r.name);
        EXPECT_EQ(data.listed_regular, r.listed_regular);
        EXPECT_EQ(find_next(search, data), &r != &table[4]);
    }
    find_close(search);

    // The directory itself, found by a pattern that ends in '/', is none.
    search = find_first("./", data);
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(data.listed_regular);
    find_close(search);
}

// While answers are held, the current directory's path is read once; any
// change of directory drops it, and so does the end of the span.
TEST(HeldAnswers, AreDroppedWithEveryChangeOfDirectory) {
    temp_dir dir;
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(mkdir("b", 0755), 0);
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);
    hold_directory_answers();
    EXPECT_EQ(get_current_directory(), dir.path());
    ASSERT_TRUE(enter_subdirectory(saved, "a"));
    EXPECT_EQ(get_current_directory(), dir.path() + "/a");
    ASSERT_TRUE(restore_directory(saved));
    EXPECT_EQ(get_current_directory(), dir.path());
    ASSERT_TRUE(set_current_directory("b"));
    EXPECT_EQ(get_current_directory(), dir.path() + "/b");
    drop_directory_answers();
    ASSERT_EQ(chdir(".."), 0); // behind the search's back: nothing is held now
    EXPECT_EQ(get_current_directory(), dir.path());
    release_directory(saved);
}

// The way back from a subdirectory: through "..", and from a symbolic link
// to a directory at another depth, whose ".." is somewhere else, by the path
// taken before the link was followed.
TEST(WayBack, LeadsBackFromEverySubdirectoryEntered) {
    temp_dir dir;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkdir("x", 0755), 0);
    ASSERT_EQ(mkdir("x/y", 0755), 0);
    ASSERT_EQ(symlink("x/y", "alias"), 0);
    ASSERT_EQ(symlink("sub", "to_sub"), 0);
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);
    for (const char* name : {"sub", "alias", "x", "to_sub", "alias"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(enter_subdirectory(saved, name));
        EXPECT_TRUE(restore_directory(saved));
        EXPECT_EQ(get_current_directory(), dir.path());
    }
    EXPECT_FALSE(enter_subdirectory(saved, "missing"));
    EXPECT_EQ(get_current_directory(), dir.path());
    release_directory(saved);
}

// Beyond the kernel's limit the path is found by climbing, and the climb
// remembers the directories it passed; the walk asks for a directory, then
// for its children, its siblings' children and its parent.
TEST(CurrentDirectory, IsReadAndLeftBeyondThePathLimit) {
    temp_dir dir;
    saved_directory* top = save_current_directory();
    ASSERT_NE(top, nullptr);
    const std::string name = "level-directory-name";
    const int depth = 220;
    // The second branch is 資料 in UTF-8, presented in Shift_JIS however the
    // path was read.
    const std::string branches[][2] = {{"a", "a"}, {"\xe8\xb3\x87\xe6\x96\x99", sjis("資料")}};
    for (const auto& names : branches) {
        const std::string& branch = names[0];
        ASSERT_EQ(mkdir(branch.c_str(), 0755), 0);
        ASSERT_TRUE(enter_subdirectory(top, branch.c_str()));
        std::string expected = dir.path() + "/" + names[1];
        for (int i = 0; i < depth; ++i) {
            ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
            ASSERT_TRUE(set_current_directory(name.c_str()));
            expected += "/" + name;
            ASSERT_EQ(get_current_directory(), expected) << branch << " down to " << i;
        }
        ASSERT_GT(expected.size(), 4096u);
        EXPECT_FALSE(set_current_directory("missing"));
        EXPECT_EQ(get_current_directory(), expected);
        for (int i = depth; i-- > 0;) {
            ASSERT_TRUE(set_current_directory(".."));
            expected.resize(expected.size() - name.size() - 1);
            ASSERT_EQ(get_current_directory(), expected) << branch << " up to " << i;
        }
        ASSERT_TRUE(restore_directory(top));
        EXPECT_EQ(get_current_directory(), dir.path());
    }
    release_directory(top);
}

// The walk goes down one level at a time, each level saved before a
// subdirectory is entered, and comes back the same way.
class descent {
  public:
    ~descent() {
        while (!saved_.empty())
            up();
    }
    bool down(const std::string& name) {
        saved_directory* saved = save_current_directory();
        if (!saved)
            return false;
        if (!enter_subdirectory(saved, name.c_str())) {
            release_directory(saved);
            return false;
        }
        saved_.push_back(saved);
        return true;
    }
    bool up() {
        bool back = restore_directory(saved_.back());
        release_directory(saved_.back());
        saved_.pop_back();
        return back;
    }

  private:
    std::vector<saved_directory*> saved_;
};

// What the system says the current directory is (glibc's getcwd climbs past
// the kernel's limit), each component presented as the test expects it: the
// UTF-8 names listed in presented by their given form, any other as its
// bytes.
std::string system_path(const std::vector<std::pair<std::string, std::string>>& presented) {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return "(getcwd failed)";
    std::string path(cwd);
    free(cwd);
    if (path == "/")
        return path;
    std::string result;
    for (std::size_t from = 1; from <= path.size();) {
        std::size_t slash = std::min(path.find('/', from), path.size());
        std::string component = path.substr(from, slash - from);
        for (const auto& p : presented)
            if (component == p.first)
                component = p.second;
        result += "/" + component;
        from = slash + 1;
    }
    return result;
}

// On the way down the path is known without asking the system, and it must
// be what the system says: each name in its presented form, past the
// kernel's 4,096 bytes too; below a symbolic link the path it leads to; on
// the way back, the text of the levels above the link again.
TEST(CurrentDirectory, IsKnownOnTheWayDownAsTheSystemSaysIt) {
    temp_dir dir;
    const std::string top = dir.path();
    const std::string shiryo = "\xe8\xb3\x87\xe6\x96\x99"; // 資料 in UTF-8
    const std::string wave = "\xe3\x80\x9c";               // 〜, lacking in code page 932
    const std::string soft = sjis("ソフト");               // Shift_JIS bytes on disk
    const std::vector<std::pair<std::string, std::string>> presented = {{shiryo, sjis("資料")},
                                                                        {wave, "?"}};
    for (const std::string& d : {shiryo, shiryo + "/" + soft, shiryo + "/" + soft + "/" + wave,
                                 std::string("x"), std::string("x/y"), std::string("x/y/z")})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    ASSERT_EQ(symlink("../x/y", (shiryo + "/alias").c_str()), 0);
    ASSERT_EQ(symlink((top + "/x").c_str(), "abs"), 0);

    // From the root, whose path is "/" and not a prefix with a '/' added.
    {
        ASSERT_EQ(chdir("/"), 0);
        const std::string first = top.substr(1, top.find('/', 1) - 1);
        descent walk;
        EXPECT_EQ(get_current_directory(), "/");
        ASSERT_TRUE(walk.down(first));
        EXPECT_EQ(get_current_directory(), "/" + first);
        ASSERT_TRUE(walk.up());
        EXPECT_EQ(get_current_directory(), "/");
        ASSERT_EQ(chdir(top.c_str()), 0);
    }

    // Each step enters a name, or goes back up (nullptr); then the path is
    // the one given.
    struct step {
        const char* name;
        std::string expected;
    };
    const std::string docs = top + "/" + sjis("資料");
    const step steps[] = {
        {shiryo.c_str(), docs},
        {soft.c_str(), docs + "/" + soft},
        {wave.c_str(), docs + "/" + soft + "/?"},
        {"missing", docs + "/" + soft + "/?"},
        {nullptr, docs + "/" + soft},
        {nullptr, docs},
        // A link to a directory at another depth, a level below it, and back.
        {"alias", top + "/x/y"},
        {"z", top + "/x/y/z"},
        {nullptr, top + "/x/y"},
        {nullptr, docs},
        {nullptr, top},
        {"abs", top + "/x"},
        {"y", top + "/x/y"},
        {nullptr, top + "/x"},
        {nullptr, top},
    };
    descent walk;
    for (const step& s : steps) {
        SCOPED_TRACE(s.name ? std::string("down into ") + s.name : "up to " + s.expected);
        if (s.name && std::string(s.name) == "missing") {
            EXPECT_FALSE(walk.down(s.name));
        } else {
            ASSERT_TRUE(s.name ? walk.down(s.name) : walk.up());
        }
        EXPECT_EQ(get_current_directory(), s.expected);
        EXPECT_EQ(system_path(presented), s.expected);
    }

    // Past the kernel's limit, through a Japanese name, with a link at the
    // bottom and back up again.
    const std::string level = "level-directory-name";
    const int depth = 220;
    std::vector<std::string> expected = {top};
    ASSERT_TRUE(walk.down(shiryo));
    expected.push_back(docs);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
        ASSERT_TRUE(walk.down(level));
        expected.push_back(expected.back() + "/" + level);
        ASSERT_EQ(get_current_directory(), expected.back()) << "down to " << i;
        ASSERT_EQ(system_path(presented), expected.back()) << "down to " << i;
    }
    ASSERT_GT(expected.back().size(), 4096u);
    ASSERT_EQ(symlink((top + "/x").c_str(), "to-x"), 0);
    ASSERT_TRUE(walk.down("to-x"));
    EXPECT_EQ(get_current_directory(), top + "/x");
    ASSERT_TRUE(walk.down("y"));
    EXPECT_EQ(get_current_directory(), top + "/x/y");
    ASSERT_TRUE(walk.up());
    ASSERT_TRUE(walk.up());
    for (std::size_t i = expected.size(); i-- > 1;) {
        ASSERT_EQ(get_current_directory(), expected[i]) << "up at " << i;
        ASSERT_EQ(system_path(presented), expected[i]) << "up at " << i;
        ASSERT_TRUE(walk.up());
    }
    EXPECT_EQ(get_current_directory(), top);
}

// When ".." does not lead back (here a link entered leads to x/y, whose ".."
// is x), the names entered from the start lead back to the directory left, as
// long as it is still there: one moved away, or another put in its place, is
// not taken for it, and the way back to the levels above still holds.
TEST(WayBack, FindsTheDirectoryLeftByItsNamesFromTheStart) {
    struct way_back_case {
        const char* label;
        const char* moved;   // renamed away while the walk is in the link's directory
        const char* made;    // made in its place
        bool b_back, a_back; // whether the ways back to a/b and to a are found
    };
    const way_back_case cases[] = {
        {"nothing changed", nullptr, nullptr, true, true},
        {"b moved away", "a/b", nullptr, false, true},
        {"b replaced", "a/b", "a/b", false, true},
        {"a moved away", "a", nullptr, false, false},
        {"a replaced", "a", "a", false, false},
    };
    for (const way_back_case& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        for (const char* d : {"a", "a/b", "x", "x/y"})
            ASSERT_EQ(mkdir(d, 0755), 0);
        ASSERT_EQ(symlink("../../x/y", "a/b/alias"), 0);
        {
            descent walk;
            ASSERT_TRUE(walk.down("a"));
            ASSERT_TRUE(walk.down("b"));
            ASSERT_TRUE(walk.down("alias"));
            if (c.moved) {
                ASSERT_EQ(
                    rename((dir.path() + "/" + c.moved).c_str(), (dir.path() + "/moved").c_str()),
                    0);
            }
            if (c.made) {
                ASSERT_EQ(mkdir((dir.path() + "/" + c.made).c_str(), 0755), 0);
            }
            EXPECT_EQ(walk.up(), c.b_back);
            if (c.b_back) {
                EXPECT_EQ(get_current_directory(), dir.path() + "/a/b");
            }
            EXPECT_EQ(walk.up(), c.a_back);
            if (c.a_back) {
                EXPECT_EQ(get_current_directory(), dir.path() + "/a");
            }
            // The start directory is reached whatever happened below it.
            EXPECT_TRUE(walk.up());
            EXPECT_EQ(get_current_directory(), dir.path());
            EXPECT_EQ(system_path({}), dir.path());
        }
    }
}

// Held listings are keyed by the directory part as the link writes it: two
// parts that differ only in case, or that hold the same Japanese name in
// Shift_JIS and in UTF-8, name different directories here, and each is
// listed as its own. A listing holds "." and "..", and a wildcard is matched
// against every entry, never looked up by its text.
TEST(HeldListings, KeepEveryDirectoryPartApart) {
    temp_dir dir;
    const std::string shiryo = "\xe8\xb3\x87\xe6\x96\x99"; // 資料 in UTF-8
    const std::string gazo = "\xe7\x94\xbb\xe5\x83\x8f";   // 画像 in UTF-8
    for (const std::string& file :
         {std::string("Img/a.png"), std::string("img/b.png"), shiryo + "/u.html",
          sjis("資料") + "/s.html", gazo + "/g.html", std::string("sub/index.html")}) {
        ASSERT_TRUE(make_directory(file.substr(0, file.rfind('/'))));
        write_file(file, "x");
    }

    const std::vector<search_case> cases = {
        {"img/b.png", {"b.png"}},
        {"Img/b.png", {}},
        {"Img/A.PNG", {"a.png"}},
        {"img/A.png", {}},
        {"img/B.PNG", {"b.png"}},
        {"Img/*", {"./", "../", "a.png"}},
        {"img/*", {"./", "../", "b.png"}},
        // Wildcards, with texts that no entry has.
        {"img/?.png", {"b.png"}},
        {"img/*.PNG", {"b.png"}},
        {"img/b.pn?", {"b.png"}},
        {"img/b.png?", {"b.png"}}, // '?' matches nothing at the end
        {"img/b*", {"b.png"}},
        {"img/c*", {}},
        // "." and "..", by name and by wildcard.
        {"img/.", {"./"}},
        {"img/..", {"../"}},
        {"Img/..", {"../"}},
        {"sub/.", {"./"}},
        {"sub/..", {"../"}},
        {"sub/?", {"./"}},
        {"sub/??", {"./", "../"}},
        {"sub/.*", {"./", "../"}},
        {".", {"./"}},
        {"..", {"../"}},
        // 資料 in Shift_JIS is a directory as it stands; in UTF-8 another one.
        {sjis("資料/s.html"), {"s.html"}},
        {sjis("資料/u.html"), {}},
        {sjis("資料/S.HTML"), {"s.html"}},
        {shiryo + "/u.html", {"u.html"}},
        {shiryo + "/s.html", {}},
        {shiryo + "/U.HTML", {"u.html"}},
        {sjis("資料/*"), {"./", "../", "s.html"}},
        {shiryo + "/*", {"./", "../", "u.html"}},
        // 画像 in Shift_JIS is no directory, so its UTF-8 form is: both
        // parts find the same entries.
        {sjis("画像/g.html"), {"g.html"}},
        {sjis("画像/G.html"), {"g.html"}},
        {gazo + "/G.HTML", {"g.html"}},
        {sjis("画像/x.html"), {}},
    };
    expect_in_every_pass(cases);
}

// A listing is held while the pages of one directory are checked, and read
// again after any change of directory: a relative part names another
// directory then, and the disk may have changed.
TEST(HeldListings, AreDroppedWithEveryChangeOfDirectory) {
    temp_dir dir;
    ASSERT_TRUE(make_directory("sub"));
    write_file("sub/page.html", "x");
    saved_directory* saved = save_current_directory();
    ASSERT_NE(saved, nullptr);
    {
        held_span held;
        // Another spelling than the name on disk: answered from the listing.
        EXPECT_FALSE(find_any("Page.Html"));
        EXPECT_TRUE(find_any("sub/Page.Html"));
        write_file("page.html", "x"); // behind the search's back
        EXPECT_FALSE(find_any("Page.Html")) << "the top's listing is not held";

        ASSERT_TRUE(enter_subdirectory(saved, "sub"));
        EXPECT_TRUE(find_any("Page.Html")) << "the top's listing was held in sub";
        EXPECT_EQ(search_all("*.html"), names{"page.html"});
        unlink("page.html"); // sub/page.html, behind the search's back
        EXPECT_TRUE(find_any("Page.Html"));

        ASSERT_TRUE(restore_directory(saved));
        EXPECT_TRUE(find_any("Page.Html")) << "the top is not read again";
        EXPECT_FALSE(find_any("sub/Page.Html")) << "sub is not read again";
    }
    // Nothing is held any more: every search reads the disk.
    unlink("page.html");
    EXPECT_FALSE(find_any("Page.Html"));
    EXPECT_EQ(search_all("*.html"), names{});
    release_directory(saved);
}

// A UTF-8 name's presented form may itself read as UTF-8 text: ﾃｱ in
// half-width katakana is 0xC3 0xB1 in Shift_JIS, which is ñ in UTF-8. A
// link of those bytes matches that form, read as UTF-8, and a held listing
// must find the entry by it as well as by its name on disk.
TEST(HeldListings, FindNamesByTheirPresentedForm) {
    temp_dir dir;
    const std::string te_a = "\xef\xbe\x83\xef\xbd\xb1"; // ﾃｱ in UTF-8
    write_file(te_a + ".html", "x");
    write_file("other.html", "x");
    const std::vector<search_case> cases = {
        {"\xc3\xb1.html", {"\xc3\xb1.html"}},        {"\xc3\xb1.HTML", {"\xc3\xb1.html"}},
        {te_a + ".Html", {"\xc3\xb1.html"}},         {"\xc3\xb2.html", {}},
        {"*.html", {"other.html", "\xc3\xb1.html"}},
    };
    expect_in_every_pass(cases);
}

} // namespace
