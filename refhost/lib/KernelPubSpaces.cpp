// The kernel's public spaces and their records, found by space index or
// name; the public area data lives here.
#include <cstdint>

#include "refhost/lib/KernelImpl.h"

namespace refhost {

// ---- Public spaces --------------------------------------------------------------

PubSpace* Kernel::Impl::Space(const char16_t* name) {
    // The search is linear and compares whole names. AddPubSpace refuses duplicates, so at most
    // one space can match.
    if (name == nullptr) return nullptr;
    for (PubSpace& space : spaces) {
        if (space.name == name) return &space;
    }
    return nullptr;
}

PubRecord* Kernel::Impl::PubRecordOf(uint32_t spaceIndex, const char* record) {
    // An index past the end yields null.
    PubSpace* space = Space(spaceIndex);
    if (space == nullptr || record == nullptr) return nullptr;
    // The map's std::less<> comparator allows lookup by string_view without building a
    // std::string.
    auto it = space->records.find(std::string_view(record));
    return it == space->records.end() ? nullptr : &it->second;
}

uint32_t Kernel::GetPubSpaceIndex(const char16_t* space) {
    calls_.Add("GetPubSpaceIndex", space);
    PubSpace* found = impl_->Space(space);
    // The index is the space's position in the vector. AddPubSpace appends, so the first space
    // added gets 0, and a missing name gives kNoRow.
    return found == nullptr ? kNoRow : static_cast<uint32_t>(found - impl_->spaces.data());
}

bool Kernel::FindPubSpace(const char16_t* space) {
    calls_.Add("FindPubSpace", space);
    return impl_->Space(space) != nullptr;
}

bool Kernel::AddPubSpace(const char16_t* space, bool save) {
    calls_.Add("AddPubSpace", space, save);
    // Null names, empty names and names already in use are all rejected.
    if (space == nullptr || space[0] == 0 || impl_->Space(space) != nullptr) return false;
    PubSpace added;
    added.name = space;
    added.save = save;
    impl_->spaces.push_back(std::move(added));
    return true;
}

uint32_t Kernel::FindPubRecordRowWideStr(uint32_t spaceIndex, const char* record, int col,
                                         const char16_t* key) {
    calls_.Add("FindPubRecordRowWideStr", spaceIndex, record, col, key);
    PubRecord* table = impl_->PubRecordOf(spaceIndex, record);
    // The column must exist and be typed VTYPE_WIDESTR; a column of any other type fails the
    // search.
    if (table == nullptr || key == nullptr || col < 0 ||
        static_cast<size_t>(col) >= table->colTypes.size() ||
        table->colTypes[col] != VTYPE_WIDESTR) {
        return kNoRow;
    }
    // The scan is linear and returns the first matching row. Cell may reset mismatched cells as it
    // goes.
    for (size_t row = 0; row < table->rows.size(); ++row) {
        const Value* cell = Cell(table->rows, table->colTypes, static_cast<int>(row), col);
        if (cell != nullptr && cell->w == key) return static_cast<uint32_t>(row);
    }
    return kNoRow;
}

int32_t Kernel::QueryPubRecordInt(uint32_t spaceIndex, const char* record, uint32_t row,
                                  int col) {
    calls_.Add("QueryPubRecordInt", spaceIndex, record, row, col);
    PubRecord* table = impl_->PubRecordOf(spaceIndex, record);
    // A row above INT32_MAX would turn negative in the int cast, so it is rejected first; other
    // out-of-range rows fail inside Cell.
    if (table == nullptr || row > static_cast<uint32_t>(INT32_MAX)) return 0;
    const Value* cell = Cell(table->rows, table->colTypes, static_cast<int>(row), col);
    return cell != nullptr && cell->type == VTYPE_INT ? cell->AsInt() : 0;
}

bool Kernel::AddPubRecord(const char16_t* space, const char* record,
                          const std::vector<int>& colTypes, int maxRows) {
    // This call is not logged. It needs a non-empty name, at least one column, storable column
    // types and maxRows of at least 1.
    if (record == nullptr || *record == 0 || colTypes.empty() || maxRows < 1) return false;
    for (int type : colTypes) {
        if (!IsStorableType(type)) return false;
    }
    // A missing space is created unsaved. AddPubSpace rejects null or empty names, so such a space
    // name fails here.
    if (impl_->Space(space) == nullptr && !AddPubSpace(space, false)) return false;
    PubSpace* found = impl_->Space(space);
    if (found->records.count(record) != 0) return false;
    PubRecord table;
    table.colTypes = colTypes;
    table.maxRows = maxRows;
    found->records.emplace(record, std::move(table));
    return true;
}

int Kernel::AddPubRecordRow(const char16_t* space, const char* record,
                            const std::vector<Value>& cells) {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return -1;
    auto it = found->records.find(record);
    if (it == found->records.end()) return -1;
    PubRecord& table = it->second;
    // Fewer cells than columns is allowed. The given cells must match the leading column types
    // exactly, and the rest keep their defaults: with 3 columns and one int cell, the row holds
    // that int and two defaults.
    if (cells.size() > table.colTypes.size()) return -1;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].type != table.colTypes[k]) return -1;
    }
    // The row is always appended, and -1 comes back once the table holds maxRows rows.
    const int row = InsertRow(table.rows, table.colTypes, table.maxRows, -1);
    if (row < 0) return -1;
    for (size_t k = 0; k < cells.size(); ++k) table.rows[row][k] = cells[k];
    return row;
}

Value Kernel::GetPubRecordCell(const char16_t* space, const char* record, int row,
                               int col) const {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return Value();
    auto it = found->records.find(record);
    if (it == found->records.end()) return Value();
    const Value* cell = Cell(it->second.rows, it->second.colTypes, row, col);
    // Returns a copy. Reaching the cell through Cell may first reset it to its column's type.
    return cell == nullptr ? Value() : *cell;
}

int Kernel::GetPubRecordRows(const char16_t* space, const char* record) const {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return 0;
    auto it = found->records.find(record);
    return it == found->records.end() ? 0 : static_cast<int>(it->second.rows.size());
}

}  // namespace refhost
