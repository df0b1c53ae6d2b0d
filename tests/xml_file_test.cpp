// Loading XML documents through the platform path function.
#include <gtest/gtest.h>

#include "Utility/XmlFile.h"
#include "tests/support/TempDir.h"

namespace {

TEST(XmlFile, LoadsOnlyReadableWellFormedRegularFiles) {
    testsupport::TempDir dir;
    dir.Write("Struct/good.xml", "<Object><BaseProperties/></Object>");
    dir.Write("Struct/bad.xml", "<Object><BaseProperties></Object>");
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {
        {dir.Path() + "Struct\\good.xml", true},  // composed with a backslash
        {dir.Path() + "Struct/good.xml", true},
        {dir.Path() + "Struct/bad.xml", false},
        {dir.Path() + "Struct/missing.xml", false},
        {dir.Path(), false},  // a directory opens here but is no document
        {dir.Path() + "Struct", false},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        EXPECT_EQ(LoadXmlDocument(document, c.path.c_str()), c.loads) << c.path;
    }
}

}  // namespace
