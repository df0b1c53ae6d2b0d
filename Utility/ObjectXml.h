// ObjectXml: fills an existing kernel object with property values and record
// rows from an XML data file.
//
// Data file:
//   <Object>
//     <BaseProperties>  <Property Id="Name" Value="text"/> ...  </BaseProperties>
//     <RecordProperties>
//       <Record Id="Name"> <Row> <Column Value="text"/> ... </Row> ... </Record>
//     </RecordProperties>
//   </Object>
// Values are converted to the type the kernel reports for the property or
// column (int, float, string, wide string in the system's code page). An
// object-typed value names the configuration of a new object that the kernel
// creates under the object being filled; its Property or Column element may
// hold BaseProperties and RecordProperties of its own for the new object.
// Nested objects are filled down to kMaxObjectXmlNesting levels below the
// object being filled; a deeper one is still created and stored, but left
// as the kernel made it (a data file cannot nest that deep: files nested
// deeper than kMaxXmlDepth elements are refused unread, see XmlFile.h).
// A Property or Column without "Value" counts as the empty text.
//
// Only what the object already has is written: unknown names are skipped,
// nothing is declared, rows are only appended, nothing is reported, and the
// kernel's answers to the setters are not looked at. The kernel and the
// element are borrowed for the call.
#pragma once

#include "host/ObjectId.h"

constexpr int kMaxObjectXmlNesting = 128;

class IKernel;
class TiXmlElement;

// Loads the data file at the kernel's resource path followed by `path` and
// applies its first top-level "Object" element (none writes nothing).
// False when the file cannot be opened or parsed, or nests too deep; true
// otherwise.
bool LoadObjectFromXml(IKernel* kernel, const ObjectId& obj, const char* path);

// Applies the data block `element` (may be null) to the object: its
// properties first, then its records. Always true.
bool LoadObjectFromXmlElement(IKernel* kernel, const ObjectId& obj, const TiXmlElement* element);
