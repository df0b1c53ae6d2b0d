// The level system's process-wide pointers.
//
// One of each per process, null at load. LevelSystem::Init writes them (the
// module instance first, the siblings in lookup order) and nothing clears
// them; everything else only reads them, on the host's logic thread, without
// locks. None is owned: the instance belongs to the factory, the siblings to
// the host. Callbacks, the experience-change handler and the script functions
// reach the module only through g_levelSystem, and test it for null, because
// a host may call them before Init.
#pragma once

class LevelSystem;
class ISysInfoSystem;
class IAreaPublicSystem;
class IMultiPrizeSystem;
class ICriticalManagerSystem;

namespace level {

// The one LevelSystem. Written by Init as its first step; survives a failed Init.
extern LevelSystem* g_levelSystem;
// "SysInfoSystem": messages to players. Written by Init.
extern ISysInfoSystem* g_sysInfo;
// "AreaPublicSystem": looked up by Init and kept; no operation is called on it.
extern IAreaPublicSystem* g_areaPublic;
// "MultiPrizeSystem": the server-wide prize multiplier. Written by Init.
extern IMultiPrizeSystem* g_multiPrize;
// "CriticalManagerSystem": delivers changes of "PlayerExp". Written by Init.
extern ICriticalManagerSystem* g_criticalManager;

}  // namespace level
