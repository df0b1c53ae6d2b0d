/*
 * Reads an XML class schema from the kernel's resource directory and declares it to the kernel.
 * Each Property under Object/BaseProperties goes through AddClassProperty, and each Record under
 * Object/RecordProperties goes through AddClassRecord, followed by its column types and, when
 * asked, its visibility. StrToBool and StrToType turn the attributes into flags and type codes.
 * Every refusal is reported through ReportFailure, and the walk goes on with the next element.
 */
#include "Utility/KernelWrapper.h"

#include <tinyxml.h>

#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "Utility/XmlFile.h"
#include "host/IKernel.h"

namespace {

// ---- Failure reports -------------------------------------------------------
// The message lines start with "OnCreateClassFromXml" + "failed" in GBK; the
// byte escapes are split so that no following character extends them.
constexpr const char* kFailed = "OnCreateClassFromXml\xca\xa7\xb0\xdc" ": ";
// "adding the table failed"
constexpr const char* kAddTableFailed = "\xcc\xed\xbc\xd3\xb1\xed\xca\xa7\xb0\xdc" ":[";
// "setting the table's column type failed"
constexpr const char* kColTypeFailed =
    "\xc9\xe8\xd6\xc3\xb1\xed\xb5\xc4\xc1\xd0\xc0\xe0\xd0\xcd\xca\xa7\xb0\xdc" ":[";
// "setting the table's visibility failed"
constexpr const char* kVisibleFailed =
    "\xc9\xe8\xd6\xc3\xb1\xed\xb5\xc4\xbf\xc9\xbc\xfb\xca\xa7\xb0\xdc" ":[";

// Line numbers of the location lines, fixed for the game's log readers.
constexpr int kPropertyFailureLine = 185;
constexpr int kRecordFailureLine = 201;
constexpr int kColumnFailureLine = 212;
constexpr int kVisibleFailureLine = 220;

// Each failure becomes four kernel calls: the message and location to Trace, then the same pair to
// Echo, so both outputs show the lines in the same order.
void ReportFailure(IKernel* kernel, const std::string& message, int line) {
    const std::string location = "..\\Utility\\KernelWrapper (" + IntToString(line) + ")";
    KernelTrace(kernel, message);
    KernelTrace(kernel, location);
    KernelEcho(kernel, message);
    KernelEcho(kernel, location);
}

// Called with a null name when a Property has no Id. The schema text is the caller's schemaPath,
// not the full path that includes the resource directory.
void ReportProperty(IKernel* kernel, const char* schema, const char* name) {
    ReportFailure(kernel, kFailed + std::string("xml=") + OrEmpty(schema) + ", id=" + OrEmpty(name),
                  kPropertyFailureLine);
}

void ReportRecord(IKernel* kernel, const char* schema, const char* name) {
    ReportFailure(kernel, kFailed + std::string(kAddTableFailed) + OrEmpty(name) + "] " + OrEmpty(schema),
                  kRecordFailureLine);
}

void ReportColumn(IKernel* kernel, const char* schema, const char* name, int column) {
    ReportFailure(kernel,
                  kFailed + std::string(kColTypeFailed) + OrEmpty(name) + "] [" +
                      IntToString(column) + "] " + OrEmpty(schema),
                  kColumnFailureLine);
}

void ReportVisible(IKernel* kernel, const char* schema, const char* name) {
    ReportFailure(kernel, kFailed + std::string(kVisibleFailed) + OrEmpty(name) + "] " + OrEmpty(schema),
                  kVisibleFailureLine);
}

// ---- The schema walk ---------------------------------------------------------

void DeclareProperty(IKernel* kernel, int classIndex, const char* schema,
                     const TiXmlElement& element) {
    // Every attribute is read before the name is checked. A missing flag reads as false in
    // StrToBool, and a missing Type gives StrToType's none code.
    const char* description = element.Attribute("Description");
    const bool isPrivate = StrToBool(element.Attribute("Private"));
    const bool isPublic = StrToBool(element.Attribute("Public"));
    const bool xml = StrToBool(element.Attribute("Xml"));
    const bool col = StrToBool(element.Attribute("Col"));
    const bool save = StrToBool(element.Attribute("Save"));
    const int type = StrToType(element.Attribute("Type"));
    const char* name = element.Attribute("Id");
    // A property without a name cannot be declared; it is reported like a
    // refused one so the schema's author sees it.
    if (name == nullptr ||
        !AddClassProperty(kernel, classIndex, name, type, save, col, xml, isPublic, isPrivate,
                          description != nullptr ? description : "")) {
        ReportProperty(kernel, schema, name);
    }
}

void DeclareColumns(IKernel* kernel, int classIndex, const char* schema, const char* name,
                    const TiXmlElement& record) {
    // Only Column children are visited and counted, from 0 in document order. The index still
    // rises after a refused column, so later columns keep their positions.
    int column = 0;
    for (const TiXmlElement* element = record.FirstChildElement("Column"); element != nullptr;
         element = element->NextSiblingElement("Column"), ++column) {
        if (!kernel->SetRecordColType(classIndex, name, column, StrToType(element->Attribute("Type"))))
            ReportColumn(kernel, schema, name, column);
    }
}

void DeclareRecord(IKernel* kernel, int classIndex, const char* schema,
                   const TiXmlElement& element) {
    const char* name = element.Attribute("Id");
    int cols = 0;
    int maxRows = 0;
    // A record whose Cols or MaxRows is missing or not an integer is dropped with no report,
    // unlike a record without a name.
    if (element.QueryIntAttribute("Cols", &cols) != TIXML_SUCCESS) return;
    if (element.QueryIntAttribute("MaxRows", &maxRows) != TIXML_SUCCESS) return;
    const bool col = StrToBool(element.Attribute("Col"));
    const bool save = StrToBool(element.Attribute("Save"));
    // A record without a name is reported and skipped with its columns:
    // nothing could name it to the kernel.
    if (name == nullptr) {
        ReportRecord(kernel, schema, name);
        return;
    }
    // Even when the kernel refuses the record, its columns and visibility are still sent, and each
    // of those can be refused and reported on its own.
    if (!AddClassRecord(kernel, classIndex, name, cols, maxRows, save, col))
        ReportRecord(kernel, schema, name);
    DeclareColumns(kernel, classIndex, schema, name, element);
    if (StrToBool(element.Attribute("Visible")) && !kernel->SetRecordVisible(classIndex, name, name))
        ReportVisible(kernel, schema, name);
}

}  // namespace

void KernelTrace(IKernel* kernel, const std::string& line) { kernel->Trace(line.c_str()); }

void KernelEcho(IKernel* kernel, const std::string& line) { kernel->Echo(line.c_str()); }

// Returns false only for a null kernel or a file that will not load. A missing Object,
// BaseProperties or RecordProperties gives null TinyXML handles, so the loops run zero times and
// the result is still true.
bool OnCreateClassFromXml(IKernel* kernel, int classIndex, const char* schemaPath) {
    if (kernel == nullptr) return false;
    // The two paths are joined with no separator added, so any separator must already end the
    // resource path or start schemaPath.
    const std::string fullPath = std::string(OrEmpty(kernel->GetResourcePath())) + OrEmpty(schemaPath);
    TiXmlDocument document(fullPath.c_str());
    if (!LoadXmlDocument(document, fullPath.c_str())) return false;

    TiXmlNode* object = document.FirstChild("Object");
    TiXmlHandle objectHandle(object);
    for (TiXmlElement* property =
             objectHandle.FirstChildElement("BaseProperties").FirstChildElement("Property").ToElement();
         property != nullptr; property = property->NextSiblingElement("Property")) {
        DeclareProperty(kernel, classIndex, schemaPath, *property);
    }
    for (TiXmlElement* record =
             objectHandle.FirstChildElement("RecordProperties").FirstChildElement("Record").ToElement();
         record != nullptr; record = record->NextSiblingElement("Record")) {
        DeclareRecord(kernel, classIndex, schemaPath, *record);
    }
    return true;
}

bool AddClassProperty(IKernel* kernel, int classIndex, const char* name, int type, bool save,
                      bool col, bool xml, bool isPublic, bool isPrivate, const char* description) {
    if (description == nullptr) description = "";
    // A saved property with col gets 2, even when xml is also set. One saved with only xml gets 3.
    // One saved with neither gets 0 and takes the plain call with save true. E.g. save=1, col=0,
    // xml=1, isPublic=1 goes to AddVisiblePropertyWithSaveMode with mode 3.
    const int saveMode = !save ? 0 : col ? 2 : xml ? 3 : 0;
    if (!isPublic && !isPrivate) {
        if (saveMode != 0)
            return kernel->AddPropertyWithSaveMode(classIndex, name, type, saveMode, description);
        return kernel->AddProperty(classIndex, name, type, save, description);
    }
    if (saveMode != 0)
        return kernel->AddVisiblePropertyWithSaveMode(classIndex, name, type, "", isPublic,
                                                      isPrivate, saveMode, description);
    return kernel->AddVisibleProperty(classIndex, name, type, "", isPublic, isPrivate, save,
                                      description);
}

bool AddClassRecord(IKernel* kernel, int classIndex, const char* name, int cols, int maxRows,
                    bool save, bool col) {
    // col without save falls through to the plain call with save false, so col alone changes
    // nothing.
    if (save && col) return kernel->AddRecordWithSaveMode(classIndex, name, cols, maxRows, 2);
    return kernel->AddRecord(classIndex, name, cols, maxRows, save);
}

int StrToType(const char* text) {
    if (text == nullptr) return VTYPE_NONE;
    static const struct {
        const char* name;
        int type;
    } kTypes[] = {
        {"int", VTYPE_INT},         {"byte", VTYPE_INT},     {"word", VTYPE_INT},
        {"dword", VTYPE_INT},       {"float", VTYPE_FLOAT},  {"string", VTYPE_STRING},
        {"wstring", VTYPE_WIDESTR}, {"object", VTYPE_OBJECT}, {"bool", VTYPE_BOOL},
    };
    // The first name that matches, ignoring ASCII case, wins, so "DWORD" and "Int" both give the
    // int code. Any name not in the table gives the none code.
    for (const auto& entry : kTypes) {
        if (EqualsIgnoreAsciiCase(text, entry.name)) return entry.type;
    }
    return VTYPE_NONE;
}

bool StrToBool(const char* text) {
    // Only whole-text matches count: "True" and "1" give true, while "yes" or " true" give false.
    return text != nullptr && (EqualsIgnoreAsciiCase(text, "true") || EqualsIgnoreAsciiCase(text, "1"));
}

std::string TypeToStr(int type) {
    // byte, word and dword all became the int code in StrToType, so they come back as "DWORD". The
    // bool code has no case here and gives an empty string.
    switch (type) {
        case VTYPE_INT: return "DWORD";
        case VTYPE_FLOAT: return "FLOAT";
        case VTYPE_STRING: return "LONGSTR";
        case VTYPE_WIDESTR: return "WIDESTR";
        case VTYPE_OBJECT: return "OBJECT";
        default: return std::string();
    }
}
