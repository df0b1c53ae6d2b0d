// The XML loader on files cut inside a UTF-8 character, run under valgrind
// memcheck (fuzz/valgrind.cmake). Once TinyXML reads a document as UTF-8 it
// steps over a character's whole sequence, so a lead byte at the end of the
// text takes it past the terminator. The system TinyXML is not built with
// the sanitizers, so only memcheck sees such a read. Each file must load or
// be refused as malformed, touching no byte beyond the text; exit status 0
// when every file gave the status expected.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Utility/XmlFile.h"

namespace {

struct CutFile {
    const char* name;
    std::string content;
    XmlLoadStatus expected;
};

const std::string kBom = "\xEF\xBB\xBF";
const std::string kDeclaration = "<?xml version=\"1.0\"?>\n";

const CutFile kFiles[] = {
    {"value cut after a lead byte", kBom + "<Object name=\"\xE4", XmlLoadStatus::kMalformed},
    {"value cut inside a 3-byte character", kBom + "<Object name=\"\xE4\xB8", XmlLoadStatus::kMalformed},
    {"value cut inside a 4-byte character", kDeclaration + "<Object name=\"\xF0\x9F\x98",
     XmlLoadStatus::kMalformed},
    {"text cut inside a character", kBom + "<Object>\xE4\xB8", XmlLoadStatus::kMalformed},
    {"name cut inside a character", kDeclaration + "<\xE4\xB8", XmlLoadStatus::kMalformed},
    {"after a whole element", kBom + "<Object/>\xE4", XmlLoadStatus::kLoaded},
    // TinyXML takes an unclosed comment or declaration as it stands.
    {"comment cut inside a character", kBom + "<Object/><!-- \xF0\x9F", XmlLoadStatus::kLoaded},
    {"declaration cut inside a character", "<?xml version=\"1.0\" encoding=\"\xC3",
     XmlLoadStatus::kLoaded},
};

bool Write(const std::string& path, const std::string& content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main() {
    char folder[] = "/tmp/xml_cut_XXXXXX";
    if (mkdtemp(folder) == nullptr) return 2;
    const std::string path = std::string(folder) + "/cut.xml";
    int wrong = 0;
    for (const CutFile& file : kFiles) {
        if (!Write(path, file.content)) return 2;
        TiXmlDocument document;
        const XmlLoadStatus status = LoadXmlDocumentStatus(document, path.c_str());
        if (status != file.expected) {
            std::fprintf(stderr, "%s: status %d, expected %d\n", file.name, static_cast<int>(status),
                         static_cast<int>(file.expected));
            ++wrong;
        }
    }
    std::remove(path.c_str());
    rmdir(folder);
    return wrong == 0 ? 0 : 1;
}
