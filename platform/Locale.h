// Locale: numbers are read and printed the same way whatever locale the
// host process set ('.' as the decimal point, no grouping).
#pragma once

#include <locale.h>

namespace platform {

// The "C" locale, made once per process; null only when it could not be
// made, and then the callers fall back to the process's locale.
locale_t ClassicLocale();

// Makes the "C" locale the calling thread's for the scope's life (for the
// printf family, which takes no locale argument), then restores the old one.
class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace platform
