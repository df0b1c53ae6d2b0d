#include "Utility/XmlFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace {

// The first byte of an element's name as TinyXML accepts it: a letter, '_',
// or any byte of a multi-byte character.
bool StartsElementName(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x7F;
}

bool ContinuesName(unsigned char c) {
    return StartsElementName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// How many bytes TinyXML takes as one character of text or of a quoted value
// once it reads the document as UTF-8: a lead byte takes its whole sequence,
// whatever follows it (a quote, a '<').
size_t Utf8Step(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

bool StartsNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != word[i]) return false;
    }
    return true;
}

// Scans the text one markup construct at a time, reading text, quoted values
// and declarations the way TinyXML does (byte by byte, or by UTF-8 sequences
// after a byte-order mark or a declaration naming UTF-8 or no encoding), so
// that nothing the parser will nest is hidden from the count.
class DepthScanner {
public:
    DepthScanner(const char* text, size_t length) : text_(text, length) {
        utf8_ = text_.substr(0, 3) == "\xEF\xBB\xBF";
        encodingKnown_ = utf8_;
    }

    size_t Run(size_t limit) {
        size_t depth = 0;
        size_t deepest = 0;
        while (deepest <= limit) {
            if (!FindMarkup()) break;
            ++pos_;
            if (Skips("!--", "-->") || Skips("![CDATA[", "]]>")) continue;
            if (At('/')) {
                if (depth > 0) --depth;
                SkipPast('>');
            } else if (StartsNoCase(text_, pos_, "?xml")) {
                // Where the parser gives up on the declaration it reads no further.
                if (!SkipDeclaration(depth == 0)) break;
            } else if (pos_ < text_.size() && StartsElementName(text_[pos_])) {
                if (!TagClosesItself() && ++depth > deepest) deepest = depth;
            } else {
                SkipPast('>');  // DOCTYPE and other unknown markup
            }
        }
        return deepest;
    }

private:
    bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    size_t Step() const { return utf8_ ? Utf8Step(text_[pos_]) : 1; }

    // Moves to the next '<' that the parser reads as one.
    bool FindMarkup() {
        if (!utf8_) {
            pos_ = text_.find('<', pos_);
            return pos_ != std::string_view::npos;
        }
        while (pos_ < text_.size() && text_[pos_] != '<') pos_ += Step();
        return pos_ < text_.size();
    }

    // Moves past the closing `quote` of a value; false at the end of the text.
    bool SkipQuoted(char quote) {
        for (++pos_; pos_ < text_.size(); pos_ += Step())
            if (text_[pos_] == quote) {
                ++pos_;
                return true;
            }
        return false;
    }

    // When the text at the current place opens a construct `open`, moves past
    // its `close` (or to the end) and answers true.
    bool Skips(std::string_view open, std::string_view close) {
        if (text_.compare(pos_, open.size(), open) != 0) return false;
        const size_t end = text_.find(close, pos_ + open.size());
        pos_ = end == std::string_view::npos ? text_.size() : end + close.size();
        return true;
    }

    void SkipPast(char c) {
        const size_t end = text_.find(c, pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    }

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            if (IsBlank(text_[pos_])) {
                ++pos_;
            } else if (utf8_ && text_.size() - pos_ >= 3 && text_.compare(pos_, 2, "\xEF\xBB") == 0 &&
                       text_[pos_ + 2] == '\xBF') {
                pos_ += 3;
            } else if (utf8_ && text_.size() - pos_ >= 3 && text_.compare(pos_, 2, "\xEF\xBF") == 0 &&
                       (text_[pos_ + 2] == '\xBE' || text_[pos_ + 2] == '\xBF')) {
                pos_ += 3;
            } else {
                return;
            }
        }
    }

    // Moves past "<?xml ...>". The parser reads "version", "encoding" and
    // "standalone" as attributes, whose quoted values may hold '>' and '<',
    // and steps over anything else up to a blank or '>'. False where it gives
    // up on the document. The first declaration outside any element decides
    // how the rest is read.
    bool SkipDeclaration(bool topLevel) {
        pos_ += 4;
        std::string_view encoding;
        while (pos_ < text_.size()) {
            if (At('>')) {
                ++pos_;
                if (topLevel && !encodingKnown_) {
                    encodingKnown_ = true;
                    utf8_ = encoding.empty() || StartsNoCase(encoding, 0, "utf-8") ||
                            StartsNoCase(encoding, 0, "utf8");
                }
                return true;
            }
            SkipBlanks();
            const bool isEncoding = StartsNoCase(text_, pos_, "encoding");
            if (isEncoding || StartsNoCase(text_, pos_, "version") ||
                StartsNoCase(text_, pos_, "standalone")) {
                std::string_view value;
                if (!SkipAttribute(value)) return false;
                if (isEncoding) encoding = value;
            } else {
                while (pos_ < text_.size() && !At('>') && !IsBlank(text_[pos_])) ++pos_;
            }
        }
        return false;
    }

    // Moves past name = value, giving the value without its quotes; false
    // where the parser gives up.
    bool SkipAttribute(std::string_view& value) {
        while (pos_ < text_.size() && ContinuesName(text_[pos_])) ++pos_;
        SkipBlanks();
        if (!At('=')) return false;
        ++pos_;
        SkipBlanks();
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            if (!SkipQuoted(c)) return false;
            value = text_.substr(start + 1, pos_ - start - 2);
            return true;
        }
        for (; pos_ < text_.size() && !IsBlank(text_[pos_]) && !At('/') && !At('>'); ++pos_)
            if (text_[pos_] == '"' || text_[pos_] == '\'') return false;
        value = text_.substr(start, pos_ - start);
        return true;
    }

    // Moves past the start tag; true for "<name .../>". A '>' inside a quoted
    // attribute value does not end the tag.
    bool TagClosesItself() {
        char last = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                if (!SkipQuoted(c)) return false;
                last = c;
                continue;
            }
            ++pos_;
            if (c == '>') return last == '/';
            last = c;
        }
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool utf8_ = false;
    bool encodingKnown_ = false;
};

bool ReadWhole(FILE* file, std::string& text) {
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return std::ferror(file) == 0;
}

// The text as the parser's own file loading hands it on: CR LF and a lone CR
// become LF, and the text ends at its first NUL byte.
std::string WithLineFeeds(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
        if (raw[i] != '\r') {
            text += raw[i];
            continue;
        }
        text += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    return text;
}

// The depth is counted on the very bytes the parser then reads.
XmlLoadStatus LoadOpened(TiXmlDocument& document, FILE* file) {
    std::string raw;
    if (!ReadWhole(file, raw)) return XmlLoadStatus::kUnreadable;
    std::string text = WithLineFeeds(raw);
    raw = std::string();
    if (XmlNestingDepth(text.data(), text.size(), kMaxXmlDepth) > kMaxXmlDepth)
        return XmlLoadStatus::kTooDeep;
    // A UTF-8 sequence cut short by the end of the text makes the parser step
    // up to three bytes past the terminator: those bytes are NULs too.
    text.append(3, '\0');
    document.Clear();
    document.Parse(text.c_str());
    return document.Error() ? XmlLoadStatus::kMalformed : XmlLoadStatus::kLoaded;
}

}  // namespace

size_t XmlNestingDepth(const char* text, size_t length, size_t limit) {
    return DepthScanner(text, length).Run(limit);
}

XmlLoadStatus LoadXmlDocumentStatus(TiXmlDocument& document, const char* path) {
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) return XmlLoadStatus::kUnreadable;
    const XmlLoadStatus status = LoadOpened(document, file);
    std::fclose(file);
    return status;
}

bool LoadXmlDocument(TiXmlDocument& document, const char* path) {
    return LoadXmlDocumentStatus(document, path) == XmlLoadStatus::kLoaded;
}
