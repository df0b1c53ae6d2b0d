// The class schema check: walks "Struct/LevelSystem.xml" the way the schema
// loader does and reports what it would skip, declare without a type or
// declare twice, and every property the level system relies on that is
// missing or has another type. The same file declares the classes "player"
// and "BaseScene", so each declaration lands on both.
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Utility/KernelWrapper.h"
#include "Utility/TextBasics.h"
#include "Utility/XmlFile.h"
#include "designer/check/DataCheck.h"
#include "module/LevelVocabulary.h"
#include "platform/Files.h"

namespace refhost {
namespace {

using level_vocabulary::RequiredProperty;

// "player", "BaseScene" or both: the classes that need the property.
const char* ClassesOf(const RequiredProperty& need) {
    // Both flags give the joint name; otherwise onPlayer picks "player", and any other case gives
    // "BaseScene".
    if (need.onPlayer && need.onScene) return "player and BaseScene";
    return need.onPlayer ? "player" : "BaseScene";
}

// Names a VTYPE code for messages; any code outside the six listed, type code 0 included, reads
// "unknown", which is why CheckRequirements words type 0 itself.
const char* TypeName(int type) {
    switch (type) {
    case VTYPE_BOOL: return "bool";
    case VTYPE_INT: return "int";
    case VTYPE_FLOAT: return "float";
    case VTYPE_STRING: return "string";
    case VTYPE_WIDESTR: return "wstring";
    case VTYPE_OBJECT: return "object";
    default: return "unknown";
    }
}

// What the first declaration of a name left: its line for later findings, its type code (0 for
// records and for untyped or unknown-typed properties), and whether it was a record.
struct Declared {
    int line;
    int type;
    bool record;
};

// One checker per document: the walk fills declared_, and CheckRequirements must run after it so
// every name is known; all findings go straight into the caller's SchemaCheck.
class SchemaChecker {
public:
    SchemaChecker(const std::string& file, SchemaCheck& result) : file_(file), result_(result) {}

    void Run(const TiXmlDocument& document) {
        const TiXmlNode* object = document.FirstChild("Object");
        if (object == nullptr) {
            Add(0, "no-object", "no <Object> element: nothing is declared from this file");
        } else {
            WalkObject(*object);
        }
        CheckRequirements();
        std::stable_sort(result_.findings.begin(), result_.findings.end(),
                         [](const DataFinding& a, const DataFinding& b) { return a.line < b.line; });
    }

private:
    void Add(int line, const char* code, const std::string& message) {
        result_.findings.push_back(DataFinding{file_, line, code, message});
    }

    void WalkObject(const TiXmlNode& object);
    void CheckProperty(const TiXmlElement& element);
    void CheckRecord(const TiXmlElement& element);
    void CheckColumns(const TiXmlElement& record, const std::string& name, int cols);
    int CheckType(const TiXmlElement& element, const std::string& what);
    void Declare(const std::string& name, int line, int type, bool record);
    void CheckRequirements();
    void IgnoredElement(const TiXmlElement& element, const char* reason);

    // A reference: the path string must outlive the checker, which holds for the temporary in
    // CheckSchemaDocument.
    const std::string& file_;
    SchemaCheck& result_;
    // Properties and records share this one map with exact, case-sensitive keys, so a record and a
    // property of the same name also collide.
    std::map<std::string, Declared> declared_;  // first declaration of each name
};

// Reported at the element's own row with its tag quoted; the element's children are not looked at.
void SchemaChecker::IgnoredElement(const TiXmlElement& element, const char* reason) {
    Add(element.Row(), "element-ignored",
        QuoteForMessage("<" + std::string(element.Value()) + ">") + " is ignored: " + reason);
}

// The loader reads the first <BaseProperties> and the first
// <RecordProperties>; anything else under <Object> is not looked at.
void SchemaChecker::WalkObject(const TiXmlNode& object) {
    // Set on the first section of each kind, so a later one of the same name falls through to the
    // third branch: BaseProperties, RecordProperties, BaseProperties reports only the third.
    bool properties = false;
    bool records = false;
    for (const TiXmlElement* part = object.FirstChildElement(); part != nullptr;
         part = part->NextSiblingElement()) {
        const std::string name = part->Value();
        if (name == "BaseProperties" && !properties) {
            properties = true;
            for (const TiXmlElement* e = part->FirstChildElement(); e; e = e->NextSiblingElement()) {
                // Any other child is reported and skipped, so nothing it holds is declared.
                if (std::strcmp(e->Value(), "Property") == 0) CheckProperty(*e);
                else IgnoredElement(*e, "<BaseProperties> holds <Property> elements only");
            }
        } else if (name == "RecordProperties" && !records) {
            records = true;
            for (const TiXmlElement* e = part->FirstChildElement(); e; e = e->NextSiblingElement()) {
                if (std::strcmp(e->Value(), "Record") == 0) CheckRecord(*e);
                else IgnoredElement(*e, "<RecordProperties> holds <Record> elements only");
            }
        } else if (name == "BaseProperties" || name == "RecordProperties") {
            // The repeated section's children are never walked, so a property declared only there
            // still counts as missing for the level system.
            IgnoredElement(*part, "only the first one under <Object> is read");
        } else {
            IgnoredElement(*part, "<Object> holds <BaseProperties> and <RecordProperties> only");
        }
    }
}

// The type code a "Type" attribute gives, reporting an absent or unknown
// name (both declare type code 0).
int SchemaChecker::CheckType(const TiXmlElement& element, const std::string& what) {
    // StrToType gives 0 both for no attribute and for an unknown name; the null test comes first
    // so an absent Type reports no-type rather than unknown-type.
    const char* text = element.Attribute("Type");
    const int type = StrToType(text);
    if (text == nullptr) {
        Add(element.Row(), "no-type", what + " has no Type: it is declared with type code 0");
    } else if (type == 0) {
        Add(element.Row(), "unknown-type",
            what + " has the unknown type " + QuoteForMessage(text) +
                ": it is declared with type code 0 (known: int, byte, word, dword, float, "
                "string, wstring, object, bool)");
    }
    // The code is returned even when 0, so the caller still declares the name with type code 0.
    return type;
}

void SchemaChecker::CheckProperty(const TiXmlElement& element) {
    const char* id = element.Attribute("Id");
    if (id == nullptr) {
        // Without Id the Type attribute is not checked either.
        Add(element.Row(), "missing-id", "a <Property> without Id: nothing is declared");
        return;
    }
    // Type is checked before Declare, so a repeated name with a bad type gets both findings at its
    // line.
    const int type = CheckType(element, "property " + QuoteForMessage(id));
    Declare(id, element.Row(), type, false);
}

void SchemaChecker::CheckRecord(const TiXmlElement& element) {
    const char* id = element.Attribute("Id");
    // Used in the skip message, which fires before the Id is checked: a record lacking both Id and
    // Cols reports only record-skipped.
    const std::string what = id != nullptr ? "record " + QuoteForMessage(id) : "a <Record>";
    int cols = 0;
    int maxRows = 0;
    // Cols then MaxRows; the first letter picks the target, 'C' for cols and otherwise maxRows.
    // MaxRows is only required to be a number, its value is not used further.
    for (const char* attribute : {"Cols", "MaxRows"}) {
        if (element.QueryIntAttribute(attribute, attribute[0] == 'C' ? &cols : &maxRows) !=
            TIXML_SUCCESS) {
            Add(element.Row(), "record-skipped",
                what + " is skipped with its columns: \"" + attribute +
                    "\" is missing or not a number");
            return;
        }
    }
    if (id == nullptr) {
        Add(element.Row(), "missing-id", "a <Record> without Id: nothing is declared");
        return;
    }
    // Records carry type code 0; their columns are checked even when the name is refused as a
    // repeat.
    Declare(id, element.Row(), 0, true);
    CheckColumns(element, id, cols);
}

// Column indices count <Column> elements only, ignored children do not advance them. With Cols=2
// and three columns, columns 0 and 1 pass and column 2 is reported; Cols of 0 reports every
// column.
void SchemaChecker::CheckColumns(const TiXmlElement& record, const std::string& name, int cols) {
    int column = 0;
    for (const TiXmlElement* e = record.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "Column") != 0) {
            IgnoredElement(*e, "<Record> holds <Column> elements only");
            continue;
        }
        const std::string what =
            "column " + std::to_string(column) + " of record " + QuoteForMessage(name);
        // Only reported: column types are not stored, so they play no part in the requirements.
        CheckType(*e, what);
        if (column >= cols) {
            Add(e->Row(), "column-beyond-cols",
                what + " lies past Cols=" + std::to_string(cols) +
                    " (columns count from 0): the record has no such column");
        }
        ++column;
    }
}

void SchemaChecker::Declare(const std::string& name, int line, int type, bool record) {
    // emplace leaves the first entry in place, so the map always describes the first declaration
    // and every later one is reported at its own line citing the first.
    const auto [first, added] = declared_.emplace(name, Declared{line, type, record});
    if (!added) {
        Add(line, "name-repeated",
            QuoteForMessage(name) + " is declared again (first at line " +
                std::to_string(first->second.line) +
                "): a class holds one property or record of a name, so this one is refused");
    }
}

// For each required property: absent gives a line-0 finding, a record or a different type gives a
// finding at the declaring line, a matching type gives none.
void SchemaChecker::CheckRequirements() {
    for (const RequiredProperty& need : level_vocabulary::kRequiredProperties) {
        const std::string wanted = std::string("the level system reads ") + ClassesOf(need) + "'s " +
                                   TypeName(need.type) + " property \"" + need.name + "\"";
        const auto found = declared_.find(need.name);
        if (found == declared_.end()) {
            std::string hint;
            // Looks for a name equal but for ASCII case; with several such names the last in the
            // map's sorted order is the one the hint names.
            for (const auto& [name, declared] : declared_)
                if (EqualsIgnoreAsciiCase(name, need.name))
                    hint = " (line " + std::to_string(declared.line) + " declares " +
                           QuoteForMessage(name) + "; names are exact)";
            Add(0, "required-missing", wanted + ", which is not declared" + hint);
        } else if (found->second.record) {
            Add(found->second.line, "required-type", wanted + ", but this declares a record");
        } else if (found->second.type != need.type) {
            Add(found->second.line, "required-type",
                wanted + ", but this declares it as " +
                    (found->second.type == 0 ? "type code 0" : TypeName(found->second.type)));
        }
    }
}

// Declared here so CheckLevelSchema, which sits between the two anonymous blocks, can call it.
SchemaCheck CheckSchemaDocument(const std::string& path);


}  // namespace

SchemaCheck CheckLevelSchema(const std::string& path) {
    SchemaCheck result;
    std::string bytes;
    // An unreadable file is taken as ASCII here; the XML load below then reports it as
    // missing-file.
    const TextEncoding encoding =
        platform::ReadWholeFile(path.c_str(), bytes) ? DetectEncoding(bytes) : TextEncoding::Ascii;
    DataFinding unreadable;
    // An encoding severe enough to be an error stands alone: the elements are not walked at all.
    if (EncodingFinding(path, encoding, unreadable) && unreadable.severity == Severity::Error) {
        // Every element would be a finding of its own; the encoding is the one.
        result.read = true;
        result.findings.push_back(unreadable);
        return result;
    }
    result = CheckSchemaDocument(path);
    // Stamps the detected encoding on the schema findings only, before the encoding finding is put
    // in front.
    for (DataFinding& finding : result.findings) finding.encoding = encoding;
    // A lesser encoding finding, when one was filled in, leads the list ahead of the line-sorted
    // schema findings.
    if (!unreadable.code.empty()) result.findings.insert(result.findings.begin(), unreadable);
    return result;
}

namespace {

SchemaCheck CheckSchemaDocument(const std::string& path) {
    SchemaCheck result;
    TiXmlDocument document;
    const XmlLoadStatus status = LoadXmlDocumentStatus(document, path.c_str());
    // Too-deep nesting counts as read, with no line to point at.
    if (status == XmlLoadStatus::kTooDeep) {
        result.read = true;
        result.findings.push_back(DataFinding{
            path, 0, "xml-too-deep",
            "elements nest deeper than " + std::to_string(kMaxXmlDepth) +
                " levels: the file is refused unread and nothing is declared from it"});
        return result;
    }
    if (status != XmlLoadStatus::kLoaded) {
        // An unreadable file, or a failed load the parser does not explain, is reported as missing
        // and leaves read false; otherwise the parser's row and description locate the fault.
        if (!platform::IsReadableFile(path.c_str()) || !document.Error()) {
            result.findings.push_back(DataFinding{
                path, 0, "missing-file",
                "the file is missing or unreadable: the classes \"player\" and \"BaseScene\" get "
                "none of the properties the level system reads"});
            return result;
        }
        result.read = true;
        result.findings.push_back(DataFinding{
            path, document.ErrorRow(), "xml-parse-error",
            std::string("the file is not well-formed XML (") + document.ErrorDesc() +
                "): nothing is declared from it"});
        return result;
    }
    result.read = true;
    // The checker holds references to path and result, both alive for this call.
    SchemaChecker(path, result).Run(document);
    return result;
}

}  // namespace
}  // namespace refhost
