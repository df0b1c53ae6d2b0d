// ReportPage: the report as one self-contained HTML page: its style and its
// script inline, nothing fetched, every text from the designer's files
// escaped (ReportHtml.h).
#pragma once

#include <string>

#include "designer/report/ReportInputs.h"

namespace refhost {

// `made` is the date shown in the header.
std::string RenderReportPage(const ReportOptions& options, const ReportInputs& in, const std::string& made);

}  // namespace refhost
