// The POSIX page files: what opens as a page, and that nothing blocks.
#include "platform/page_file.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PageFile, OpensOnlyRegularFilesWithoutBlocking) {
    temp_dir dir;
    write_file("page.html", "abc");
    ASSERT_EQ(mkfifo("fifo.html", 0644), 0);
    mkdir("dir.html", 0755);
    ASSERT_EQ(symlink("page.html", "link.html"), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.html"), 0);

    EXPECT_EQ(open_page_file("fifo.html"), nullptr); // would block a plain open
    EXPECT_EQ(open_page_file("dir.html"), nullptr);
    EXPECT_EQ(open_page_file("zero.html"), nullptr); // would never end
    EXPECT_EQ(open_page_file("missing.html"), nullptr);
    for (const char* name : {"page.html", "link.html"}) {
        page_file* file = open_page_file(name);
        ASSERT_NE(file, nullptr) << name;
        char buffer[8];
        EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 3u);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 0u);
        close_page_file(file);
    }
}

} // namespace
