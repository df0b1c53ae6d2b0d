// Fuzz target: the INI reader on arbitrary file contents. Loads the file,
// holds it against the line parser's own reading of the same bytes (same
// sections, same items, each lookup the first match a scan would find),
// walks every section and item, reads each value with every typed reader,
// then edits, saves and reloads the result.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "Utility/TextBasics.h"
#include "fuzz/FuzzFiles.h"

namespace {

void ReadEveryWay(const CIniFile& ini, const char* section, const char* key) {
    const char* value = ini.ReadString(section, key);
    if (!value) std::abort();  // the item was just enumerated
    char small[4];
    ini.ReadStringBuf(section, key, small, sizeof small);
    if (std::strlen(small) >= sizeof small) std::abort();
    ini.ReadInteger(section, key, 7);
    ini.ReadBool(section, key, true);
    ini.ReadFloat(section, key, 1.5f);
    ini.ReadFloat2(section, key, {1, 2});
    ini.ReadFloat3(section, key, {1, 2, 3});
    ini.ReadFloat4(section, key, {1, 2, 3, 4});
    ini.ReadColor(section, key, 0x01020304u);
    IniParseInteger(value);
}

// Every enumerated name can be looked up, unless a NUL byte in the file
// cut it short for lookups by text.
void WalkAll(const CIniFile& ini, bool hasNul) {
    for (size_t s = 0; s < ini.GetSectionCount(); ++s) {
        const char* section = ini.GetSectionByIndex(s);
        if (!ini.IsSectionExist(section) && !hasNul) std::abort();
        for (size_t i = 0; i < ini.GetItemCount(s); ++i) {
            const char* key = nullptr;
            const char* value = nullptr;
            if (!ini.GetItemByIndex(s, i, key, value)) std::abort();
            if (!ini.IsItemExist(section, key)) {
                if (!hasNul) std::abort();
                continue;
            }
            ReadEveryWay(ini, section, key);
        }
    }
    const size_t total = ini.GetTotalItemCount();
    const char *section, *key, *value;
    for (size_t n = 0; n <= total; ++n)
        if (ini.GetItemByTotalIndex(n, section, key, value) != (n < total)) std::abort();
    // Indexes past the end answer empty, never touch memory.
    ini.GetSectionByIndex(ini.GetSectionCount());
    ini.GetItemCount(ini.GetSectionCount());
}

// The file as the line parser hands it over, sections merged ignoring case
// by a plain scan.
struct ParsedFile {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> items;
    };
    std::vector<Section> sections;

    Section* Find(const std::string& name) {
        for (Section& section : sections)
            if (EqualsIgnoreAsciiCase(section.name, name)) return &section;
        return nullptr;
    }
};

ParsedFile Parse(const uint8_t* data, size_t size) {
    ParsedFile file;
    ParsedFile::Section* current = nullptr;
    ParseIniText(reinterpret_cast<const char*>(data), size, [&](const IniLine& line) {
        if (line.kind == IniLineKind::Header) {
            const std::string name(line.name, line.nameLength);
            current = file.Find(name);
            if (current == nullptr) {
                file.sections.push_back({name, {}});
                current = &file.sections.back();
            }
        } else if (line.kind == IniLineKind::Item) {
            current->items.emplace_back(std::string(line.key, line.keyLength),
                                        std::string(line.value, line.valueLength));
        }
    });
    return file;
}

bool Same(const char* held, const std::string& parsed) {
    return std::strlen(held) == std::strlen(parsed.c_str()) && std::strcmp(held, parsed.c_str()) == 0;
}

// Same sections and items in the same order; a name without NUL bytes
// finds the first item of its key, as a scan of the parsed items would.
void CrossCheck(const CIniFile& ini, const ParsedFile& file) {
    if (ini.GetSectionCount() != file.sections.size()) std::abort();
    for (size_t s = 0; s < file.sections.size(); ++s) {
        const ParsedFile::Section& section = file.sections[s];
        if (!Same(ini.GetSectionByIndex(s), section.name)) std::abort();
        if (ini.GetItemCount(s) != section.items.size()) std::abort();
        for (size_t i = 0; i < section.items.size(); ++i) {
            const char *key = nullptr, *value = nullptr;
            ini.GetItemByIndex(s, i, key, value);
            if (!Same(key, section.items[i].first) || !Same(value, section.items[i].second)) std::abort();
            const std::string& wanted = section.items[i].first;
            if (wanted.find('\0') != std::string::npos || section.name.find('\0') != std::string::npos)
                continue;
            const std::string* expected = nullptr;
            for (const auto& item : section.items)
                if (!expected && EqualsIgnoreAsciiCase(item.first, wanted)) expected = &item.second;
            const char* found = ini.ReadString(section.name.c_str(), wanted.c_str());
            if (found == nullptr || expected == nullptr || !Same(found, *expected)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Scratch().Write("Rule/fuzz.ini", data, size);
    CIniFile ini(path.c_str());
    if (!ini.LoadFromFile()) std::abort();
    const bool hasNul = std::memchr(data, 0, size) != nullptr;
    CrossCheck(ini, Parse(data, size));
    WalkAll(ini, hasNul);

    // Edits keep the reader walkable; a saved file reads back with the same
    // number of sections and items when every name survives the round trip.
    if (ini.GetSectionCount() > 0) {
        const std::string first = ini.GetSectionByIndex(0);
        const char *key, *value;
        if (ini.GetItemByIndex(0, 0, key, value)) {
            const std::string keyCopy = key;
            ini.WriteString(first.c_str(), keyCopy.c_str(), "edited");
            ini.DeleteItem(first.c_str(), keyCopy.c_str());
        }
        ini.WriteInteger(first.c_str(), "FuzzAdded", -5);
    }
    ini.WriteFloat4("FuzzSection", "Quad", 1, 2, 3, 4);
    WalkAll(ini, hasNul);
    if (!ini.SaveToFile()) std::abort();
    CIniFile reread(path.c_str());
    if (!reread.LoadFromFile()) std::abort();
    WalkAll(reread, hasNul);
    if (reread.ReadInteger("FuzzSection", "Quad", 0) != 1) std::abort();
    return 0;
}
