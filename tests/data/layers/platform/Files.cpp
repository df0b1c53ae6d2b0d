// fixture: the platform layer knows no contract
#include "Utility/IVarList.h"
