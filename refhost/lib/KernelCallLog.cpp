/*
 * Turns each argument of a logged call into text and joins logged calls into lines. The Add
 * template in the header picks one Append overload per argument by its static type, so each
 * overload here fixes how that kind of argument looks in the log. Texts maps Text over the entries
 * in call order.
 */
#include "refhost/lib/KernelCallLog.h"

#include <cstdio>

#include "Utility/TextConvert.h"
#include "refhost/lib/Value.h"

namespace refhost {

std::string KernelCall::Text() const {
    std::string out = op;
    // A call with no arguments gives just the operation name, with no trailing blank.
    for (const std::string& arg : args) out += " " + arg;
    return out;
}

std::vector<std::string> KernelCallLog::Texts() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const KernelCall& call : calls_) out.push_back(call.Text());
    return out;
}

void KernelCallLog::Append(TextList& out, const char* text) {
    out.push_back(text == nullptr ? "(null)" : text);
}

void KernelCallLog::Append(TextList& out, const char16_t* text) {
    // Wide text is converted to UTF-8, so every logged argument is narrow text whatever its
    // source.
    out.push_back(text == nullptr ? "(null)" : Utf16ToUtf8(text));
}

void KernelCallLog::Append(TextList& out, const ObjectId& id) { out.push_back(ObjectToString(id)); }

void KernelCallLog::Append(TextList& out, bool value) { out.push_back(value ? "1" : "0"); }

void KernelCallLog::Append(TextList& out, int32_t value) { out.push_back(std::to_string(value)); }

void KernelCallLog::Append(TextList& out, uint32_t value) { out.push_back(std::to_string(value)); }

void KernelCallLog::Append(TextList& out, float value) {
    char text[32];
    // %g drops trailing zeros, e.g. 5.0f logs as "5" and 0.25f as "0.25".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    out.push_back(text);
}

void KernelCallLog::Append(TextList& out, const IVarList& list) {
    // One text per list entry, so a three-value list adds three arguments and an empty list adds
    // none.
    for (uint64_t k = 0; k < list.GetCount(); ++k) out.push_back(Value::FromList(list, k).ToText());
}

}  // namespace refhost
