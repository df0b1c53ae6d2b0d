#include "Utility/XmlFile.h"

#include <sys/stat.h>

#include "platform/Files.h"

namespace {
// Only a regular file has a size TinyXML can trust: a directory opens on this
// system and reports an absurd length.
bool IsRegularFile(FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

bool LoadXmlDocument(TiXmlDocument& document, const char* path) {
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) return false;
    const bool loaded = IsRegularFile(file) && document.LoadFile(file);
    std::fclose(file);
    return loaded;
}
