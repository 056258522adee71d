// The part of the directory services that is the same on every platform.
#include "platform/dir_services.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

} // namespace

bool is_network_or_device_path(const char* path) {
    return is_separator(path[0]) && is_separator(path[1]);
}
