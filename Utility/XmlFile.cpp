#include "Utility/XmlFile.h"

#include "platform/Files.h"

bool LoadXmlDocument(TiXmlDocument& document, const char* path) {
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) return false;
    const bool loaded = document.LoadFile(file);
    std::fclose(file);
    return loaded;
}
