// fixture: the level layer uses the utility layer
#pragma once
#include "Utility/VarList.h"
#include "host/IKernel.h"
#include <string>
#include "tinyxml.h"
