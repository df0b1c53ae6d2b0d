/*
 * Makes the "C" locale once per process and installs it on the calling thread for a scope's life.
 */
#include "platform/Locale.h"

namespace platform {

locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

// A null previous_ means nothing was installed, so the destructor restores nothing.
ClassicLocaleScope::ClassicLocaleScope()
    : previous_(ClassicLocale() ? uselocale(ClassicLocale()) : static_cast<locale_t>(0)) {}

ClassicLocaleScope::~ClassicLocaleScope() {
    if (previous_) uselocale(previous_);
}

}  // namespace platform
