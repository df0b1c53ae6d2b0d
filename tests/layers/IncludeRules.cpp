/*
 * Checks every C++ source under a root against a table of layers. SourcesUnder collects the files,
 * and CheckFile gives each one its layer through LayerOf. It then resolves each include line to a
 * file in the tree and asks MayInclude whether that layer may be included. Parse fills prefixes_
 * and uses_ from the table and must run before any check; a failed Parse leaves the lines before
 * the bad one stored. CheckTree gathers every finding and then sorts them, because the order of
 * the directory walk is not fixed.
 */
#include "tests/layers/IncludeRules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {
namespace {

// Drops everything from the first '#' on, then splits on whitespace, so "layer core src/  # note"
// gives the three words layer, core and src/, and a comment-only line gives none.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool IsSource(const fs::path& path) {
    // The match is exact and case-sensitive: "x.H" or "x.cxx" is not a source and is never
    // checked.
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    return kExtensions.count(path.extension().string()) != 0;
}

bool IsSkippedFolder(const fs::path& folder, const fs::path& root) {
    const std::string name = folder.filename().string();
    if (!name.empty() && name[0] == '.') return true;
    // Only a direct child of the root is judged by its "build" prefix, so "a/build2" is still
    // walked unless it holds a CMakeCache.txt.
    if (folder.parent_path() == root && name.rfind("build", 0) == 0) return true;
    return fs::exists(folder / "CMakeCache.txt");
}

std::vector<fs::path> SourcesUnder(const fs::path& root) {
    std::vector<fs::path> sources;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_directory() && IsSkippedFolder(it->path(), root)) {
            // Stops the iterator from descending into this folder, so nothing beneath it is
            // collected, however deep.
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && IsSource(it->path())) {
            // Stored relative to the root, because LayerOf matches prefixes from the top of the
            // tree.
            sources.push_back(fs::relative(it->path(), root));
        }
    }
    return sources;
}

// The included file relative to the top of the tree, "" when it is not in
// the tree. A quoted include is looked up beside the includer first; an
// angle-bracket one only from the top.
std::string Resolve(const fs::path& root, const fs::path& includer, const std::string& included,
                    bool quoted) {
    std::vector<fs::path> candidates;
    // For the includer "a/b/x.cpp" and the text "../c.h", this candidate normalizes to "a/c.h".
    if (quoted) candidates.push_back((includer.parent_path() / included).lexically_normal());
    candidates.push_back(fs::path(included).lexically_normal());
    for (const fs::path& candidate : candidates) {
        const std::string text = candidate.generic_string();
        // A candidate that still starts with ".." after normalizing points outside the tree and is
        // passed over. The first candidate that names an existing file wins, so for a quoted
        // include the includer's own folder comes before the top of the tree.
        if (text.rfind("..", 0) != 0 && fs::is_regular_file(root / candidate)) return text;
    }
    return "";
}

void CheckFile(const fs::path& root, const fs::path& file, const IncludeRules& rules,
               std::vector<Finding>& findings) {
    const std::string name = file.generic_string();
    const std::string layer = rules.LayerOf(name);
    if (layer.empty()) {
        findings.push_back({name, 0, "belongs to no layer: add its folder to the layer table"});
        return;
    }
    // Group 1 is the opening quote or bracket and group 2 is the included name. A "#include"
    // preceded by anything but whitespace, such as code or "//", does not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::ifstream in(root / file);
    std::string line;
    std::smatch match;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!std::regex_search(line, match, kInclude)) continue;
        const std::string target = Resolve(root, file, match[2].str(), match[1].str() == "\"");
        // Unresolved includes, such as system headers or files missing from the tree, produce no
        // finding.
        if (target.empty()) continue;
        const std::string targetLayer = rules.LayerOf(target);
        // A target that resolves in the tree but has no layer gets the empty layer. Only a "*" in
        // the includer's uses lets that pass.
        if (!rules.MayInclude(layer, targetLayer)) {
            findings.push_back({name, number,
                                layer + " may not include " + target + " (" +
                                    (targetLayer.empty() ? "no layer" : targetLayer) + ")"});
        }
    }
}

}  // namespace

bool IncludeRules::Parse(const std::string& text, std::string& error) {
    std::istringstream stream(text);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number) {
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const bool known = words[0] == "layer" || words[0] == "uses";
        // "layer" needs a name and at least one prefix. "uses" needs only a name, and "uses core"
        // with no layers adds nothing. The first bad line stops the parse, and the lines before it
        // stay stored.
        if (!known || words.size() < 2 || (words[0] == "layer" && words.size() < 3)) {
            error = "line " + std::to_string(number) + ": expected \"layer NAME PREFIX...\" or \"uses NAME LAYER...\"";
            return false;
        }
        for (size_t i = 2; i < words.size(); ++i) {
            // A prefix that is listed again is moved to the later layer, since the map keeps one
            // layer per prefix.
            if (words[0] == "layer") prefixes_[words[i]] = words[1];
            else uses_[words[1]].insert(words[i]);
        }
    }
    return true;
}

std::string IncludeRules::LayerOf(const std::string& path) const {
    std::string best;
    std::string layer;
    for (const auto& [prefix, name] : prefixes_) {
        // This is a plain string prefix, not a folder match. With "Utility/" for A and
        // "Utility/Ini" for B, the path "Utility/IniFile.h" goes to B, the longer prefix. Prefixes
        // are unique map keys, so two prefixes of the same length cannot both match.
        if (path.rfind(prefix, 0) == 0 && prefix.size() > best.size()) {
            best = prefix;
            layer = name;
        }
    }
    return layer;
}

bool IncludeRules::MayInclude(const std::string& from, const std::string& to) const {
    // A layer may always include itself. The empty "no layer" is excluded here, so two files
    // without a layer are not allowed to include each other.
    if (from == to && !to.empty()) return true;
    const auto it = uses_.find(from);
    return it != uses_.end() && (it->second.count("*") != 0 || it->second.count(to) != 0);
}

std::vector<Finding> CheckTree(const fs::path& root, const IncludeRules& rules, int* filesChecked) {
    const std::vector<fs::path> sources = SourcesUnder(root);
    std::vector<Finding> findings;
    for (const fs::path& file : sources) CheckFile(root, file, rules, findings);
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    // This counts every source collected, including those reported as belonging to no layer.
    if (filesChecked != nullptr) *filesChecked = static_cast<int>(sources.size());
    return findings;
}

std::string FormatFinding(const Finding& finding) {
    // A line of 0 drops the ":N" part, giving "file: message".
    const std::string where = finding.line > 0 ? ":" + std::to_string(finding.line) : "";
    return finding.file + where + ": " + finding.message;
}

}  // namespace layers
