// The sibling logic modules the level system leans on. They live outside this
// library; the level system finds each by name with IKernel::FindLogicModule
// in Init and calls only the operations declared here.
//
// Each derives from IModule: its first four virtual slots are IModule's, and
// its own operations follow at the places the host fixes. Where a called
// operation is not the module's first, the operations before it are declared
// as reserved slots so that the called one lands at its fixed place; they
// have empty default bodies because this library never calls them.
//
// Slot order of every interface here is part of the host contract.
#pragma once

#include <cstdint>

#include "host/IKernel.h"
#include "host/ObjectId.h"
#include "module/IModule.h"

class IVarList;

// "CriticalManagerSystem": delivers changes of watched properties.
class ICriticalManagerSystem : public IModule {
public:
    // Makes `func` attachable under `name` ("LevelSystem::C_OnExpChanged").
    virtual bool RegisterCriticalFunc(IKernel* kernel, CriticalFunction func, const char* name) = 0;
    // From now on every change of obj's `property` calls the function
    // registered under `name`, with the old value.
    virtual bool AddCritical(IKernel* kernel, const ObjectId& obj, const char* property,
                             const char* name) = 0;
};

// "SysInfoSystem": system-information messages to players.
class ISysInfoSystem : public IModule {
public:
    // kind 1 for ordinary messages, 2 for the "no experience" notice;
    // id is a numeric text ("2001"); args may be empty.
    virtual bool SendSysInfo(IKernel* kernel, const ObjectId& player, int kind, const char* id,
                             const IVarList& args) = 0;
};

// "UnenthrallSystem": the anti-addiction state of a player.
class IUnenthrallSystem : public IModule {
public:
    // 2 = experience halved, 3 = no experience, anything else = no cut.
    virtual int GetUnenthrallState(IKernel* kernel, const ObjectId& player, uint32_t reason) = 0;
};

// "GameWorldSystem": world-wide settings by key.
class IGameWorldSystem : public IModule {
public:
    // The setting's text ("" for an unknown key). Valid until the next call.
    virtual const char* GetWorldConfig(IKernel* kernel, const char* key) = 0;
};

// "MultiPrizeSystem": server-wide prize multipliers. GetPrizeMul is the
// module's sixth operation.
class IMultiPrizeSystem : public IModule {
public:
    // Reserved: the module's first five operations, unused by this library.
    virtual void ReservedPrizeSlot1() {}
    virtual void ReservedPrizeSlot2() {}
    virtual void ReservedPrizeSlot3() {}
    virtual void ReservedPrizeSlot4() {}
    virtual void ReservedPrizeSlot5() {}
    // Extra multiplier of a prize kind, 0.0 for none (used as 1.0 + value).
    virtual float GetPrizeMul(IKernel* kernel, int kind) = 0;
};

// "GuildSystem" and "AreaPublicSystem": must exist, no operation is called.
class IGuildSystem : public IModule {};
class IAreaPublicSystem : public IModule {};
