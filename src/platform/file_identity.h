// Which file or directory a path names, whatever name or link it was reached
// by: device and inode on POSIX, volume serial number and file index on
// Windows. It lets the walker tell a directory it is already inside, and the
// scanner a page that is one of the run's own outputs. The directory
// services, page files and channel files each tell the identity of what they
// open or name.
#pragma once

struct file_identity {
    unsigned long long device = 0;
    unsigned long long index = 0;
};

inline bool operator==(const file_identity& a, const file_identity& b) {
    return a.device == b.device && a.index == b.index;
}
