// IModuleCreator: a module factory, one link of the library's factory list.
//
// The host walks the list by reading `next` directly, starting from what
// ZoGameLogic_GetModuleCreator returns, asks each factory for its name and
// calls Create to get the module. The factory owns its module: its destructor
// (run when the library is unloaded) calls the module's Shut, destroys it and
// sets `module` back to null.
//
// Slot order (GetName, destructor, Create) and the field order (`next`, then
// `module`, right after the virtual table pointer) are part of the host
// contract.
#pragma once

#include "module/IModule.h"

class IModuleCreator {
public:
    virtual const char* GetName() = 0;
    // Pure, but with a body: shuts down and destroys the module, if any.
    virtual ~IModuleCreator() = 0;
    // Returns the factory's one module, making it on the first call.
    virtual IModule* Create() = 0;

    IModuleCreator* next;
    IModule* module;

protected:
    // Links this factory in as the new head of the library's factory list.
    IModuleCreator();
};
