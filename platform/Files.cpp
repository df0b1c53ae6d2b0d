#include "platform/Files.h"

#include "platform/FileCalls.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsRegular(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The open(2) flags of an fopen mode; -1 for a mode fopen would refuse.
int ModeFlags(const char* mode) {
    if (mode == nullptr) return -1;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r': return update ? O_RDWR : O_RDONLY;
        case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return -1;
    }
}

// A name in the folder of `target` that no other writer of this process or
// another uses at the same time. It is short whatever the target's name is,
// so a target whose name is at the file system's limit can be replaced too.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Creates a fresh temporary file beside `target`; -1 when it cannot.
int CreateTemporary(const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = TemporaryName(target);
        const int fd = CurrentFileCalls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The file a symbolic link names, so that replacing it updates that file
// instead of putting a plain file where the link was; other paths unchanged.
std::string LinkedFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string file(resolved);
    std::free(resolved);
    return file;
}

char NativeChar(char c) { return c == '\\' ? '/' : c; }

}  // namespace

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native) c = NativeChar(c);
    return native;
}

int OpenRegularFile(const char* path, int flags) {
    const int fd = CurrentFileCalls().open(NativePath(path).c_str(),
                                           flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (!IsRegular(fd) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        CloseFile(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string_view NativePathView(const char* path, char* buffer, size_t size, std::string& spill) {
    if (path == nullptr) return {};
    size_t length = 0;
    for (; path[length] != 0; ++length) {
        if (length == size) {
            spill = NativePath(path);
            return spill;
        }
        buffer[length] = NativeChar(path[length]);
    }
    return std::string_view(buffer, length);
}

FILE* OpenFile(const char* path, const char* mode) {
    const int flags = ModeFlags(mode);
    if (flags < 0) return nullptr;
    const int fd = OpenRegularFile(path, flags);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) CloseFile(fd);
    return file;
}

size_t WriteUntilFailure(int fd, const void* bytes, size_t size) {
    const char* data = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = CurrentFileCalls().write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool WriteAll(int fd, const void* bytes, size_t size) { return WriteUntilFailure(fd, bytes, size) == size; }

bool RemoveTail(int fd, size_t size) {
    const int64_t now = FileSize(fd);
    if (now < 0 || static_cast<uint64_t>(now) < size) return false;
    return ::ftruncate(fd, static_cast<off_t>(static_cast<uint64_t>(now) - size)) == 0;
}

bool CloseFile(int fd) { return CurrentFileCalls().close(fd) == 0; }

int64_t FileSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool ReplaceFile(const char* path, std::string_view bytes) {
    const std::string target = LinkedFile(NativePath(path));
    // Only a regular file is replaced, and it keeps its permissions.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists ? !S_ISREG(existing.st_mode) : errno != ENOENT) return false;
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return false;
    bool done = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
                WriteAll(fd, bytes.data(), bytes.size()) && CurrentFileCalls().fsync(fd) == 0;
    done = CloseFile(fd) && done;
    done = done && CurrentFileCalls().rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) {
        const int failure = errno;  // the caller's message names it, not unlink's
        ::unlink(temporary.c_str());
        errno = failure;
    }
    return done;
}

bool CreateWholeFile(const char* path, std::string_view bytes) {
    const std::string target = NativePath(path);
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return false;
    bool done = WriteAll(fd, bytes.data(), bytes.size()) && CurrentFileCalls().fsync(fd) == 0;
    done = CloseFile(fd) && done;
    // A link, unlike a rename, fails when the name exists.
    done = done && ::link(temporary.c_str(), target.c_str()) == 0;
    const int failure = errno;  // the caller's message names it, not unlink's
    ::unlink(temporary.c_str());
    errno = failure;
    return done;
}

bool CreateDirectory(const char* path) {
    const std::string native = NativePath(path);
    return mkdir(native.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string WithTrailingSlash(const std::string& directory) {
    return directory.empty() || directory.back() == '/' ? directory : directory + '/';
}

bool ReadWholeFile(const char* path, std::string& bytes) {
    bytes.clear();
    FILE* stream = OpenFile(path, "rb");
    if (stream == nullptr) return false;
    const int64_t size = FileSize(fileno(stream));
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    return !failed;
}

bool IsReadableFile(const char* path) {
    FILE* stream = OpenFile(path, "rb");
    if (stream == nullptr) return false;
    std::fclose(stream);
    return true;
}

}  // namespace platform
