// TableText: the cells of the designer commands' text tables.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace refhost {

// `text` padded with blanks on the left to `width` characters.
std::string RightAligned(const std::string& text, size_t width);

// Hours as the reports print them: two decimals in the table ("2.50"),
// four in CSV and JSON.
std::string PaceHours(double hours, int decimals = 2);

// Where a report goes as it is made: to a stream a piece at a time (no
// command holds its whole report, whatever the number of levels), or into
// a string.
class ReportOut {
public:
    explicit ReportOut(FILE* file) : file_(file) {}
    explicit ReportOut(std::string& text) : text_(&text) {}
    ReportOut& operator<<(const std::string& piece);

private:
    FILE* file_ = nullptr;
    std::string* text_ = nullptr;
};

// What `write` (a function of a ReportOut&) reports, as a string.
template <typename Write>
std::string Gathered(Write&& write) {
    std::string text;
    ReportOut out(text);
    write(out);
    return text;
}

}  // namespace refhost
