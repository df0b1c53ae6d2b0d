// fixture: a contract inside Utility/
#pragma once
#include "host/IKernel.h"
