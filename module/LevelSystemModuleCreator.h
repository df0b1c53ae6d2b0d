// LevelSystemModuleCreator: the library's one factory. It makes the one
// LevelSystem on the first Create and answers the same object afterwards.
#pragma once

#include "module/IModuleCreator.h"

class LevelSystemModuleCreator final : public IModuleCreator {
public:
    const char* GetName() override { return "LevelSystem"; }
    ~LevelSystemModuleCreator() override = default;
    IModule* Create() override;
};
