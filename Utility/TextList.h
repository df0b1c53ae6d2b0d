// TextList: cutting texts into variant lists, trimming, directory paths, and
// per-nation values from configuration texts.
//
// Pieces are appended to the caller's list as string entries (copied; the
// list owns them). The functions keep no state; the kernel passed to
// GetNationValue is borrowed for the call.
#pragma once

#include <cstdint>
#include <string>

#include "host/ObjectId.h"

class IKernel;
class IVarList;

// Appends the pieces of `text` between `delimiter` characters, empty pieces
// included: n delimiters give n + 1 pieces ("" gives one empty piece).
// A null text appends nothing. Pieces of any length are kept whole.
void SplitText(IVarList& out, const char* text, char delimiter);

// Appends the pieces of `text` separated by runs of any character of
// `delimiters`; delimiters at the start and the end are dropped and no empty
// piece is produced, except one for an empty text. With maxSplits m > 0 at
// most m cuts are made (a leading run counts as one) and the last piece holds
// the unsplit rest; 0 means no limit.
void SplitString(IVarList& out, const std::string& text, const std::string& delimiters,
                 int32_t maxSplits);

// Removes blanks, tabs and carriage returns (not line feeds) from the end
// and/or the start of `text`, in place.
void TrimString(std::string& text, bool trimStart, bool trimEnd);

// `path` with every '/' turned into '\' and one '\' appended when it does not
// already end in one. An empty path stays empty.
std::string NormalizeDirPath(const std::string& path);

// Reads "value,nation;value,nation;..." for the object's int property
// "Nation": the value of the first pair whose nation matches, -1 when none
// does. A text without ';' is one plain value, whatever the nation.
int32_t GetNationValue(IKernel* kernel, const std::string& config, const ObjectId& obj);
