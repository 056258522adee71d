// The Windows page files against the real Win32 calls: what opens as a page,
// sharing, and that nothing blocks.
#include "scan/page_file.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

TEST(PageFile, OpensOnlyDiskFilesAndNeverBlocks) {
    temp_dir dir;
    write_file("page.html", "abc");
    ASSERT_TRUE(make_directory("dir.html"));

    // A pipe with a server waiting on it: a read would wait for a writer.
    std::string pipe_name = "\\\\.\\pipe\\hrefcheck-test-" + std::to_string(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64,
                                     64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_page_file(pipe_name.c_str()), nullptr);
    CloseHandle(server);

    EXPECT_EQ(open_page_file("NUL"), nullptr); // a character device
    EXPECT_EQ(open_page_file("dir.html"), nullptr);
    EXPECT_EQ(open_page_file("missing.html"), nullptr);

    // A page another program holds open for writing, sharing it, is read.
    HANDLE writer = CreateFileA("page.html", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    page_file* file = open_page_file("page.html");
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
    EXPECT_EQ(open_page_file("page.html"), nullptr);
    CloseHandle(locker);
}

} // namespace
