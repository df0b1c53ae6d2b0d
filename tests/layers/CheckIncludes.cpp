// check_includes ROOT TABLE: checks every #include "..." under ROOT against the
// layer table. Prints one line per wrong include; exit status 0 when there is
// none, 1 when there is, 2 when the table cannot be read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/layers/IncludeRules.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_includes ROOT TABLE\n");
        return 2;
    }
    std::ifstream table(argv[2]);
    if (!table) {
        std::fprintf(stderr, "cannot open the layer table %s\n", argv[2]);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    layers::IncludeRules rules;
    std::string error;
    if (!rules.Parse(text, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 2;
    }
    int files = 0;
    const auto findings = layers::CheckTree(argv[1], rules, &files);
    for (const auto& finding : findings) std::printf("%s\n", layers::FormatFinding(finding).c_str());
    std::printf("%d files checked, %zu wrong includes\n", files, findings.size());
    return findings.empty() ? 0 : 1;
}
