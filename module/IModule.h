// IModule: the base of every game-logic module that the host drives.
//
// The host calls Init, then AfterInit (only after Init succeeded), with its
// kernel; Shut is called by the factory's destructor when the library is
// unloaded, when no kernel is at hand. A true result means success.
//
// Slot order is part of the host contract: destructor, Init, AfterInit, Shut.
// Modules add their own operations after these four slots.
#pragma once

class IKernel;

class IModule {
public:
    virtual ~IModule() {}
    virtual bool Init(IKernel* /*kernel*/) { return true; }
    virtual bool AfterInit(IKernel* /*kernel*/) { return true; }
    virtual bool Shut() { return true; }
};
