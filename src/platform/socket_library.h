// Start and stop of the platform's socket library, once per run. Every
// platform file behind this seam (socket_library_posix.cpp, where there is
// nothing to do, and socket_library_win32.cpp) provides both functions.
#pragma once

// Starts the socket library (Winsock 1.1 on Windows). Its result is not
// needed: when it fails, every connection attempt fails later.
void socket_library_start();

void socket_library_stop();
