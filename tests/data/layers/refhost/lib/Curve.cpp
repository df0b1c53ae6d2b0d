// fixture: the reference host builds the module itself
#include "Utility/VarList.h"
#include "level/LevelSystem.h"
#include <level/LevelSystem.h>
#include <string>
