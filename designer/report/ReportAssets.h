// The style sheet and the script of a report page, inlined into it.
#pragma once

namespace refhost {

extern const char kReportStyle[];
// The linear/log switch and the hover box over the charts' columns; reads
// its numbers from the page's "report-data" block.
extern const char kReportScript[];

}  // namespace refhost
