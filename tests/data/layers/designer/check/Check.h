// fixture: a designer command's header, which the host may not see
#pragma once
#include "refhost/lib/Curve.cpp"
