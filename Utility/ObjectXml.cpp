/*
 * Walks an XML data block and writes each recognised Property and Record row into a kernel object,
 * converting the text by the type the kernel reports. LoadBlock handles properties before records.
 * LoadProperty and LoadCell create object-typed values and recurse through LoadNested back into
 * LoadBlock, carrying a depth that caps the nesting.
 */
#include "Utility/ObjectXml.h"

#include <string>

#include <tinyxml.h>

#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "Utility/XmlFile.h"
#include "host/IKernel.h"

namespace {

// The "Value" attribute; a missing one counts as the empty text.
const char* ValueText(const TiXmlElement& element) {
    const char* value = element.Attribute("Value");
    return value != nullptr ? value : "";
}

// The first child element named `name` (null when `parent` is null).
const TiXmlElement* FirstChild(const TiXmlElement* parent, const char* name) {
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

// Declared ahead because LoadNested, defined before it, recurses into it.
void LoadBlock(IKernel* kernel, const ObjectId& obj, const TiXmlElement* element, int depth);

// The data block of a nested object, while the nesting allows it.
void LoadNested(IKernel* kernel, const ObjectId& child, const TiXmlElement& element, int depth) {
    // The top block runs at depth 0, so nested blocks run at depths 1 to kMaxObjectXmlNesting; an
    // object created at a deeper level is stored unfilled.
    if (depth < kMaxObjectXmlNesting) LoadBlock(kernel, child, &element, depth + 1);
}

void LoadProperty(IKernel* kernel, const ObjectId& obj, const TiXmlElement& property, int depth) {
    const char* name = property.Attribute("Id");
    // A Property without Id, or one naming a property the object lacks, is skipped before its
    // value is read.
    if (name == nullptr || !kernel->FindProperty(obj, name)) return;
    const char* value = ValueText(property);
    switch (kernel->GetPropertyType(obj, name)) {
        case VTYPE_INT: kernel->SetInt(obj, name, StringToInt(value)); break;
        case VTYPE_FLOAT: kernel->SetFloat(obj, name, StringToFloat(value)); break;
        case VTYPE_STRING: kernel->SetString(obj, name, value); break;
        case VTYPE_WIDESTR: kernel->SetWideStr(obj, name, StringToWideStr(value, 0).c_str()); break;
        case VTYPE_OBJECT: {
            // The Value text is passed to CreateObject as the configuration name, and the child is
            // filled before it is stored in the property.
            const ObjectId child = kernel->CreateObject(obj, value);
            LoadNested(kernel, child, property, depth);
            kernel->SetObject(obj, name, child);
            break;
        }
        default: break;
    }
}

void LoadCell(IKernel* kernel, const ObjectId& obj, const char* record, int row, int col,
              const TiXmlElement& column, int depth) {
    const char* value = ValueText(column);
    switch (kernel->GetRecordColType(obj, record, col)) {
        case VTYPE_INT: kernel->SetRecordInt(obj, record, row, col, StringToInt(value)); break;
        case VTYPE_FLOAT: kernel->SetRecordFloat(obj, record, row, col, StringToFloat(value)); break;
        case VTYPE_STRING: kernel->SetRecordString(obj, record, row, col, value); break;
        case VTYPE_WIDESTR:
            kernel->SetRecordWideStr(obj, record, row, col, StringToWideStr(value, 0).c_str());
            break;
        case VTYPE_OBJECT: {
            const ObjectId child = kernel->CreateObject(obj, value);
            // A null child is stored without being filled.
            if (!IsNullObject(child)) LoadNested(kernel, child, column, depth);
            kernel->SetRecordObject(obj, record, row, col, child);
            break;
        }
        default: break;
    }
}

void LoadRecord(IKernel* kernel, const ObjectId& obj, const TiXmlElement& record, int depth) {
    const char* name = record.Attribute("Id");
    if (name == nullptr || !kernel->FindRecord(obj, name)) return;
    for (const TiXmlElement* row = record.FirstChildElement("Row"); row != nullptr;
         row = row->NextSiblingElement("Row")) {
        // Each Row element adds one row, and its cells are addressed by the index the kernel
        // returns for it.
        const int index = kernel->AddRecordRow(obj, name, -1);
        int col = 0;
        // col counts Column elements in order, so the third Column writes column 2; a column whose
        // type matches no case is left unwritten but still takes its index.
        for (const TiXmlElement* column = row->FirstChildElement("Column"); column != nullptr;
             column = column->NextSiblingElement("Column"), ++col) {
            LoadCell(kernel, obj, name, index, col, *column, depth);
        }
    }
}

void LoadBlock(IKernel* kernel, const ObjectId& obj, const TiXmlElement* element, int depth) {
    // FirstChild passes null through, so a null element or a block without BaseProperties runs
    // this loop zero times.
    for (const TiXmlElement* property = FirstChild(FirstChild(element, "BaseProperties"), "Property");
         property != nullptr; property = property->NextSiblingElement("Property")) {
        LoadProperty(kernel, obj, *property, depth);
    }
    for (const TiXmlElement* record = FirstChild(FirstChild(element, "RecordProperties"), "Record");
         record != nullptr; record = record->NextSiblingElement("Record")) {
        LoadRecord(kernel, obj, *record, depth);
    }
}

}  // namespace

bool LoadObjectFromXml(IKernel* kernel, const ObjectId& obj, const char* path) {
    if (kernel == nullptr) return false;
    // The two parts are joined with nothing between them: a resource path "res/" and a path
    // "npc.xml" give "res/npc.xml".
    const std::string fullPath = std::string(OrEmpty(kernel->GetResourcePath())) + OrEmpty(path);
    TiXmlDocument document;
    if (!LoadXmlDocument(document, fullPath.c_str())) return false;
    // A document without an Object element yields null here, which writes nothing and still
    // returns true.
    LoadObjectFromXmlElement(kernel, obj, document.FirstChildElement("Object"));
    return true;
}

bool LoadObjectFromXmlElement(IKernel* kernel, const ObjectId& obj, const TiXmlElement* element) {
    if (kernel != nullptr) LoadBlock(kernel, obj, element, 0);
    return true;
}
