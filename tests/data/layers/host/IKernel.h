// fixture: a contract
#pragma once
