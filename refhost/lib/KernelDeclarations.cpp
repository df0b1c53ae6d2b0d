// The kernel's declarations of properties and records by class index, and
// the refusals that tests of failure paths ask for.
#include "Utility/TextBasics.h"
#include "refhost/lib/KernelImpl.h"

namespace refhost {
namespace {

// The declaration every AddProperty form starts from: a plain property that
// is not saved. A null name becomes "", which DeclareProperty refuses.
PropertyDecl Property(const char* name, int type, const char* description) {
    PropertyDecl decl;
    decl.name = OrEmpty(name);
    decl.type = type;
    decl.description = OrEmpty(description);
    return decl;
}

void MakeVisible(PropertyDecl& decl, const char* visibleName, bool isPublic, bool isPrivate) {
    decl.visible = true;
    decl.visibleName = OrEmpty(visibleName);
    decl.isPublic = isPublic;
    decl.isPrivate = isPrivate;
}

// The declaration both AddRecord forms start from: a record that is not saved.
RecordDecl Record(const char* name, int cols, int maxRows) {
    RecordDecl decl;
    decl.name = OrEmpty(name);
    decl.cols = cols;
    decl.maxRows = maxRows;
    return decl;
}

bool IsPropertySaveMode(int saveMode) { return saveMode == 2 || saveMode == 3; }

}  // namespace

// Refusals build up as a bit mask per name. Refusing kRefuseProperty and then kRefuseRecord for
// the same name leaves both bits set, and Impl::Refused tests only the bit of the operation being
// tried. Entries stay until ClearRefusals runs.
void Kernel::RefuseDeclaration(const std::string& name, unsigned ops) {
    impl_->refusals[name] |= ops;
}

// Emptying the map also lets Impl::Refused return at its empty() check without a lookup.
void Kernel::ClearRefusals() { impl_->refusals.clear(); }

// ---- Properties -----------------------------------------------------------------

bool Kernel::DeclareProperty(int classIndex, PropertyDecl decl) {
    // The checks run in a fixed order: class index, then name and storable type, then save mode,
    // then refusals, then name clashes. Any failure returns false before anything is stored, so a
    // refused declaration leaves the class untouched.
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || decl.name.empty() || !IsStorableType(decl.type)) return false;
    if (decl.saveMode != 0 && !IsPropertySaveMode(decl.saveMode)) return false;
    if (impl_->Refused(decl.name.c_str(), kRefuseProperty)) return false;
    // Properties and records share one set of names per class. A name already used by either kind
    // is rejected, so one name cannot be both a property and a record.
    if (cls->propertyIndex.count(decl.name) != 0 || cls->recordIndex.count(decl.name) != 0) {
        return false;
    }
    // Any save mode implies saving. A declaration with saveMode 2 and save false is stored with
    // save true, and QueryPropertyFlag later reports that.
    decl.save = decl.save || decl.saveMode != 0;
    // The key is a view into the class's interned copy, not into decl.name, because decl is moved
    // into the vector next. The slot number is read from size() before push_back, so the first
    // property gets 0 and the index stays in step with info.properties.
    cls->propertyIndex.emplace(cls->Intern(decl.name.c_str()),
                               static_cast<int>(cls->info.properties.size()));
    cls->info.properties.push_back(std::move(decl));
    return true;
}

bool Kernel::AddProperty(int classIndex, const char* name, int type, bool save,
                         const char* description) {
    // The call is logged before any check, so failed declarations still show in the call log.
    calls_.Add("AddProperty", classIndex, name, type, save, description);
    PropertyDecl decl = Property(name, type, description);
    // saveMode stays 0 on this path, so the stored save flag is exactly the argument.
    decl.save = save;
    return DeclareProperty(classIndex, std::move(decl));
}

bool Kernel::AddVisibleProperty(int classIndex, const char* name, int type,
                                const char* visibleName, bool isPublic, bool isPrivate, bool save,
                                const char* description) {
    calls_.Add("AddVisibleProperty", classIndex, name, type, visibleName, isPublic, isPrivate, save,
               description);
    PropertyDecl decl = Property(name, type, description);
    decl.save = save;
    MakeVisible(decl, visibleName, isPublic, isPrivate);
    return DeclareProperty(classIndex, std::move(decl));
}

bool Kernel::AddPropertyWithSaveMode(int classIndex, const char* name, int type, int saveMode,
                                     const char* description) {
    calls_.Add("AddPropertyWithSaveMode", classIndex, name, type, saveMode, description);
    // The mode is checked before DeclareProperty because DeclareProperty treats 0 as having no
    // mode and would accept it. This check makes 0 a failure for this form.
    if (!IsPropertySaveMode(saveMode)) return false;
    PropertyDecl decl = Property(name, type, description);
    decl.saveMode = saveMode;
    return DeclareProperty(classIndex, std::move(decl));
}

bool Kernel::AddVisiblePropertyWithSaveMode(int classIndex, const char* name, int type,
                                            const char* visibleName, bool isPublic,
                                            bool isPrivate, int saveMode,
                                            const char* description) {
    calls_.Add("AddVisiblePropertyWithSaveMode", classIndex, name, type, visibleName, isPublic,
               isPrivate, saveMode, description);
    // This check makes 0 a failure here, as in AddPropertyWithSaveMode.
    if (!IsPropertySaveMode(saveMode)) return false;
    PropertyDecl decl = Property(name, type, description);
    decl.saveMode = saveMode;
    MakeVisible(decl, visibleName, isPublic, isPrivate);
    return DeclareProperty(classIndex, std::move(decl));
}

// ---- Records --------------------------------------------------------------------

bool Kernel::DeclareRecord(int classIndex, RecordDecl decl) {
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || decl.name.empty()) return false;
    // cols must lie in 1..256 inclusive and maxRows must be at least 1; maxRows has no upper
    // bound.
    if (decl.cols < 1 || decl.cols > 256 || decl.maxRows < 1) return false;
    // Records accept only save mode 2. Mode 3, which properties accept, is refused here.
    if (decl.saveMode != 0 && decl.saveMode != 2) return false;
    if (impl_->Refused(decl.name.c_str(), kRefuseRecord)) return false;
    if (cls->recordIndex.count(decl.name) != 0 || cls->propertyIndex.count(decl.name) != 0) {
        return false;
    }
    decl.save = decl.save || decl.saveMode != 0;
    // This overwrites any column types the declaration carried. Every column starts as VTYPE_NONE
    // until SetRecordColType types it, and InsertRow fills new rows with defaults of these types.
    decl.colTypes.assign(decl.cols, VTYPE_NONE);
    cls->recordIndex.emplace(cls->Intern(decl.name.c_str()),
                             static_cast<int>(cls->info.records.size()));
    cls->info.records.push_back(std::move(decl));
    return true;
}

bool Kernel::AddRecord(int classIndex, const char* name, int cols, int maxRows, bool save) {
    calls_.Add("AddRecord", classIndex, name, cols, maxRows, save);
    RecordDecl decl = Record(name, cols, maxRows);
    decl.save = save;
    return DeclareRecord(classIndex, std::move(decl));
}

bool Kernel::AddRecordWithSaveMode(int classIndex, const char* name, int cols, int maxRows,
                                   int saveMode) {
    calls_.Add("AddRecordWithSaveMode", classIndex, name, cols, maxRows, saveMode);
    // Only mode 2 passes here, checked before DeclareRecord so that 0 fails for this form.
    if (saveMode != 2) return false;
    RecordDecl decl = Record(name, cols, maxRows);
    decl.saveMode = saveMode;
    return DeclareRecord(classIndex, std::move(decl));
}

bool Kernel::SetRecordColType(int classIndex, const char* name, int col, int type) {
    calls_.Add("SetRecordColType", classIndex, name, col, type);
    ClassData* cls = impl_->Class(classIndex);
    // name is a raw pointer used directly for the lookup, so null is caught here.
    if (cls == nullptr || name == nullptr || !IsStorableType(type)) return false;
    // A refused name fails before its existence is checked, so a refusal hides even a missing
    // record.
    if (impl_->Refused(name, kRefuseColumnType)) return false;
    auto it = cls->recordIndex.find(name);
    if (it == cls->recordIndex.end()) return false;
    RecordDecl& decl = cls->info.records[it->second];
    // col must be below the declared column count. A column can be retyped any number of times.
    // Cells already stored are not converted here; Cell resets each mismatched cell to the new
    // type's default when it next reaches it.
    if (col < 0 || col >= decl.cols) return false;
    decl.colTypes[col] = type;
    return true;
}

bool Kernel::SetRecordVisible(int classIndex, const char* name, const char* visibleName) {
    calls_.Add("SetRecordVisible", classIndex, name, visibleName);
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || name == nullptr) return false;
    if (impl_->Refused(name, kRefuseVisible)) return false;
    auto it = cls->recordIndex.find(name);
    if (it == cls->recordIndex.end()) return false;
    RecordDecl& decl = cls->info.records[it->second];
    // A null visibleName is stored as empty, and calling again overwrites the earlier visible
    // name.
    decl.visible = true;
    decl.visibleName = OrEmpty(visibleName);
    return true;
}

}  // namespace refhost
