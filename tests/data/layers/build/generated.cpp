// fixture: build folders are not checked
#include "level/LevelSystem.h"
