// XmlFile: loads a TinyXML document from a file through the platform's path
// function, so resource paths composed with backslashes open on this system.
// Shared by the class schema loader, the object data loader and the checks
// of the reference host.
//
// TinyXML parses, copies and destroys elements by recursion, one level of
// the call stack per level of nesting: a document nested some ten thousand
// levels deep would overflow the stack. A document is therefore measured
// first, in one linear pass, and refused before TinyXML sees it when its
// elements nest deeper than kMaxXmlDepth.
#pragma once

#include <cstddef>

#include <tinyxml.h>

// Deeper than any real schema or data file, far below what overflows a stack.
constexpr size_t kMaxXmlDepth = 256;

enum class XmlLoadStatus {
    kLoaded,
    kUnreadable,  // missing, not a regular file, or not readable
    kTooDeep,     // elements nested deeper than kMaxXmlDepth; not parsed
    kMalformed,   // TinyXML's error is in the document
};

// Loads `path` (a path as the module composed it) into `document` with
// TinyXML's default encoding handling, and says how it went. On any status
// but kLoaded the document holds nothing usable.
XmlLoadStatus LoadXmlDocumentStatus(TiXmlDocument& document, const char* path);

// The same, true exactly when the document was loaded.
bool LoadXmlDocument(TiXmlDocument& document, const char* path);

// How deep the elements of the XML text nest, counted as TinyXML will parse
// them (comments, CDATA sections, declarations and quoted attribute values
// hide what they contain; "<a/>" opens nothing). Counting stops at
// `limit` + 1, so a result above `limit` means "too deep". Where the text is
// not well-formed the count may be higher than TinyXML would reach, never
// lower. Linear in the length of the text.
size_t XmlNestingDepth(const char* text, size_t length, size_t limit);
