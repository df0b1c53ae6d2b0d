// A library built from the module's core that converts texts on every path
// of the code-page layer (table, UTF-8, ICU's converter), for the unload
// test.
#include <cstddef>
#include <string>

#include "Utility/TextConvert.h"
#include "platform/Export.h"

extern "C" LEVELMODULE_EXPORT size_t ConvertSampleTexts() {
    size_t units = 0;
    units += StringToWideStr("\xC4\xE3\xBA\xC3", 936).size();
    units += WideStrToString(u"\u4F60\u597D", 936).size();
    units += Utf8ToWideStr("\xE4\xBD\xA0").size();
    units += WideStrToString(u"caf\u00E9", 1252).size();
    units += StringToWideStr("caf\xE9", 1252).size();
    return units;
}
