// IncludeRules: the layers of the source tree and which layer may include
// which, read from a small table (cmake/layers.txt), and the check of every
// `#include` line of a tree against it.
//
// A table line is one of
//   layer NAME PREFIX...   files whose path from the top of the tree starts
//                          with PREFIX belong to NAME (longest prefix wins);
//   uses NAME LAYER...     NAME may include these layers besides itself
//                          ("*" for any layer).
// Blank lines and text after '#' are ignored.
//
// A quoted include is looked up beside the including file first, then from
// the top of the tree; one in angle brackets from the top only. One found in
// neither place (a system header) is not checked. Not thread-safe; no state outside the objects.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers {

class IncludeRules {
public:
    // Reads the table; on a malformed line answers false and sets `error`
    // to "line N: why".
    bool Parse(const std::string& text, std::string& error);

    // The layer of a path relative to the top of the tree, "" for none.
    std::string LayerOf(const std::string& path) const;
    bool MayInclude(const std::string& from, const std::string& to) const;

private:
    std::map<std::string, std::string> prefixes_;  // prefix -> layer
    std::map<std::string, std::set<std::string>> uses_;
};

struct Finding {
    std::string file;  // relative to the top of the tree
    int line = 0;      // 1-based; 0 for a finding about the whole file
    std::string message;
};

// Checks every C++ source and header under `root`, skipping hidden folders,
// top-level folders whose name starts with "build" and any folder holding a
// CMakeCache.txt. Findings are sorted by file and line.
std::vector<Finding> CheckTree(const std::filesystem::path& root, const IncludeRules& rules,
                               int* filesChecked = nullptr);

// "file:line: message", the form compilers use, so editors can jump to it.
std::string FormatFinding(const Finding& finding);

}  // namespace layers
