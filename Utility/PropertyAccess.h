// PropertyAccess: reading, setting, testing and changing one property of a
// kernel object by text, without knowing its type.
//
// Each operation first asks the kernel whether the object has the property
// (FindProperty) and of which type it is (GetPropertyType), converts the text
// to or from that type and calls the kernel's typed operation. Conditions and
// changes are an operator text beside a value (see Operators.h). Nothing is
// reported; the result says whether the property was found and handled. A
// missing property, a type the operation does not handle, an unknown operator
// or a null kernel or name give false (or "") and change nothing. A null value
// or operand text counts as "".
//
// Narrow texts are in the system's code page (code page 0); wide texts are
// UTF-16. The kernel is borrowed for the call; returned strings are the
// caller's.
#pragma once

#include <cstdint>
#include <string>

#include "host/ObjectId.h"

class IKernel;

// Writes an int property, or a float property with the value as a float.
// True for every existing property, even one whose type let nothing be
// written (a string, for instance).
bool SetPropertyInt(IKernel* kernel, const ObjectId& obj, const char* name, int32_t value);
// True when the property is a float and was written.
bool SetPropertyFloat(IKernel* kernel, const ObjectId& obj, const char* name, float value);
// True when the property is an object and was written.
bool SetPropertyObject(IKernel* kernel, const ObjectId& obj, const char* name,
                       const ObjectId& value);
// Converts the text to the property's type (int, float, string, wide string)
// and writes it; true when written.
bool SetPropertyByText(IKernel* kernel, const ObjectId& obj, const char* name, const char* text);
bool SetPropertyByWideText(IKernel* kernel, const ObjectId& obj, const char* name,
                           const char16_t* text);

// The value of an int, float ("%f"), string or wide-string property as narrow
// text; "" for a missing property or another type.
std::string GetPropertyAsText(IKernel* kernel, const ObjectId& obj, const char* name);

// Whether "property op value" holds, the text converted to the property's
// type. Object properties are compared for equality whatever the operator.
bool CheckPropertyValue(IKernel* kernel, const ObjectId& obj, const char* name, const char* op,
                        const char* value);
// Whether "obj.name op other.name" holds; both objects must have the
// property, whose type is taken from `obj`. Object properties are compared for
// equality whatever the operator.
bool ComparePropertyValues(IKernel* kernel, const ObjectId& obj, const ObjectId& other,
                           const char* name, const char* op);
// Applies "property op= operand" (the update operators "=", "+", "-", "*",
// "/" for numbers; "=" and "+" (append) for texts; "=" for objects) and
// writes the result. True when the new value was written.
bool ChangePropertyValue(IKernel* kernel, const ObjectId& obj, const char* name, const char* op,
                         const char* operand);
