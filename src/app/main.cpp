// hrefcheck: checks every link of the site below the current directory.
#include "platform/channel_files.h"
#include "platform/socket_library.h"
#include "report/report.h"
#include "walk/walk.h"

int main() {
    open_closed_standard_streams();
    socket_library_start();
    open_report_files();
    walk_directory();
    close_report_files();
    socket_library_stop();
    return 0;
}
