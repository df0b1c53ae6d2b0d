// Fuzz target: text splitting, trimming, paths, nation values and the word
// and case functions, narrow and wide.
//
// Input: a delimiter byte, a split limit, a word number, a substring start
// and count, a word to find, a delimiter set, then the text.
// Checked: SplitText gives one piece more than the delimiters; pieces of
// SplitString contain no delimiter unless they are the unsplit rest; case
// changes keep the length; every word GetWord finds is found by FindWord.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Utility/TextList.h"
#include "Utility/VarList.h"
#include "Utility/WordUtil.h"
#include "fuzz/FuzzInput.h"
#include "refhost/lib/Kernel.h"

namespace {

std::u16string Widen(const std::string& text) {
    std::u16string wide;
    for (unsigned char c : text) wide.push_back(c == 0xA0 ? u'\x3000' : c);
    return wide;
}

void Split(const std::string& text, char delimiter, const std::string& delimiters, int32_t limit) {
    CVarList pieces;
    SplitText(pieces, text.c_str(), delimiter);
    const size_t cText = std::string(text.c_str()).size();
    const size_t expected = std::count(text.c_str(), text.c_str() + cText, delimiter) + 1;
    if (delimiter != 0 && pieces.GetCount() != expected) std::abort();

    // Pieces go into the list as NUL-terminated texts: split the text up to
    // its first NUL so the checks see whole pieces.
    const std::string cut(text.c_str());
    CVarList parts;
    SplitString(parts, cut, delimiters, limit);
    for (uint64_t i = 0; i + 1 < parts.GetCount(); ++i) {
        const std::string piece = parts.StringVal(i);
        if (piece.empty() && !cut.empty()) std::abort();
        if (piece.find_first_of(delimiters) != std::string::npos) std::abort();
    }
    if (limit > 0 && parts.GetCount() > static_cast<uint64_t>(limit) + 1) std::abort();

    std::string trimmed = text;
    TrimString(trimmed, true, true);
    NormalizeDirPath(text);
}

void Words(const std::string& text, const std::string& word, int32_t n, uint32_t start,
           uint32_t count) {
    const char* c = text.c_str();
    if (ToUpper(c).size() != std::string(c).size() || ToLower(c).size() != std::string(c).size())
        std::abort();
    SubString(c, start, count);
    const std::string nth = GetWord(c, n);
    if (!nth.empty() && FindWord(c, nth.c_str()) < 0) std::abort();
    GetWordsFrom(c, static_cast<uint32_t>(n));
    FindWord(c, word.c_str());

    const std::u16string wide = Widen(std::string(c));
    const std::u16string wideWord = Widen(std::string(word.c_str()));
    ToUpper(wide.c_str());
    ToLower(wide.c_str());
    SubString(wide.c_str(), start, count);
    const std::u16string wideNth = GetWord(wide.c_str(), n);
    if (!wideNth.empty() && FindWord(wide.c_str(), wideNth.c_str()) < 0) std::abort();
    GetWordsFrom(wide.c_str(), static_cast<uint32_t>(n));
    FindWord(wide.c_str(), wideWord.c_str());
}

int DeclareNation(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    kernel->AddProperty(args.IntVal(0), "Nation", VTYPE_INT, false, "");
    return 1;
}

void Nation(const std::string& config, int32_t nation) {
    static refhost::Kernel* kernel = [] {
        auto* made = new refhost::Kernel("");
        made->AddClassCallback("citizen", "OnCreateClass", DeclareNation, 0);
        made->CreateClass("citizen");
        return made;
    }();
    static const ObjectId citizen = kernel->NewObject("citizen");
    kernel->SetInt(citizen, "Nation", nation);
    kernel->GetTranscript().Clear();
    GetNationValue(kernel, config, citizen);
    GetNationValue(kernel, config, ObjectId());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const char delimiter = static_cast<char>(in.Byte());
    const int32_t limit = static_cast<int8_t>(in.Byte());
    const int32_t n = static_cast<int8_t>(in.Byte());
    const uint32_t start = in.Byte();
    const uint32_t count = in.Byte();
    const int32_t nation = static_cast<int8_t>(in.Byte());
    const std::string word = in.Text();
    const std::string delimiters = in.Text();
    const std::string text = in.Rest();
    Split(text, delimiter, delimiters, limit);
    Words(text, word, n, start, count);
    Nation(text, nation);
    return 0;
}
