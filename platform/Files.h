// File paths: the module composes paths with backslashes ("Rule\LevelDefine.ini")
// and reports them as composed; every file it opens goes through here, where
// the backslashes become slashes.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// `path` with every '\' turned into '/'. A null path gives "".
std::string NativePath(const char* path);

// fopen of NativePath(path); null when it cannot be opened.
FILE* OpenFile(const char* path, const char* mode);

// Creates one directory (mode 0777 before umask); true when it exists after.
bool CreateDirectory(const char* path);

}  // namespace platform
