// The reference kernel's inner state, shared by its source files only: one
// unit per store (KernelProperties, KernelData, KernelRecords,
// KernelPubSpaces), the declarations (KernelDeclarations), scripts
// (KernelScripts), and classes, objects and messages (Kernel.cpp).
//
// Classes own their declarations and the hash maps from property and record
// names to their slot indices; names are kept in a deque so the string_view
// keys stay valid as declarations are added. Objects live in a hash map by
// id and hold one slot per declared property and one table per declared
// record, grown on first use when the class gained declarations after the
// object was made.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/IKernel.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/Value.h"

class IModule;

namespace refhost {

using NameIndex = std::unordered_map<std::string_view, int>;

struct ClassData {
    ClassInfo info;
    std::deque<std::string> names;  // storage behind the string_view keys
    NameIndex propertyIndex;
    NameIndex recordIndex;

    std::string_view Intern(const char* name) {
        names.emplace_back(name);
        return names.back();
    }
};

struct PropertySlot {
    Value value;
    uint32_t watch = 0;
};

using Rows = std::vector<std::vector<Value>>;

struct ObjectData {
    ObjectId id;
    ClassData* cls = nullptr;
    ObjectId parent;
    std::vector<PropertySlot> properties;  // by the class's property index
    std::vector<Rows> records;             // by the class's record index
    std::vector<std::pair<std::string, Value>> data;  // few items: a short list

    PropertySlot* Slot(int index);
    Rows& Record(int index);
    Value* FindData(const char* name);
};

struct PubRecord {
    std::vector<int> colTypes;
    int maxRows = 0;
    Rows rows;
};

struct PubSpace {
    std::u16string name;
    bool save = false;
    std::map<std::string, PubRecord, std::less<>> records;  // found by text view
};

struct ClassCallbackEntry {
    int priority = 0;
    uint64_t sequence = 0;
    ClassCallback callback = nullptr;
};

struct Kernel::Impl {
    std::unordered_map<std::string, IModule*> modules;
    std::vector<std::unique_ptr<ClassData>> classes;  // index - 1
    std::unordered_map<std::string, int> classByName;
    // class name -> event -> callbacks in calling order
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<ClassCallbackEntry>>>
        callbacks;
    uint64_t callbackSequence = 0;
    std::unordered_map<uint64_t, std::unique_ptr<ObjectData>> objects;
    uint32_t nextSerial = 1;
    std::unordered_map<std::string, std::string> configs;
    std::unordered_map<std::string, unsigned> refusals;
    std::vector<PubSpace> spaces;

    static uint64_t Key(const ObjectId& id) {
        return (static_cast<uint64_t>(id.first) << 32) | id.second;
    }
    ObjectData* Find(const ObjectId& id) {
        auto it = objects.find(Key(id));
        return it == objects.end() ? nullptr : it->second.get();
    }
    const ObjectData* Find(const ObjectId& id) const {
        auto it = objects.find(Key(id));
        return it == objects.end() ? nullptr : it->second.get();
    }
    ClassData* Class(int classIndex) {
        if (classIndex < 1 || static_cast<size_t>(classIndex) > classes.size()) return nullptr;
        return classes[classIndex - 1].get();
    }
    bool Refused(const char* name, unsigned op) const {
        if (refusals.empty()) return false;
        auto it = refusals.find(name);
        return it != refusals.end() && (it->second & op) != 0;
    }
    PubSpace* Space(uint32_t index) { return index < spaces.size() ? &spaces[index] : nullptr; }
    PubSpace* Space(const char16_t* name);
    PubRecord* PubRecordOf(uint32_t spaceIndex, const char* record);
};

// A found property: its object, slot and declaration.
struct PropertyRef {
    ObjectData* object = nullptr;
    PropertySlot* slot = nullptr;
    const PropertyDecl* decl = nullptr;
    explicit operator bool() const { return slot != nullptr; }
};
PropertyRef FindPropertyRef(Kernel::Impl& impl, const ObjectId& obj, const char* name);

// A found object record: its rows and column types.
struct RecordRef {
    Rows* rows = nullptr;
    const RecordDecl* decl = nullptr;
    explicit operator bool() const { return rows != nullptr; }
};
RecordRef FindRecordRef(Kernel::Impl& impl, const ObjectId& obj, const char* record);

// The cell (row, col) of a table whose columns have `colTypes`, reset to
// its column's type when the column was retyped; null when out of range.
Value* Cell(Rows& rows, const std::vector<int>& colTypes, int row, int col);
// Appends (row -1) or inserts a row of defaults; the new index or -1.
int InsertRow(Rows& rows, const std::vector<int>& colTypes, int maxRows, int row);

// What a typed wide-text read answers for a missing or mistyped value.
inline constexpr char16_t kEmptyWide[] = u"";

}  // namespace refhost
