// The POSIX page files: what opens as a page, that nothing blocks, and that
// nothing but a regular file is ever opened.
#include "platform/page_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Tells which of the watched files were opened (by anyone) since it was last
// asked. The kernel queues the event within the open call itself, so a read
// right after open_page_file returns sees it: no waiting involved.
class open_watch {
  public:
    open_watch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~open_watch() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    bool watch(const std::string& path) {
        int wd = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
        if (wd < 0)
            return false;
        names_[wd] = path;
        return true;
    }
    std::set<std::string> opened() {
        std::set<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return seen;
            for (ssize_t at = 0; at < got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    seen.insert(names_[event->wd]);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    int fd_;
    std::map<int, std::string> names_;
};

TEST(PageFile, OpensOnlyRegularFilesWithoutBlocking) {
    temp_dir dir;
    write_file("page.html", "abc");
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(mkdir("dir.html", 0755), 0);
    ASSERT_EQ(symlink("page.html", "link.html"), 0);
    ASSERT_EQ(symlink("fifo", "fifo.html"), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.html"), 0);
    ASSERT_EQ(symlink("/dev/ptmx", "ptmx.html"), 0);
    // A device node of the test's own (the null device's numbers), so that
    // an open of it is seen without another program's opens in the way.
    // Making one needs privileges; without them its rows are left out.
    bool have_device = mknod("device", S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (have_device) {
        ASSERT_EQ(symlink("device", "device.html"), 0);
    }

    open_watch watch;
    ASSERT_TRUE(watch.ready());
    for (const char* target : {"page.html", "fifo"})
        ASSERT_TRUE(watch.watch(target));
    if (have_device) {
        ASSERT_TRUE(watch.watch("device"));
    }

    // listed_regular is what the listing said of the entry; where it said a
    // regular file and something else is there now, the entry was changed
    // between the listing and the open.
    struct row {
        const char* name;
        bool listed_regular;
        bool opens;         // as a page, reading "abc"
        const char* target; // the watched file opened; nullptr: none is
        const char* why;
    };
    const row table[] = {
        {"page.html", true, true, "page.html", "as the listing said"},
        {"page.html", false, true, "page.html", "a listing that tells no type"},
        {"link.html", false, true, "page.html", "a link to a page is followed"},
        {"link.html", true, true, "page.html", "a link put in a listed page's place"},
        {"fifo.html", false, false, nullptr, "a link to a FIFO: never opened"},
        {"fifo.html", true, false, nullptr, "a link put in a listed page's place"},
        {"fifo", false, false, nullptr, "a FIFO: never opened"},
        // A FIFO put in a listed page's place is opened (the listing saved
        // the question), but without blocking, and turned away.
        {"fifo", true, false, "fifo", "a FIFO put in a listed page's place"},
        {"device.html", false, false, nullptr, "a link to a device: never opened"},
        {"device.html", true, false, nullptr, "a link put in a listed page's place"},
        {"zero.html", false, false, nullptr, "a link to /dev/zero: would never end"},
        {"ptmx.html", false, false, nullptr, "a link to /dev/ptmx: would make a terminal"},
        {"dir.html", false, false, nullptr, "a directory"},
        {"missing.html", false, false, nullptr, "nothing there"},
        {"missing.html", true, false, nullptr, "gone since the listing"},
    };
    for (const row& r : table) {
        if (std::string(r.name) == "device.html" && !have_device)
            continue;
        SCOPED_TRACE(std::string(r.name) + (r.listed_regular ? " listed regular: " : ": ") + r.why);
        watch.opened();
        page_file* file = open_page_file(r.name, r.listed_regular);
        std::set<std::string> opened = watch.opened();
        EXPECT_EQ(opened, r.target ? std::set<std::string>{r.target} : std::set<std::string>{});
        if (!r.opens) {
            EXPECT_EQ(file, nullptr);
            if (file)
                close_page_file(file);
            continue;
        }
        ASSERT_NE(file, nullptr);
        char buffer[8];
        EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 3u);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(read_page_file(file, buffer, sizeof buffer), 0u);
        close_page_file(file);
    }
}

} // namespace
