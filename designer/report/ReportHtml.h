// ReportHtml: the few pieces of HTML a report page is built from. Texts
// that come from the designer's files go through HtmlText; tags and
// attributes given here are the page's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

// `text` for an HTML text node or a quoted attribute: UTF-8 kept, other
// bytes as \xNN, markup characters as entities.
std::string HtmlText(const std::string& text);

// <tag attributes>html</tag>; `html` is markup already.
std::string Element(const char* tag, const std::string& html, const std::string& attributes = "");
// A table row of cells that are markup already, ending the line.
std::string Row(const std::vector<std::string>& cells, const std::string& attributes = "");
// A cell of text (escaped here), and a right-aligned number.
std::string Cell(const std::string& text, const std::string& attributes = "");
std::string NumberCell(int64_t value);
// A table head of fixed titles.
std::string Heads(const std::vector<const char*>& titles);
// A paragraph in the page's grey, of markup.
std::string Note(const std::string& html);

}  // namespace refhost
