/*
 * Pads and formats text-table cells, and sends each report piece into the string if one was given,
 * otherwise to the FILE stream.
 */
#include "designer/shared/TableText.h"

#include <cstdio>

namespace refhost {

std::string RightAligned(const std::string& text, size_t width) {
    // Longer text is kept whole: "abc" at width 2 stays "abc".
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string PaceHours(double hours, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, hours);
    return text;
}

ReportOut& ReportOut::operator<<(const std::string& piece) {
    if (text_ != nullptr)
        *text_ += piece;
    else
        std::fwrite(piece.data(), 1, piece.size(), file_);
    return *this;
}

}  // namespace refhost
