// DataCheck: what `levelhost check` tells a game designer about the two data
// files the level system reads, "Rule\LevelDefine.ini" and
// "Struct/LevelSystem.xml".
//
// The module itself drops whatever it cannot use without a word: malformed
// lines, levels out of range, a misspelled header. The checker reads each
// file with the module's own readers (CIniFile and IniParseInteger for the
// level table, TinyXML through LoadXmlDocument for the schema) and lists
// every such place with its line number and a plain reason.
//
// CIniFile keeps no line numbers, so ScanIniText runs the reader's own line
// parser (Utility/IniLines.h) over the raw bytes and says, for each line,
// what the reader makes of it.
//
// Results are plain values that own their strings; they keep no pointer into
// the files or the readers. Calls share no state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Utility/IniLines.h"

namespace refhost {

// One thing to fix. `line` counts lines as an editor does (CR LF, LF or a
// lone CR end a line), from 1; 0 stands for the file as a whole. `code` is a
// short fixed identifier ("level-repeated"), `message` a plain ASCII reason
// in which bytes of the file that are not printable ASCII appear as \xNN.
struct DataFinding {
    std::string file;
    int line = 0;
    std::string code;
    std::string message;
};

// ---- The INI line scan ------------------------------------------------------

// What CIniFile::LoadFromFile does with each line that is not blank, from
// the reader's own line parser (Utility/IniLines.h), with line numbers.
struct IniScanLine {
    int number = 0;
    IniLineKind kind = IniLineKind::Comment;
    std::string text;     // the line trimmed of spaces and tabs
    size_t section = 0;   // Header, Item: the reader's section index
    bool reopens = false;  // Header: the section was opened by an earlier header
    std::string key;      // Item: trimmed text before the first "="
    std::string value;    // Item: trimmed text after it
};

struct IniScan {
    std::vector<IniScanLine> lines;         // in file order
    std::vector<std::string> sections;  // by index, spelled as first seen
    bool byteOrderMark = false;         // the file starts with EF BB BF
};

IniScan ScanIniText(const std::string& bytes);

// ---- The two files ----------------------------------------------------------

// The level definition file as the module takes it: `maxLevel` is the M it
// uses (100 when missing or refused) and `levels` every E[L] it sets from
// the file (last line wins), as the signed value it compares.
struct LevelDefineCheck {
    bool read = false;  // false: the file is missing or unreadable
    std::vector<DataFinding> findings;
    int32_t maxLevel = 0;
    std::map<int32_t, int32_t> levels;
};
LevelDefineCheck CheckLevelDefine(const std::string& path);

struct SchemaCheck {
    bool read = false;  // false: the file is missing or unreadable
    std::vector<DataFinding> findings;
};
SchemaCheck CheckLevelSchema(const std::string& path);

struct LevelCurve;
// A "module-differs" finding when the curve a module answers (LevelCurve)
// is not the table the checker read from `file`.
std::vector<DataFinding> CompareWithModule(const std::string& file, const std::string& module,
                                           const LevelDefineCheck& levels,
                                           const LevelCurve& curve);

// ---- The command ------------------------------------------------------------

constexpr int kCheckClean = 0;
constexpr int kCheckFindings = 1;
constexpr int kCheckMissingFile = 2;

// Checks both files under `resources` (a directory; a trailing '/' is
// optional), runs the module library `module` on them and compares its
// curve, and prints the findings to `out`: one "file:line: message [code]"
// line each and a summary, or with `json` one JSON document. Returns
// kCheckClean, kCheckFindings or kCheckMissingFile (which wins).
int RunDataCheck(const std::string& module, const std::string& resources, bool json, FILE* out);

// Helpers shared by the checks. A file's bytes, false when it cannot be read
// whole (or is not a regular file); `path` may use '\' like the module's.
bool ReadDataFile(const std::string& path, std::string& bytes);
// `text` for a message: quoted, bytes outside printable ASCII as \xNN, cut
// at 40 characters with "...".
std::string QuoteForMessage(const std::string& text);

}  // namespace refhost
