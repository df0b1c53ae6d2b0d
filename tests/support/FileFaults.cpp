#include "tests/support/FileFaults.h"

#include <cerrno>

#include "platform/FileCalls.h"

namespace testsupport {

namespace {

size_t g_calls = 0;
size_t g_failAt = 0;
bool g_shortWriteGiven = false;

// Counts the call; true when it must fail.
bool Fails(int error) {
    // Every wrapped call counts, failing or not, so Calls() stays comparable between runs.
    ++g_calls;
    // Once the count reaches g_failAt, this and every later call fail. With failAt 3, calls 1 and
    // 2 pass and calls 3, 4 and so on fail.
    if (g_failAt == 0 || g_calls < g_failAt) return false;
    errno = error;
    return true;
}

const platform::FileCalls& System() { return platform::SystemFileCalls(); }

int Open(const char* path, int flags, mode_t mode) {
    return Fails(ENOSPC) ? -1 : System().open(path, flags, mode);
}

ssize_t Write(int fd, const void* bytes, size_t size) {
    if (!Fails(ENOSPC)) return System().write(fd, bytes, size);
    // Only one short write per object; a single byte cannot be halved, so it fails outright.
    if (g_shortWriteGiven || size < 2) return -1;
    g_shortWriteGiven = true;
    return System().write(fd, bytes, size / 2);
}

int Fsync(int fd) { return Fails(EIO) ? -1 : System().fsync(fd); }

int Close(int fd) {
    // The descriptor is still released so that a failed close leaks nothing; errno is set again
    // after the real close.
    if (!Fails(EIO)) return System().close(fd);
    System().close(fd);
    errno = EIO;
    return -1;
}

int Rename(const char* from, const char* to) { return Fails(EIO) ? -1 : System().rename(from, to); }

}  // namespace

FileFaults::FileFaults(size_t failAt) {
    g_calls = 0;
    g_failAt = failAt;
    g_shortWriteGiven = false;
    platform::SetFileCalls(platform::FileCalls{&Open, &Write, &Fsync, &Close, &Rename});
}

FileFaults::~FileFaults() {
    platform::SetFileCalls(platform::SystemFileCalls());
    g_failAt = 0;
}

size_t FileFaults::Calls() const { return g_calls; }

// Stays true once reached, since the count only grows while failAt is fixed.
bool FileFaults::Failed() const { return g_failAt != 0 && g_calls >= g_failAt; }

}  // namespace testsupport
