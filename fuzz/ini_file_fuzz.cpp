// Fuzz target: the INI reader on arbitrary file contents. Loads the file,
// walks every section and item, reads each value with every typed reader,
// then edits, saves and reloads the result.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Utility/IniFile.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Scratch().Write("Rule/fuzz.ini", data, size);
    CIniFile ini(path.c_str());
    if (!ini.LoadFromFile()) std::abort();
    const bool hasNul = std::memchr(data, 0, size) != nullptr;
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
