// fixture: tests may include anything
#include "level/LevelSystem.h"
#include "refhost/lib/Curve.cpp"
