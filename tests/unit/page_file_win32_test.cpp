// The Windows page files against the real Win32 calls: what opens as a page,
// by which name, sharing, and that nothing blocks.
#include "platform/page_file.h"

#include "test_support.h"
#include "test_support_win32.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// Everything the page named name on disk holds; "(not opened)" when it does
// not open.
std::string page_contents(const std::string& name) {
    page_file* file = open_page_file(name.c_str(), false);
    if (!file)
        return "(not opened)";
    std::string contents;
    char buffer[64];
    while (std::size_t got = read_page_file(file, buffer, sizeof buffer))
        contents.append(buffer, got);
    close_page_file(file);
    return contents;
}

TEST(PageFile, OpensAPageByItsNameOnDisk) {
    temp_dir dir;
    // UTF-8 names below are Python's str.encode("utf-8") of the names in
    // the comments; the pages are made with the wide call, except those
    // named in code page 932, made with the ANSI call.
    ASSERT_TRUE(make_wide_file(L"page.html", "ascii"));
    ASSERT_TRUE(make_wide_file(L"\u301c.html", "wave dash"));
    ASSERT_TRUE(make_wide_file(L"\u30c6\u3099\u30fc\u30bf.html", "decomposed"));
    ASSERT_TRUE(make_wide_file(L"\U00020bb7.html", "beyond U+FFFF"));
    ASSERT_TRUE(make_wide_file(L"caf\u00e9.html", "e acute"));
    ASSERT_TRUE(make_wide_file(L"cafe.html", "plain e"));
    ASSERT_TRUE(make_wide_file(L"\u00e9.html", "e acute alone"));
    write_file("\xc3\xa9.html", "half-width"); // ﾃｩ.html: code page 932 c3 a9
    write_file(sjis("表.html"), "hyou");

    struct open_case {
        const char* label;
        std::string disk_name;
        std::string expected;
    };
    const open_case cases[] = {
        {"plain ASCII", "page.html", "ascii"},
        {"〜.html", "\xe3\x80\x9c.html", "wave dash"},
        {"テ U+3099 ータ.html", "\xe3\x83\x86\xe3\x82\x99\xe3\x83\xbc\xe3\x82\xbf.html",
         "decomposed"},
        {"𠮷.html", "\xf0\xa0\xae\xb7.html", "beyond U+FFFF"},
        // Not the page its best-fit ANSI name cafe.html names.
        {"café.html", "caf\xc3\xa9.html", "e acute"},
        // The bytes are read as UTF-8, never as code page 932 (ﾃｩ).
        {"é.html", "\xc3\xa9.html", "e acute alone"},
        {"ﾃｩ.html", "\xef\xbe\x83\xef\xbd\xa9.html", "half-width"},
        {"表.html", "\xe8\xa1\xa8.html", "hyou"},
        {"missing 〜", "missing\xe3\x80\x9c.html", "(not opened)"},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(page_contents(c.disk_name), c.expected);
    }
}

// An ASCII text as a wide string.
std::wstring ascii_wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// By its plain name, Windows opens the device AUX for "aux.html" (Wine opens
// the serial port behind COM1 for it), and COM1 for "com1.htm". A page so
// named is read as the page it is.
TEST(PageFile, OpensPagesNamedLikeDevices) {
    temp_dir dir;
    const std::wstring here = ascii_wide(dir.path());
    const char* const pages[] = {"aux.html", "com1.html", "con.html", "lpt1.html",
                                 "nul.html", "prn.html",  "com1.htm", "aux"};
    for (const char* page : pages)
        ASSERT_TRUE(make_wide_file(L"\\\\?\\" + here + L"\\" + ascii_wide(page), page));
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        EXPECT_EQ(page_contents(page), page);
    }
}

TEST(PageFile, OpensOnlyDiskFilesAndNeverBlocks) {
    temp_dir dir;
    write_file("page.html", "abc");
    ASSERT_TRUE(make_directory("dir.html"));

    // A pipe with a server waiting on it: a read would wait for a writer.
    std::string pipe_name = "\\\\.\\pipe\\hrefcheck-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64,
                                     64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_page_file(pipe_name.c_str(), false), nullptr);
    CloseHandle(server);

    EXPECT_EQ(open_page_file("\\\\.\\NUL", false), nullptr); // a character device
    EXPECT_EQ(open_page_file("dir.html", false), nullptr);
    EXPECT_EQ(open_page_file("missing.html", false), nullptr);

    // A page another program holds open for writing, sharing it, is read.
    HANDLE writer = CreateFileA("page.html", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    page_file* file = open_page_file("page.html", false);
    ASSERT_NE(file, nullptr);
    char buffer[8];
    EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 0u);
    close_page_file(file);
    CloseHandle(writer);

    // One held without sharing cannot be opened.
    HANDLE locker = CreateFileA("page.html", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_page_file("page.html", false), nullptr);
    CloseHandle(locker);
}

} // namespace
