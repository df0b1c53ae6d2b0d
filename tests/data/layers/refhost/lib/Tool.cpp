// fixture: the reference host reaching up into the designer tools
#include "designer/check/Check.h"
