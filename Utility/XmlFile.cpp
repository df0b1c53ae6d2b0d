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

// Scans the text after a '<', one markup construct at a time.
class DepthScanner {
public:
    DepthScanner(const char* text, size_t length) : text_(text, length) {}

    size_t Run(size_t limit) {
        size_t depth = 0;
        size_t deepest = 0;
        while (deepest <= limit) {
            pos_ = text_.find('<', pos_);
            if (pos_ == std::string_view::npos) break;
            ++pos_;
            if (Skips("!--", "-->") || Skips("![CDATA[", "]]>")) continue;
            if (At('/')) {
                if (depth > 0) --depth;
                SkipPast('>');
            } else if (pos_ < text_.size() && StartsElementName(text_[pos_])) {
                if (!TagClosesItself() && ++depth > deepest) deepest = depth;
            } else {
                SkipPast('>');  // declarations, DOCTYPE and other unknown markup
            }
        }
        return deepest;
    }

private:
    bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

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

    // Moves past the start tag; true for "<name .../>". A '>' inside a quoted
    // attribute value does not end the tag.
    bool TagClosesItself() {
        char quote = 0;
        char last = 0;
        for (; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++pos_;
                return last == '/';
            }
            last = c;
        }
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool ReadWhole(FILE* file, std::string& text) {
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return std::ferror(file) == 0;
}

XmlLoadStatus LoadOpened(TiXmlDocument& document, FILE* file) {
    std::string text;
    if (!ReadWhole(file, text)) return XmlLoadStatus::kUnreadable;
    if (XmlNestingDepth(text.data(), text.size(), kMaxXmlDepth) > kMaxXmlDepth)
        return XmlLoadStatus::kTooDeep;
    text = std::string();
    std::rewind(file);
    return document.LoadFile(file) ? XmlLoadStatus::kLoaded : XmlLoadStatus::kMalformed;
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
