// POSIX page files: opened without blocking and only when they are regular
// files, read with plain read calls.
#include "platform/page_file.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct page_file {
    int fd;
    std::size_t size;       // when opened
    file_identity identity; // of the file opened
};

namespace {

// The descriptor of name, opened without blocking when it is a regular file
// after following links; -1 otherwise. Opening a device acts on it (a
// pseudo-terminal is allocated, a tape rewinds), so its type is asked
// first: stat, then open.
int open_regular_file(const char* name, int flags) {
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return open(name, flags);
}

} // namespace

page_file* open_page_file(const char* name, bool listed_regular) {
    // O_NONBLOCK keeps the open of a FIFO put in the page's place from
    // waiting for a writer; the type test after the open turns away
    // everything that is not a regular file.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    if (listed_regular) {
        // The listing's word saves the stat. A link put in the page's place
        // since would be followed, so none is: O_NOFOLLOW fails on it
        // (ELOOP; EMLINK on FreeBSD), and it is asked about like any link.
        fd = open(name, flags | O_NOFOLLOW);
        if (fd < 0 && errno != ELOOP && errno != EMLINK)
            return nullptr;
    }
    if (fd < 0)
        fd = open_regular_file(name, flags);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    file_identity identity;
    identity.device = static_cast<unsigned long long>(st.st_dev);
    identity.index = static_cast<unsigned long long>(st.st_ino);
    return new page_file{fd, static_cast<std::size_t>(st.st_size), identity};
}

std::size_t read_page_file(page_file* file, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = read(file->fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return 0;
    }
}

std::size_t page_file_size(page_file* file) { return file->size; }

bool page_file_identity(page_file* file, file_identity& id) {
    id = file->identity;
    return true;
}

void close_page_file(page_file* file) {
    close(file->fd);
    delete file;
}

void reserve_line(std::string& line, std::size_t capacity) {
    line.reserve(capacity);
#ifdef MADV_HUGEPAGE
    // Filling fresh memory faults it in one 4 KiB page at a time; with
    // 2 MiB pages a long line takes 512 times fewer faults. Only the whole
    // 2 MiB pages inside the room are marked.
    const std::uintptr_t huge_page = std::uintptr_t(1) << 21;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(line.data());
    std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    std::uintptr_t end = (start + line.capacity()) & ~(huge_page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}
