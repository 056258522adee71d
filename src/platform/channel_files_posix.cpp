// The report channels' platform seam on POSIX.
#include "platform/channel_files.h"

#include <sys/stat.h>
#include <unistd.h>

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
