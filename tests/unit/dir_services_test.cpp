#include "platform/dir_services.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(NetworkOrDevicePath, IsAPathThatBeginsWithTwoSeparators) {
    struct path_case {
        const char* path;
        bool expected;
    };
    const path_case cases[] = {
        // A share on a host, and the protocol-relative links that look like one.
        {"//host/share/x.html", true},
        {"//fonts.example.com/css", true},
        {"//host", true},
        {"//", true},
        {"///x", true},
        // Device and long-path forms, with either separator.
        {"//?/C:/x", true},
        {"//./COM1", true},
        {"\\\\?\\C:\\x", true},
        {"\\\\host\\share", true},
        {"/\\host\\x", true},
        {"\\/host/x", true},
        // Paths on this machine.
        {"/x", false},
        {"/", false},
        {"\\x", false},
        {"./x", false},
        {"x//y", false},
        {"x", false},
        {"C:/x", false},
        {"C://x", false},
        {"a/b/", false},
        {"", false},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_network_or_device_path(c.path), c.expected);
    }
}

} // namespace
