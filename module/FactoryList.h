// The library's factory list head: null at load until the static factory
// links itself in during static initialisation.
#pragma once

class IModuleCreator;

IModuleCreator* FactoryListHead();
