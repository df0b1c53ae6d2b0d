// DataCheck: what `levelhost check` tells a game designer about the two data
// files the level system reads, "Rule\LevelDefine.ini" and
// "Struct/LevelSystem.xml".
//
// The module itself drops whatever it cannot use without a word: malformed
// lines, levels out of range, a misspelled header. The checker lists every
// such place with its line number and a plain reason. The INI reader keeps no
// line numbers, so the level file check runs the reader's own line parser
// (Utility/IniLines.h) over the raw bytes, which says for each line what the
// reader makes of it, and reads numbers with IniParseInteger; the schema is
// read with TinyXML through LoadXmlDocumentStatus. It then starts the module
// library it is given on the same files (StartModuleOn), compares the curve
// the module answers with its own reading, and runs the scripts the module
// calls.
//
// Results are plain values that own their strings; they keep no pointer into
// the files or the readers. Calls share no state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "designer/shared/Command.h"
#include "designer/shared/QuotedText.h"
#include "designer/shared/TextEncoding.h"
#include "refhost/lib/ExitStatus.h"

namespace refhost {

// An error is a place where the module drops, misreads or stops; a warning
// may be meant (a falling curve, a section for another system). Only errors
// make `check` fail.
enum class Severity { Error, Warning };

// One thing to fix. `line` counts lines as an editor does (CR LF, LF or a
// lone CR end a line), from 1; 0 stands for the file as a whole. `code` is a
// short fixed identifier ("level-repeated"), `message` a plain reason in
// which texts of the file are quoted as their bytes: `encoding` says how to
// read them (control characters are already \xNN).
struct DataFinding {
    DataFinding() = default;
    DataFinding(std::string file, int line, std::string code, std::string message)
        : file(std::move(file)), line(line), code(std::move(code)), message(std::move(message)),
          severity(SeverityOf(this->code)) {}

    std::string file;
    int line = 0;
    std::string code;
    std::string message;
    Severity severity = Severity::Error;
    TextEncoding encoding = TextEncoding::Ascii;
    bool accepted = false;  // listed in the accept file beside the data

    // The usual severity of a code; a few findings pick another.
    static Severity SeverityOf(const std::string& code);
    // Every code `check` reports, for the accept file.
    static bool IsKnownCode(const std::string& code);
};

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
// Hands each finding to `sink` as it is made, in line order (the result's
// findings stay empty), so a file of millions of lines is checked without
// keeping its findings; the second form collects them in the result.
using FindingSink = std::function<void(const DataFinding&)>;
LevelDefineCheck CheckLevelDefine(const std::string& path, const FindingSink& sink);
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

// ---- Encodings --------------------------------------------------------------

// DetectEncoding and EncodingName: designer/shared/TextEncoding.h.
// An "encoding-utf16"/"encoding-utf32" error (the module finds nothing it can
// use) or an "encoding-unknown" warning; false for ASCII, UTF-8 and GBK.
bool EncodingFinding(const std::string& file, TextEncoding encoding, DataFinding& finding);
// A message for a terminal: the file's bytes decoded to UTF-8, or as \xNN
// where they do not decode.
std::string DecodeForTerminal(const std::string& text, TextEncoding encoding);
// Every byte outside printable ASCII as \xNN: the bytes kept, for tools.
std::string EscapeBytes(const std::string& text);

// ---- Scripts ----------------------------------------------------------------

class Host;
// Runs the game's scripts that the module calls, on a started host: the
// level-up script's "on_levelup" (a player rising from 1 to 2) and the AFK
// script's "GetFarmAFKExpMul", which must answer a float. `directory` ends
// with '/'. `files` counts the script files found.
std::vector<DataFinding> CheckScripts(Host& host, const std::string& directory, size_t& files);

// ---- Accepted findings ------------------------------------------------------

// The accept file beside the data: one finding per line as
// "CODE [FILE[:LINE]]" (FILE relative to the data directory), "#" comments.
constexpr const char* kAcceptFile = "check-accept.txt";
// The accept file under `directory`, read once: Accepts tells whether it
// lists each finding, as the findings come; Problems gives, once they have
// all come, a warning for each of its lines that is malformed or matched
// nothing.
class AcceptList {
public:
    explicit AcceptList(const std::string& directory);
    ~AcceptList();
    AcceptList(const AcceptList&) = delete;
    AcceptList& operator=(const AcceptList&) = delete;

    // Whether a line of the file accepts the finding; every such line
    // counts as used.
    bool Accepts(const DataFinding& finding);
    std::vector<DataFinding> Problems() const;

    struct Entry;  // one line of the file

private:
    std::string directory_;
    std::string path_;
    std::vector<Entry> entries_;
    std::vector<DataFinding> badLines_;
};
// The same for findings gathered first: marks them and appends the problems.
void ApplyAcceptFile(const std::string& directory, std::vector<DataFinding>& findings);

// ---- The command ------------------------------------------------------------

// Checks both files under `resources` (a directory; a trailing '/' is
// optional), runs the module library `module` on them (its curve against the
// file, the scripts it calls), applies the accept file, and prints the
// findings to `out`: one "file:line: error: message [code]" line each and a
// summary, or with `json` one JSON document. Returns kExitOk (no error that
// is not accepted), kExitFailure (errors) or kExitUsage (a file is missing,
// which wins).
ExitStatus RunDataCheck(const std::string& module, const std::string& resources, bool json,
                        FILE* out);

// The same check, each finding handed to `sink` as it is made (marked when
// the accept file lists it); `files` counts the files read. Returns the
// status RunDataCheck returns.
ExitStatus CheckResources(const std::string& module, const std::string& resources,
                          const FindingSink& sink, size_t& files);

// The row of the command table.
Command CheckCommand();

}  // namespace refhost
