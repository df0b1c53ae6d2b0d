// fixture: a utility unit
#pragma once
#include "Utility/IVarList.h"
