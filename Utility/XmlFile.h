// XmlFile: loads a TinyXML document from a file through the platform's path
// function, so resource paths composed with backslashes open on this system.
// Shared by the class schema loader and the object data loader.
#pragma once

#include <tinyxml.h>

// Loads `path` (a path as the module composed it) into `document` with
// TinyXML's default encoding handling. False when the file cannot be opened
// or does not parse; the document is then left in its error state.
bool LoadXmlDocument(TiXmlDocument& document, const char* path);
