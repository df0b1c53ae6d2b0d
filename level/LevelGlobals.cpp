/*
 * Storage for the pointers declared in LevelGlobals.h; each starts null until Init writes it.
 */
#include "level/LevelGlobals.h"

namespace level {

LevelSystem* g_levelSystem = nullptr;
ISysInfoSystem* g_sysInfo = nullptr;
IAreaPublicSystem* g_areaPublic = nullptr;
IMultiPrizeSystem* g_multiPrize = nullptr;
ICriticalManagerSystem* g_criticalManager = nullptr;

}  // namespace level
