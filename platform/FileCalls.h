// FileCalls: the system calls through which the platform changes files.
//
// Every open, write, fsync, close and rename that Files.h makes goes through
// the one table here. The program runs on the system's calls; a test swaps
// in a table that fails a chosen call (tests/support/FileFaults.h) and so
// shows that each writer leaves a file with its old content or its new one,
// never a fragment, and reports the failure. Only the table's pointers are
// read on each call: no virtual dispatch, nothing allocated.
//
// The table is process-wide and is written by tests only: swap it while no
// other thread is using the platform's files.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace platform {

struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

// The calls of the operating system.
const FileCalls& SystemFileCalls();

// The table in use.
const FileCalls& CurrentFileCalls();

// Makes `calls` the table in use and returns the one it replaces.
FileCalls SetFileCalls(const FileCalls& calls);

}  // namespace platform
