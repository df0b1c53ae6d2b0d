// File paths and file access: the module composes paths with backslashes
// ("Rule\LevelDefine.ini") and reports them as composed; every file it opens
// goes through here, where the backslashes become slashes.
//
// Only regular files are ever opened. A folder, a FIFO, a device or a socket
// named by a designer's path is refused at once, never waited on: opening
// does not block (a FIFO without a writer would hold the caller in open), and
// the kind of file is checked on the opened descriptor, so nothing can swap
// the file between the check and the use.
//
// The calls that open, write, flush, close and rename go through FileCalls.h,
// where tests make them fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// `path` with every '\' turned into '/'. A null path gives "".
std::string NativePath(const char* path);

// open(2) of NativePath(path) with `flags` (O_CLOEXEC is always added, and
// 0666 before umask for a file it creates); -1 when it cannot be opened or
// is not a regular file. The descriptor it returns is blocking as usual.
int OpenRegularFile(const char* path, int flags);

// NativePath written into `buffer` when it fits (no heap for paths of a
// usual length), else into `spill`. The view stays valid while `buffer` and
// `spill` live unchanged. A null path gives "".
std::string_view NativePathView(const char* path, char* buffer, size_t size, std::string& spill);

// The same as a stdio stream; `mode` is one of fopen's: "r", "w", "a", each
// with "+" and "b" as fopen takes them. Null when it cannot be opened.
FILE* OpenFile(const char* path, const char* mode);

// Writes all `size` bytes, going on after short writes and interruptions;
// false on the first failure.
bool WriteAll(int fd, const void* bytes, size_t size);

// The same, answering how many bytes went out before the first failure
// (`size` when all did).
size_t WriteUntilFailure(int fd, const void* bytes, size_t size);

// Cuts the last `size` bytes off an open file: the part of an append that
// did not complete. False when the file is shorter or cannot be cut.
bool RemoveTail(int fd, size_t size);

// close(2); false when the close reported an error (data may be lost).
bool CloseFile(int fd);

// The size in bytes of an open file; -1 when it cannot be read.
int64_t FileSize(int fd);

// Makes `path` hold exactly `bytes`, or leaves it as it was: the bytes go to
// a temporary file in the same folder (a short name, whatever the length of
// the target's), which replaces the file only once every write, the flush to
// disk and the close have succeeded. A file it replaces keeps its permission
// bits. False when anything failed, with errno telling what; no temporary
// file is left.
bool ReplaceFile(const char* path, std::string_view bytes);

// Creates `path` holding exactly `bytes` when nothing has that name, the
// same way (written beside it, then put in place whole). False when a file
// of that name exists (errno EEXIST) or anything failed; nothing is left.
bool CreateWholeFile(const char* path, std::string_view bytes);

// Creates one directory (mode 0777 before umask); true when it exists after.
bool CreateDirectory(const char* path);

// `directory` with one trailing '/' added when it has none ("" stays "").
std::string WithTrailingSlash(const std::string& directory);

// The whole content of the regular file `path` in `bytes`; false when it
// cannot be opened (missing, not a regular file) or a read fails.
bool ReadWholeFile(const char* path, std::string& bytes);

// Whether `path` is a regular file that can be opened for reading.
bool IsReadableFile(const char* path);

}  // namespace platform
