#include "platform/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {

// open(2) takes its mode through "...": a plain function gives the table a
// pointer of one type.
int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileCalls kSystem{&SystemOpen, &::write, &::fsync, &::close, &::rename};

FileCalls g_calls = kSystem;  // written only by SetFileCalls, for tests

}  // namespace

const FileCalls& SystemFileCalls() { return kSystem; }

const FileCalls& CurrentFileCalls() { return g_calls; }

FileCalls SetFileCalls(const FileCalls& calls) {
    const FileCalls old = g_calls;
    g_calls = calls;
    return old;
}

}  // namespace platform
