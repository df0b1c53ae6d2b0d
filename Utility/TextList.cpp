/*
 * Cuts texts into string entries of a variant list, trims blanks, normalizes directory paths and
 * picks a per-nation value from a configuration text. GetNationValue builds on SplitString: it
 * cuts the text at ';' into pairs, then each pair at ',' into value and nation.
 */
#include "Utility/TextList.h"

#include "Utility/IVarList.h"
#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "host/IKernel.h"

namespace {

constexpr const char kTrimSet[] = " \t\r";

}  // namespace

void SplitText(IVarList& out, const char* text, char delimiter) {
    if (text == nullptr) return;
    const char* pieceStart = text;
    for (const char* p = text;; ++p) {
        // Each piece is copied into a std::string because the text is not cut in place. With
        // "a,,b" and ',' this appends "a", "" and "b".
        if (*p == delimiter || *p == '\0') {
            out.AddString(std::string(pieceStart, p).c_str());
            if (*p == '\0') return;
            pieceStart = p + 1;
        }
    }
}

void SplitString(IVarList& out, const std::string& text, const std::string& delimiters,
                 int32_t maxSplits) {
    std::string::size_type pos = 0;
    int32_t splits = 0;
    for (;;) {
        const std::string::size_type cut =
            pos < text.size() ? text.find_first_of(delimiters, pos) : std::string::npos;
        // cut == pos happens in two cases: the text at pos starts with a delimiter (a leading
        // run), or pos is npos after trailing delimiters. Either way no empty piece is added. For
        // "a,b,c" with maxSplits 1, the second pass finds splits == 1 and adds "b,c" whole.
        if (cut != pos) {
            if (cut == std::string::npos || (maxSplits != 0 && splits == maxSplits)) {
                out.AddString(text.substr(pos).c_str());
                return;
            }
            out.AddString(text.substr(pos, cut - pos).c_str());
        }
        if (cut == std::string::npos) return;
        pos = text.find_first_not_of(delimiters, cut + 1);
        ++splits;
    }
}

void TrimString(std::string& text, bool trimStart, bool trimEnd) {
    if (trimEnd) {
        const std::string::size_type last = text.find_last_not_of(kTrimSet);
        // A text made only of blanks has no last non-blank, so it is erased entirely.
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (trimStart) text.erase(0, text.find_first_not_of(kTrimSet));
}

std::string NormalizeDirPath(const std::string& path) {
    std::string result = path;
    if (result.empty()) return result;
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    if (result.back() != '\\') result += '\\';
    return result;
}

int32_t GetNationValue(IKernel* kernel, const std::string& config, const ObjectId& obj) {
    // A single ';' anywhere, even a trailing one, switches to the per-nation lookup. Without one,
    // the text is read as an integer and the kernel is not used.
    if (config.find(';') == std::string::npos) return StringToInt(config);
    if (kernel == nullptr) return -1;
    const int32_t nation = kernel->QueryInt(obj, "Nation");
    CVarList pairs;
    SplitString(pairs, config, ";", 0);
    for (uint64_t i = 0; i < pairs.GetCount(); ++i) {
        CVarList fields;
        SplitString(fields, pairs.StringVal(i), ",", 0);
        // A missing nation field reads as "" past the list's end, that is 0.
        if (StringToInt(fields.StringVal(1)) == nation) return StringToInt(fields.StringVal(0));
    }
    return -1;
}
