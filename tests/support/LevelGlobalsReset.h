// ResetLevelGlobals: puts the level system's process-wide pointers back to
// their state at library load (all null), so that a test, benchmark or fuzz
// run that links the module in-process starts from a freshly loaded library.
// Call it before making a LevelSystem and after destroying it.
#pragma once

namespace testsupport {

void ResetLevelGlobals();

}  // namespace testsupport
