// ReportPage: the report as one self-contained HTML page: its style and its
// script inline, nothing fetched, every text from the designer's files
// escaped.
#pragma once

#include <string>

#include "designer/report/ReportInputs.h"

namespace refhost {

// `made` is the date shown in the header.
std::string RenderReportPage(const ReportOptions& options, const ReportInputs& in, const std::string& made);

// `text` for an HTML text node or a quoted attribute: UTF-8 kept, other
// bytes as \xNN, markup characters as entities.
std::string HtmlText(const std::string& text);

}  // namespace refhost
