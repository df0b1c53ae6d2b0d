/*
 * Builds the small strings a report page is made of: HtmlText escapes a text, Element wraps markup
 * in a tag, and Row, Cell, NumberCell, Heads and Note build on Element for tables and notes. Only
 * Cell escapes what it is given. Element, Row and Note take markup as it is, and Heads writes its
 * fixed titles unescaped.
 */
#include "designer/report/ReportHtml.h"

#include "designer/check/DataCheck.h"

namespace refhost {

std::string HtmlText(const std::string& text) {
    const TextEncoding encoding = DetectEncoding(text);
    // Text that is neither ASCII nor UTF-8 is first passed through EscapeBytes, and that result is
    // then escaped like any other text.
    const bool utf8 = encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8;
    std::string out;
    for (const char c : utf8 ? text : EscapeBytes(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // The apostrophe is escaped too, so the result also fits an attribute quoted with single
        // quotes.
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Element(const char* tag, const std::string& html, const std::string& attributes) {
    return std::string("<") + tag + (attributes.empty() ? "" : " " + attributes) + ">" + html + "</" + tag +
           ">";
}

std::string Row(const std::vector<std::string>& cells, const std::string& attributes) {
    std::string row;
    for (const std::string& cell : cells) row += cell;
    return Element("tr", row, attributes) + "\n";
}

std::string Cell(const std::string& text, const std::string& attributes) {
    return Element("td", HtmlText(text), attributes);
}

std::string NumberCell(int64_t value) { return Cell(std::to_string(value), "class=\"number\""); }

std::string Heads(const std::vector<const char*>& titles) {
    std::string row;
    for (const char* title : titles) row += Element("th", title);
    return Element("thead", Element("tr", row)) + "\n";
}

std::string Note(const std::string& html) { return Element("p", html, "class=\"note\"") + "\n"; }

}  // namespace refhost
