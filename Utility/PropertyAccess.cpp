/*
 * Reads, writes, compares and changes a kernel object's properties by name, picking the conversion
 * by the type the kernel reports. Most entry points go through TypeOf, which folds a null kernel,
 * a null name or an unknown property into VTYPE_NONE so the switches fall to their default. Text
 * goes through the StringTo and WideStrTo conversions, and comparisons and updates go through the
 * Operators functions. No state is kept between calls.
 */
#include "Utility/PropertyAccess.h"

#include <cstring>

#include "Utility/Operators.h"
#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "host/IKernel.h"

namespace {


// The property's type code, or VTYPE_NONE when it cannot be handled at all.
int TypeOf(IKernel* kernel, const ObjectId& obj, const char* name) {
    // The checks come before the type query, so GetPropertyType is only asked about a property the
    // object has.
    if (kernel == nullptr || name == nullptr || !kernel->FindProperty(obj, name)) return VTYPE_NONE;
    return kernel->GetPropertyType(obj, name);
}

// The text operators are symbols, so an exact match is the case-blind one.
bool IsOperator(const char* op, const char* word) { return std::strcmp(OrEmpty(op), word) == 0; }

// "obj.name op other.name" by the type taken from `obj`; objects by equality.
bool CompareValues(IKernel* kernel, int type, const ObjectId& obj, const char* name,
                   const char* op, const ObjectId& other) {
    // Only obj's type is consulted; other's property of the same name is read as that type too.
    switch (type) {
        case VTYPE_INT:
            return CompareInt(kernel->QueryInt(obj, name), kernel->QueryInt(other, name), op);
        case VTYPE_FLOAT:
            return CompareFloat(kernel->QueryFloat(obj, name), kernel->QueryFloat(other, name), op);
        case VTYPE_STRING: {
            const std::string left = OrEmpty(kernel->QueryString(obj, name));
            return CompareString(left, OrEmpty(kernel->QueryString(other, name)), op);
        }
        case VTYPE_WIDESTR: {
            const std::u16string left = OrEmpty(kernel->QueryWideStr(obj, name));
            return CompareWideStr(left, OrEmpty(kernel->QueryWideStr(other, name)), op);
        }
        case VTYPE_OBJECT:
            // op is not used for objects: the answer is equality whatever the operator.
            return kernel->QueryObject(obj, name) == kernel->QueryObject(other, name);
        default:
            return false;
    }
}

}  // namespace

bool SetPropertyInt(IKernel* kernel, const ObjectId& obj, const char* name, int32_t value) {
    if (kernel == nullptr || name == nullptr || !kernel->FindProperty(obj, name)) return false;
    switch (kernel->GetPropertyType(obj, name)) {
        case VTYPE_INT: kernel->SetInt(obj, name, value); break;
        // An int becomes the nearest float, so 16777217 is stored as 16777216.
        case VTYPE_FLOAT: kernel->SetFloat(obj, name, static_cast<float>(value)); break;
        default: break;  // found but not writable from an int: still true
    }
    return true;
}

bool SetPropertyFloat(IKernel* kernel, const ObjectId& obj, const char* name, float value) {
    // An int property is refused here rather than converted to.
    if (TypeOf(kernel, obj, name) != VTYPE_FLOAT) return false;
    kernel->SetFloat(obj, name, value);
    return true;
}

bool SetPropertyObject(IKernel* kernel, const ObjectId& obj, const char* name,
                       const ObjectId& value) {
    if (TypeOf(kernel, obj, name) != VTYPE_OBJECT) return false;
    kernel->SetObject(obj, name, value);
    return true;
}

bool SetPropertyByText(IKernel* kernel, const ObjectId& obj, const char* name, const char* text) {
    text = OrEmpty(text);
    // An object-typed property has no case and returns false. The text is converted for the found
    // type: "12" is stored as 12 in an int and as 12.0 in a float.
    switch (TypeOf(kernel, obj, name)) {
        case VTYPE_INT: kernel->SetInt(obj, name, StringToInt(text)); return true;
        case VTYPE_FLOAT: kernel->SetFloat(obj, name, StringToFloat(text)); return true;
        case VTYPE_STRING: kernel->SetString(obj, name, text); return true;
        case VTYPE_WIDESTR: kernel->SetWideStr(obj, name, StringToWideStr(text, 0).c_str()); return true;
        default: return false;
    }
}

bool SetPropertyByWideText(IKernel* kernel, const ObjectId& obj, const char* name,
                           const char16_t* text) {
    text = OrEmpty(text);
    switch (TypeOf(kernel, obj, name)) {
        case VTYPE_INT: kernel->SetInt(obj, name, WideStrToInt(text)); return true;
        case VTYPE_FLOAT: kernel->SetFloat(obj, name, WideStrToFloat(text)); return true;
        // The wide text is narrowed before it is stored.
        case VTYPE_STRING: kernel->SetString(obj, name, WideStrToString(text, 0).c_str()); return true;
        case VTYPE_WIDESTR: kernel->SetWideStr(obj, name, text); return true;
        default: return false;
    }
}

std::string GetPropertyAsText(IKernel* kernel, const ObjectId& obj, const char* name) {
    switch (TypeOf(kernel, obj, name)) {
        case VTYPE_INT: return IntToString(kernel->QueryInt(obj, name));
        case VTYPE_FLOAT: return FloatToString(kernel->QueryFloat(obj, name), 0);
        case VTYPE_STRING: return OrEmpty(kernel->QueryString(obj, name));
        case VTYPE_WIDESTR: return WideStrToString(OrEmpty(kernel->QueryWideStr(obj, name)), 0);
        // Object properties and unusable names both give the empty text, so an empty result does
        // not tell them apart.
        default: return std::string();
    }
}

bool CheckPropertyValue(IKernel* kernel, const ObjectId& obj, const char* name, const char* op,
                        const char* value) {
    value = OrEmpty(value);
    switch (TypeOf(kernel, obj, name)) {
        case VTYPE_INT: return CompareInt(kernel->QueryInt(obj, name), StringToInt(value), op);
        case VTYPE_FLOAT: return CompareFloat(kernel->QueryFloat(obj, name), StringToFloat(value), op);
        case VTYPE_STRING: return CompareString(OrEmpty(kernel->QueryString(obj, name)), value, op);
        case VTYPE_WIDESTR:
            return CompareWideStr(OrEmpty(kernel->QueryWideStr(obj, name)), StringToWideStr(value, 0), op);
        // op is ignored here as well: the property must equal the object the text parses to.
        case VTYPE_OBJECT: return kernel->QueryObject(obj, name) == StringToObject(value);
        default: return false;
    }
}

bool ComparePropertyValues(IKernel* kernel, const ObjectId& obj, const ObjectId& other,
                           const char* name, const char* op) {
    if (kernel == nullptr || name == nullptr) return false;
    // Both objects must have the property; its type is then taken from obj alone.
    if (!kernel->FindProperty(obj, name) || !kernel->FindProperty(other, name)) return false;
    return CompareValues(kernel, kernel->GetPropertyType(obj, name), obj, name, op, other);
}

bool ChangePropertyValue(IKernel* kernel, const ObjectId& obj, const char* name, const char* op,
                         const char* operand) {
    operand = OrEmpty(operand);
    switch (TypeOf(kernel, obj, name)) {
        case VTYPE_INT: {
            // The value is changed in a local copy and written back only when ApplyInt succeeds,
            // so "/" with the operand "0" leaves the property untouched.
            int32_t value = kernel->QueryInt(obj, name);
            if (!ApplyInt(value, StringToInt(operand), op)) return false;
            kernel->SetInt(obj, name, value);
            return true;
        }
        case VTYPE_FLOAT: {
            float value = kernel->QueryFloat(obj, name);
            if (!ApplyFloat(value, StringToFloat(operand), op)) return false;
            kernel->SetFloat(obj, name, value);
            return true;
        }
        case VTYPE_STRING: {
            std::string value;
            // Strings take only "=" and "+", matched exactly. "=" starts from empty, so the result
            // is the operand; "+" appends it, so "ab" + "cd" gives "abcd".
            if (IsOperator(op, "+")) value = OrEmpty(kernel->QueryString(obj, name));
            else if (!IsOperator(op, "=")) return false;
            kernel->SetString(obj, name, (value + operand).c_str());
            return true;
        }
        case VTYPE_WIDESTR: {
            std::u16string value;
            if (IsOperator(op, "+")) value = OrEmpty(kernel->QueryWideStr(obj, name));
            else if (!IsOperator(op, "=")) return false;
            // The narrow operand is widened before it is assigned or appended.
            kernel->SetWideStr(obj, name, (value + StringToWideStr(operand, 0)).c_str());
            return true;
        }
        case VTYPE_OBJECT:
            if (!IsOperator(op, "=")) return false;
            // Objects take only "=", with the operand parsed by StringToObject.
            kernel->SetObject(obj, name, StringToObject(operand));
            return true;
        default:
            return false;
    }
}
