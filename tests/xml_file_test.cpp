// Loading XML documents through the platform path function, and the depth
// measure that keeps deeply nested documents away from the recursive parser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Utility/XmlFile.h"
#include "tests/support/TempDir.h"

namespace {

std::string Nested(const std::string& open, const std::string& close, size_t levels) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += open;
    for (size_t i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(XmlFile, LoadsOnlyReadableWellFormedRegularFiles) {
    testsupport::TempDir dir;
    dir.Write("Struct/good.xml", "<Object><BaseProperties/></Object>");
    dir.Write("Struct/bad.xml", "<Object><BaseProperties></Object>");
    dir.Write("Struct/limit.xml", Nested("<a>", "</a>", kMaxXmlDepth));
    dir.Write("Struct/deep.xml", Nested("<a>", "</a>", kMaxXmlDepth + 1));
    // Deep enough to overflow the stack in the recursive parser.
    dir.Write("Struct/abyss.xml", Nested("<a x='1'>", "</a>", 40000));
    // Read as the parser reads it (UTF-8, CR LF as LF), each "\xF0" takes the
    // line end and the '<' after it, so every "</a>" is text and the elements
    // nest 300 deep; the bytes as stored show an end tag for every start tag.
    std::string crlf = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 300; ++i) crlf += "<a>\xF0\r\n<</a>";
    dir.Write("Struct/crlf.xml", crlf);
    dir.Write("Struct/cut.xml", "<?xml version=\"1.0\"?><a>x\xF0");
    ASSERT_EQ(::mkfifo((dir.Path() + "Struct/pipe.xml").c_str(), 0600), 0);
    struct Case {
        std::string path;
        XmlLoadStatus status;
    } cases[] = {
        {dir.Path() + "Struct\\good.xml", XmlLoadStatus::kLoaded},  // composed with a backslash
        {dir.Path() + "Struct/good.xml", XmlLoadStatus::kLoaded},
        {dir.Path() + "Struct/bad.xml", XmlLoadStatus::kMalformed},
        {dir.Path() + "Struct/limit.xml", XmlLoadStatus::kLoaded},
        {dir.Path() + "Struct/deep.xml", XmlLoadStatus::kTooDeep},
        {dir.Path() + "Struct/abyss.xml", XmlLoadStatus::kTooDeep},
        {dir.Path() + "Struct/crlf.xml", XmlLoadStatus::kTooDeep},
        {dir.Path() + "Struct/cut.xml", XmlLoadStatus::kMalformed},  // ends inside a character
        {dir.Path() + "Struct/missing.xml", XmlLoadStatus::kUnreadable},
        {dir.Path() + "Struct/pipe.xml", XmlLoadStatus::kUnreadable},  // no writer: no hang
        {dir.Path(), XmlLoadStatus::kUnreadable},  // a directory opens here but is no document
        {dir.Path() + "Struct", XmlLoadStatus::kUnreadable},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        EXPECT_EQ(LoadXmlDocumentStatus(document, c.path.c_str()), c.status) << c.path;
        TiXmlDocument again;
        EXPECT_EQ(LoadXmlDocument(again, c.path.c_str()), c.status == XmlLoadStatus::kLoaded)
            << c.path;
    }
}

// The measure must never count less than TinyXML will nest: what hides a
// tag from the parser hides it from the count, and nothing else does.
TEST(XmlFile, NestingDepthCountsWhatTheParserWillNest) {
    struct Case {
        const char* what;
        std::string text;
        size_t depth;
    } cases[] = {
        {"empty", "", 0},
        {"text only", "a < b > c", 0},
        {"one element", "<a>x</a>", 1},
        {"self-closing", "<a><b/><c /><d x='1'/></a>", 1},
        {"siblings", "<a><b></b><b></b></a>", 2},
        {"nested", "<a><b><c></c></b></a>", 3},
        {"end tag with blanks", "<a><b></b ><b></b></a >", 2},
        {"declaration and doctype", "<?xml version=\"1.0\"?><!DOCTYPE a><a><b/></a>", 1},
        {"comment hides tags", "<a><!-- <b><c><d> --></a>", 1},
        {"CDATA hides tags", "<a><![CDATA[<b><c>]]></a>", 1},
        {"quoted '>' and '/>'", "<a t='>' u=\"/>\"><b></b></a>", 2},
        {"multi-byte name", "<\xE5\x90\x8D><\xE5\x90\x8D></\xE5\x90\x8D></\xE5\x90\x8D>", 2},
        {"underscore name", "<_a><_b/></_a>", 1},
        {"unclosed tags count", "<a><b><c>", 3},
        {"stray end tags", "</x></y><a></a>", 1},
        {"unterminated comment", "<a><!-- <b>", 1},
        {"unterminated tag counts", "<a><b x='>", 2},
        // Where the parser reads further than the first '>' or '<', so must the count.
        {"quoted '<!--' in a declaration", "<?xml version=\"><!--\"?><a><b><c/></b></a><!-- -->", 2},
        {"declaration inside an element", "<a><?XML version=\"></a>\"?><b></b></a>", 2},
        {"UTF-8 lead byte takes a quote", "<?xml version=\"1.0\"?><a b=\"\xF0\"></a>\"><c></c></a>", 2},
        {"UTF-8 lead byte takes an end tag", "\xEF\xBB\xBF<a>\xF0</a><b></b></a>", 2},
        {"a GBK document reads byte by byte",
         "<?xml version=\"1.0\" encoding=\"GBK\"?><a>\xF0</a><b></b>", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlNestingDepth(c.text.data(), c.text.size(), 100), c.depth) << c.what;

    // Counting stops just past the limit.
    const std::string deep = Nested("<a>", "</a>", 50);
    EXPECT_EQ(XmlNestingDepth(deep.data(), deep.size(), 10), 11u);
    EXPECT_EQ(XmlNestingDepth(deep.data(), deep.size(), 50), 50u);
}

}  // namespace
