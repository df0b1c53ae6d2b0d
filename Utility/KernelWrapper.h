// KernelWrapper: kernel helpers shared by the logic modules.
//
// The class schema loader declares an object class to the kernel from an XML
// schema under the resource directory: properties first, then records with
// their column types and visibility. It keeps no state; each refused
// declaration is reported in four lines (Trace message, Trace location, Echo
// message, Echo location) and the walk goes on. The failure texts carry
// Chinese words in GBK bytes, the code page the game's tools read.
//
// KernelTrace and KernelEcho hand one composed line to the kernel. Nothing
// here keeps a pointer that the kernel returned beyond the call.
#pragma once

#include <string>

class IKernel;

// Passes the line's characters to the kernel's Trace / Echo.
void KernelTrace(IKernel* kernel, const std::string& line);
void KernelEcho(IKernel* kernel, const std::string& line);

// Declares the class `classIndex` from the schema at resource path +
// `schemaPath` (appended without a separator). False when the file cannot be
// opened or parsed (nothing reported, nothing declared); true otherwise,
// however many declarations the kernel refused.
bool OnCreateClassFromXml(IKernel* kernel, int classIndex, const char* schemaPath);

// Declares one property, choosing the kernel operation by the flags: a saved
// property with `col` gets save mode 2, else with `xml` save mode 3, else the
// plain save flag; public or private makes it a visible property. A null
// description is passed as "". The kernel's answer.
bool AddClassProperty(IKernel* kernel, int classIndex, const char* name, int type, bool save,
                      bool col, bool xml, bool isPublic, bool isPrivate, const char* description);

// Declares one record: save mode 2 when `save` and `col` are both set, else
// the plain save flag. The kernel's answer.
bool AddClassRecord(IKernel* kernel, int classIndex, const char* name, int cols, int maxRows,
                    bool save, bool col);

// Schema type name to type code, ASCII case-insensitive: int/byte/word/dword
// 2, float 3, string 4, wstring 5, object 6, bool 1; anything else (or null) 0.
int StrToType(const char* text);
// True exactly for "true" or "1", ASCII case-insensitive; null is false.
bool StrToBool(const char* text);
// The kernel's own type names: 2 "DWORD", 3 "FLOAT", 4 "LONGSTR",
// 5 "WIDESTR", 6 "OBJECT"; any other code "".
std::string TypeToStr(int type);
