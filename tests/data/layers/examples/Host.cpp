// fixture: an installed consumer sees the contracts only
#include "host/IKernel.h"
#include "Utility/VarList.h"
