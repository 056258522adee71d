// The report channels' platform seam on POSIX.
#include "platform/channel_files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void open_closed_standard_streams() {
    // A closed descriptor 0, 1 or 2 is the lowest free one, so the next file
    // opened takes it: the first report file would become standard output
    // and get every console line. Held by the null device instead, in
    // order, so that each open takes the descriptor just found closed.
    // Where there is none (a bare chroot), the root directory holds the
    // place: a write to it fails, and a failed write is dropped.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) < 0)
            open("/", O_RDONLY | O_DIRECTORY);
}

// Standard output has no text mode here: bytes go out as written.
void use_binary_standard_output() {}

bool standard_output_identity(file_identity& id) {
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.index = static_cast<unsigned long long>(st.st_ino);
    return true;
}
