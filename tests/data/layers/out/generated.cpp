// fixture: skipped with its build folder
#include "level/LevelSystem.h"
