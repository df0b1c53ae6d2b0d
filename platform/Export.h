// Symbol visibility: the library is built with hidden visibility, and only
// what carries LEVELMODULE_EXPORT reaches the dynamic symbol table.
#pragma once

#define LEVELMODULE_EXPORT __attribute__((visibility("default")))
