/*
 * Each input is written to a temporary file, opened with Kit::XMLParser, and NextElement is
 * drained into one text line per element. Those lines, the failure flag, the error text and the
 * line number are then compared with a table of expected results. Well-formed inputs must leave
 * the parser unfailed. Damaged ones must fail with an exact message at a given line, after a given
 * run of elements. Separate tests cover which files open, how reopening resets the parser, path
 * normalising on open, and XMLDecodeEntities on its own.
 */
#include "framework/xml/XMLParser.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed directly by e.kind, so this order must match the parser's kind numbering.
const char* const kKindNames[] = {"none", "start", "end", "text", "instr", "comment"};

// One line per element: kind, section, value, then attributes or the instruction.
std::string Describe(const Kit::XMLElement& e) {
  // In the expectations the section is the slash-joined path of open elements. A start tag shows
  // its parent's path ("start|r|x"), while its text and end tag show the path that includes it
  // ("text|r/x|...").
  std::string s = std::string(kKindNames[e.kind]) + "|" + e.section + "|" + e.value;
  // Attributes are appended in the container's order; "RepeatedNameKeepsLast" shows a repeated
  // name keeps only one entry.
  for (const auto& [name, value] : e.attributes) s += " " + name + "=" + value;
  if (e.kind == Kit::XMLElement::KindInstruction) s += " ?" + e.instruction;
  return s;
}

// What Parse records once NextElement returns false: every described element in order, plus the
// parser's failure flag, error text and current line at that point.
struct Outcome {
  std::vector<std::string> elements;
  bool failed = false;
  std::string error;
  int line = 0;
};

Outcome Parse(const std::string& bytes) {
  testsupport::TempDir dir;
  dir.write("in.xml", bytes);
  Kit::XMLParser parser;
  Outcome out;
  EXPECT_TRUE(parser.OpenFile(dir.file("in.xml")));
  // Because the record is reused, the expectations also show that NextElement replaces the old
  // attributes: after "a b=1" the next start tag reads as plain "c".
  Kit::XMLElement element; // one record serves the whole file
  while (parser.NextElement(&element)) out.elements.push_back(Describe(element));
  out.failed = parser.HasFailed();
  out.error = parser.GetErrorText();
  // Lines count from 1, and on failure this is the line where the damage was found, which is what
  // the BadCase line values assume.
  out.line = parser.GetCurrentLineNum();
  return out;
}

struct GoodCase {
  const char* name;
  std::string input;
  std::vector<std::string> elements;
};

// Lets gtest name a case in failure output instead of dumping its raw input bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class XMLParserReads : public ::testing::TestWithParam<GoodCase> {};

TEST_P(XMLParserReads, WellFormedInput) {
  const GoodCase& c = GetParam();
  Outcome out = Parse(c.input);
  // Shows the parser's own message and line when a good input fails.
  EXPECT_FALSE(out.failed) << out.error << " at line " << out.line;
  EXPECT_EQ(out.elements, c.elements);
}

// The lambda at the end turns each case's name into the test's suffix, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLParserReads,
    ::testing::Values(
        GoodCase{"Empty", "", {}}, GoodCase{"OnlyWhiteSpace", " \n\t \r\n ", {}},
        GoodCase{"TextRunsCollapse",
                 "<r><x>   two    words   </x></r>",
                 {"start||r", "start|r|x", "text|r/x|two words", "end|r/x|x", "end|r|r"}},
        GoodCase{"Declaration",
                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<r/>",
                 {"instr||xml ? version=\"1.0\" encoding=\"windows-1251\"", "start||r", "end|r|r"}},
        GoodCase{"QuoteKindsAndSpacing",
                 "<a x=\"1  2\" y='3' z = \"4\" >\n</a>",
                 {"start||a x=1  2 y='3' z=4", "end|a|a"}},
        GoodCase{"SingleQuotedLastValueBeforeSlash", "<a v='5'/>", {"start||a v='5'", "end|a|a"}},
        GoodCase{"AttributeWithoutValue", "<a b c=\"1\"></a>", {"start||a b= c=1", "end|a|a"}},
        GoodCase{"UnquotedValueEndsAtSpace", "<a b=1 c=2></a>", {"start||a b=1 c=2", "end|a|a"}},
        GoodCase{"SlashStandingApart",
                 "<r><a b=\"1\" /></r>",
                 {"start||r", "start|r|a b=1", "end|r/a|a", "end|r|r"}},
        GoodCase{"SlashAfterLastValue",
                 "<r><a b=\"1\"/><c/></r>",
                 {"start||r", "start|r|a b=1", "end|r/a|a", "start|r|c", "end|r/c|c", "end|r|r"}},
        // A last value ending in '/' closes the tag too, and loses the slash.
        GoodCase{"LastValueEndingInSlash",
                 "<r><a p=\"dir/\"></r>",
                 {"start||r", "start|r|a p=dir", "end|r/a|a", "end|r|r"}},
        GoodCase{"CommentSkipped",
                 "<r><!-- a <b> c --><x/></r>",
                 {"start||r", "start|r|x", "end|r/x|x", "end|r|r"}},
        GoodCase{"Entities",
                 "<a t=\"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;&foo;&;\">x &amp y</a>",
                 {"start||a t=<&>\"' \n&&", "text|a|x &amp y", "end|a|a"}},
        GoodCase{"QuotedStretchInText",
                 "<a>say  \"a <b>  c\"  ok</a>",
                 {"start||a", "text|a|say \"a <b>  c\" ok", "end|a|a"}},
        GoodCase{"HighBytesPassThrough",
                 "<r\xE9 \xC0=\"\xFF\">\xE0\xE1</r\xE9>",
                 {"start||r\xE9 \xC0=\xFF", "text|r\xE9|\xE0\xE1", "end|r\xE9|r\xE9"}},
        GoodCase{"TabIsWhiteSpace", "<a\tb=\"1\"/>", {"start||a b=1", "end|a|a"}},
        GoodCase{"NamesAreCaseSensitive",
                 "<a Path=\"1\" path=\"2\"/>",
                 {"start||a Path=1 path=2", "end|a|a"}},
        GoodCase{"RepeatedNameKeepsLast", "<a k=\"1\" k=\"2\"/>", {"start||a k=2", "end|a|a"}},
        GoodCase{"EqualsInsideQuotes", "<a q=\"x=y\" r=\"=\"/>", {"start||a q=x=y r==", "end|a|a"}},
        GoodCase{"TextModeLineEnds", "<a\r\nc=\"1\r\n2\"/>\r\n", {"start||a c=1\n2", "end|a|a"}},
        GoodCase{"CtrlZEndsInput", "<a/>\x1A<<garbage", {"start||a", "end|a|a"}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

// A damaged input, with the elements expected before the failure, the exact error text and the
// line the parser reports.
struct BadCase {
  const char* name;
  std::string input;
  std::vector<std::string> before;
  std::string error;
  int line;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class XMLParserRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(XMLParserRejects, DamagedInputWithLine) {
  const BadCase& c = GetParam();
  Outcome out = Parse(c.input);
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(out.error, c.error);
  EXPECT_EQ(out.line, c.line);
  // Elements read before the damage are still handed out, so that prefix is checked too.
  EXPECT_EQ(out.elements, c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XMLParserRejects,
    ::testing::Values(
        BadCase{"Mismatch",
                "<a>\n<b>\n</a>",
                {"start||a", "start|a|b"},
                "End 'a' Doesn't Match Start 'b'",
                3},
        BadCase{"EndAtTopLevel", "\n</a>", {}, "Unexpected End", 2},
        BadCase{"LessThanInTag", "<a <b>", {}, "Unexpected '<'", 1},
        BadCase{"GreaterThanInText", "<a>\nx > y</a>", {"start||a"}, "Unexpected '>'", 2},
        BadCase{"GreaterThanOutside", ">", {}, "Unexpected '>'", 1},
        BadCase{"ControlByte", "<a>\x01</a>", {"start||a"}, "Illegal Character", 1},
        BadCase{"EndOfFileInText", "<a>text", {"start||a"}, "Unexpected End of File", 1},
        BadCase{"EndOfFileInValue", "<a b=\"1\n", {}, "Unexpected End of File", 2},
        BadCase{"EndOfFileInComment", "<!-- open\n\n", {}, "Unexpected End of File", 3},
        BadCase{"EndOfFileInInstruction", "<?xml ", {}, "Unexpected End of File", 1},
        // Without a blank after the opener a comment becomes an element.
        BadCase{"CommentWithoutBlank",
                "<r><!--x--></r>",
                {"start||r", "start|r|!--x--"},
                "End 'r' Doesn't Match Start '!--x--'",
                1}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// For an absent path, OpenFile fails and the message names the path. The line stays 0 because
// nothing was read, and NextElement then yields nothing.
TEST(XMLParser, MissingFile) {
  testsupport::TempDir dir;
  Kit::XMLParser parser;
  std::string path = dir.file("absent.xml");
  EXPECT_FALSE(parser.OpenFile(path));
  EXPECT_TRUE(parser.HasFailed());
  EXPECT_EQ(parser.GetErrorText(), "Unable to open file " + path);
  EXPECT_EQ(parser.GetCurrentLineNum(), 0);
  Kit::XMLElement element;
  EXPECT_FALSE(parser.NextElement(&element));
}

// A FIFO would hold the reader until a writer came, a device would read on
// without end: neither opens; a link to a file opens as the file.
TEST(XMLParser, OnlyARegularFileOpens) {
  testsupport::TempDir dir;
  dir.write("real.xml", "<r/>");
  ASSERT_EQ(::mkfifo(dir.file("fifo.xml").c_str(), 0600), 0);
  // A link to a character device that reads zero bytes without end.
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.xml").c_str()), 0);
  // A link to the regular file, which must open just as the file does.
  ASSERT_EQ(::symlink(dir.file("real.xml").c_str(), dir.file("link.xml").c_str()), 0);
  for (const char* name : {"fifo.xml", "zero.xml"}) {
    Kit::XMLParser parser;
    EXPECT_FALSE(parser.OpenFile(dir.file(name)));
    EXPECT_EQ(parser.GetErrorText(), "Unable to open file " + dir.file(name));
  }
  Kit::XMLParser parser;
  ASSERT_TRUE(parser.OpenFile(dir.file("link.xml")));
  Kit::XMLElement element;
  ASSERT_TRUE(parser.NextElement(&element));
  EXPECT_EQ(Describe(element), "start||r");
}

TEST(XMLParser, ReopenClearsTheFailure) {
  testsupport::TempDir dir;
  dir.write("bad.xml", "<a>\n</b>");
  dir.write("good.xml", "<c/>");
  Kit::XMLParser parser;
  Kit::XMLElement element;
  ASSERT_TRUE(parser.OpenFile(dir.file("bad.xml")));
  while (parser.NextElement(&element)) {
  }
  ASSERT_TRUE(parser.HasFailed());

  // Opening again must reset the failure, the message, the line count to 1, the file name and the
  // path of open elements.
  ASSERT_TRUE(parser.OpenFile(dir.file("good.xml")));
  EXPECT_FALSE(parser.HasFailed());
  EXPECT_EQ(parser.GetErrorText(), "");
  EXPECT_EQ(parser.GetCurrentLineNum(), 1);
  EXPECT_EQ(parser.GetFileName(), dir.file("good.xml"));
  ASSERT_TRUE(parser.NextElement(&element));
  EXPECT_EQ(Describe(element), "start||c"); // no section left over from the first file
}

TEST(XMLParser, OpensThroughThePathNormaliser) {
  testsupport::TempDir dir;
  dir.write("Data/Skin.xml", "<r/>");
  Kit::XMLParser parser;
  // Only Data/Skin.xml exists, so this succeeds only if OpenFile accepts backslash separators and
  // matches the names regardless of case.
  EXPECT_TRUE(parser.OpenFile(dir.path() + "\\data\\skin.xml"));
}

TEST(XMLDecodeEntities, AmpersandWithoutSemicolonStays) {
  // An ampersand with no closing semicolon is copied as it stands.
  EXPECT_EQ(Kit::XMLDecodeEntities("a & b && c"), "a & b && c");
  EXPECT_EQ(Kit::XMLDecodeEntities("&amp;&amp"), "&&amp");
  // A numeric reference is not decoded: like the unknown names in the Entities case, it shrinks to
  // a lone '&'.
  EXPECT_EQ(Kit::XMLDecodeEntities("&#65;"), "&");
}

} // namespace
