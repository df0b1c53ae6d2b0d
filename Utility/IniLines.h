// IniLines: the one reading of INI text, shared by CIniFile and the data
// checker of the reference host.
//
// ParseIniText walks the text once and hands every line that is not blank
// to a visitor, with its line number and what the INI reader makes of it: a
// section header, an item, or a line ignored and why. The parser keeps no
// state beyond the line it is on, allocates nothing and copies nothing: the
// visitor decides what to keep (the reader keeps every item, the checker
// only what it reports on), so neither pays for the other's needs.
//
// The rules: every CR and every LF ends a line; blanks (space and tab only)
// around a line are trimmed. A trimmed line of at least three characters
// that starts with "[" and ends with "]" is a header, its name the text
// between the brackets as written. Otherwise a line is ignored when it is
// shorter than two characters, starts with ";" or "//", comes before the
// first header, has no "=", starts with "=", or ends with it. Any other line
// is an item: the trimmed text before the first "=" is its key, the trimmed
// text after it its value. Line numbers count as an editor does: CR LF, LF
// and a lone CR each end one line; the first line is 1.
//
// Merging headers that name the same section is the visitor's business: the
// parser does not know which sections exist.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class IniLineKind {
    Header,         // "[name]"
    Item,           // key=value, for the current section
    Comment,        // starts with ";" or "//"
    TooShort,       // one character after trimming
    BeforeSection,  // no header above it
    NoEquals,       // no "=" at all (also "[]" and a "[" without its "]")
    NoKey,          // "=" is the first character
    EmptyValue,     // nothing after the "="
};

// One line as the visitor sees it. The pointers point into the parsed text
// and are not NUL-terminated. `name` is meaningful for a header only; `key`
// and `value` for an item only (both at least one character).
struct IniLine {
    size_t number = 0;
    IniLineKind kind = IniLineKind::Comment;
    const char* text = nullptr;  // the line trimmed of blanks
    size_t length = 0;
    const char* name = nullptr;
    size_t nameLength = 0;
    const char* key = nullptr;
    size_t keyLength = 0;
    const char* value = nullptr;
    size_t valueLength = 0;
};

namespace ini_lines_detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline unsigned FirstSetBit(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// The first CR or LF at or after `p` (or `end`); `equals` receives the first
// "=" before it, or null. Sixteen bytes at a time while sixteen remain.
inline const char* FindLineEnd(const char* p, const char* end, const char*& equals) {
    equals = nullptr;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eq = _mm_set1_epi8('=');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        unsigned eqs = equals ? 0u : static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, eq)));
        if (ends != 0) {
            const unsigned at = FirstSetBit(ends);
            eqs &= (1u << at) - 1;
            if (eqs != 0) equals = p + FirstSetBit(eqs);
            return p + at;
        }
        if (eqs != 0) equals = p + FirstSetBit(eqs);
        p += 16;
    }
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
        if (*p == '=' && equals == nullptr) equals = p;
    }
    return end;
}

// Fills in the kind (and the name, key and value) of a trimmed line that is
// not empty. `inSection` tells whether a header came before it.
inline void Classify(IniLine& line, const char* equals, bool inSection) {
    const char* text = line.text;
    const size_t length = line.length;
    if (length < 2) {
        line.kind = IniLineKind::TooShort;
    } else if (length > 2 && text[0] == '[' && text[length - 1] == ']') {
        line.kind = IniLineKind::Header;
        line.name = text + 1;
        line.nameLength = length - 2;  // blanks inside the brackets are kept
    } else if (text[0] == ';' || (text[0] == '/' && text[1] == '/')) {
        line.kind = IniLineKind::Comment;
    } else if (!inSection) {
        line.kind = IniLineKind::BeforeSection;
    } else if (equals == nullptr) {
        line.kind = IniLineKind::NoEquals;
    } else if (equals == text) {
        line.kind = IniLineKind::NoKey;
    } else if (equals == text + length - 1) {
        line.kind = IniLineKind::EmptyValue;
    } else {
        // The line starts and ends with a non-blank, so both sides keep one.
        line.kind = IniLineKind::Item;
        const char* keyEnd = equals;
        while (IsBlank(keyEnd[-1])) --keyEnd;
        const char* value = equals + 1;
        while (IsBlank(*value)) ++value;
        line.key = text;
        line.keyLength = static_cast<size_t>(keyEnd - text);
        line.value = value;
        line.valueLength = static_cast<size_t>(text + length - value);
    }
}

}  // namespace ini_lines_detail

// Calls visit(const IniLine&) for each line of text[0, size) that is not
// blank, in order. The visitor may overwrite the bytes of the line it is
// given and the one line-end byte after it (the reader puts its NULs
// there): the parser has read them already and does not read them again.
template <typename Visit>
void ParseIniText(const char* text, size_t size, Visit&& visit) {
    using namespace ini_lines_detail;
    const char* p = text;
    const char* const end = text + size;
    size_t number = 1;
    bool inSection = false;
    IniLine line;
    while (p < end) {
        const char* equals = nullptr;
        const char* lineEnd = FindLineEnd(p, end, equals);
        const char* start = p;
        const size_t lineNumber = number;
        p = lineEnd;
        if (p < end) {
            // CR LF is one line end for the numbering; the reader's empty
            // line between the two vanishes anyway.
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            ++number;
        }
        while (start < lineEnd && IsBlank(*start)) ++start;
        const char* last = lineEnd;
        while (last > start && IsBlank(last[-1])) --last;
        if (start == last) continue;
        line.number = lineNumber;
        line.text = start;
        line.length = static_cast<size_t>(last - start);
        Classify(line, equals, inSection);
        if (line.kind == IniLineKind::Header) inSection = true;
        visit(static_cast<const IniLine&>(line));
    }
}

// What a writer may put into a file so that this reading gives it back
// unchanged. A section name is saved as the line "[name]": it reads back when
// it is not empty and holds no CR or LF. An item is saved as "key=value": it
// reads back when that line is one item with that very key and value, which
// rules out a CR or LF anywhere, blanks at the edges of the key or the value,
// an empty key or value, a key holding "=", and a key that makes the line a
// comment (";", "//") or, with a value ending in "]", a header.
inline bool IniSectionReadsBack(std::string_view name) {
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

inline bool IniItemReadsBack(std::string_view key, std::string_view value) {
    using namespace ini_lines_detail;
    if (key.empty() || value.empty() || key.find_first_of("=\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    if (IsBlank(key.front()) || IsBlank(key.back()) || IsBlank(value.front()) || IsBlank(value.back()))
        return false;
    // Classified as the parser does, inside a section: the line starts with
    // the key and ends with the value, so neither is trimmed.
    const bool header = key.front() == '[' && value.back() == ']';
    const bool comment = key.front() == ';' || (key.size() > 1 && key[0] == '/' && key[1] == '/');
    return !header && !comment;
}
