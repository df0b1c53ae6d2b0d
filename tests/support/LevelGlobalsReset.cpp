/*
 * Sets each process-wide level pointer that the module keeps back to null.
 */
#include "tests/support/LevelGlobalsReset.h"

#include "level/LevelGlobals.h"

void testsupport::ResetLevelGlobals() {
    level::g_levelSystem = nullptr;
    level::g_sysInfo = nullptr;
    level::g_areaPublic = nullptr;
    level::g_multiPrize = nullptr;
    level::g_criticalManager = nullptr;
}
