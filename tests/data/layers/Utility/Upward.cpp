// fixture: utility reaches up into level, once by a relative path
#include "Utility/VarList.h"
#include "level/LevelSystem.h"
  #  include "../level/LevelSystem.h"
