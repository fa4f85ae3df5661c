/*
 * Tests XmlAttributeDocument on files that the fixture writes into a temporary folder. Keys are
 * "path/@attribute". The outermost element's own attributes sit under its name, while nested
 * elements start their path below it. The tests cover how later elements override earlier ones,
 * typed getters with defaults, the wording of conversion failures, and what happens after a failed
 * load or a broken file.
 */
#include "vorsk/XmlAttributeDocument.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using vorsk::XmlAttributeDocument;

namespace {

class XmlAttributeDocumentTest : public ::testing::Test {
protected:
  // The bytes always go to doc.xml in the fixture's folder, which is why expected failure messages
  // are built from dir.file("doc.xml").
  bool load(const std::string& bytes) {
    dir.write("doc.xml", bytes);
    return doc.load(dir.file("doc.xml"));
  }
  testsupport::TempDir dir;
  XmlAttributeDocument doc;
};

TEST_F(XmlAttributeDocumentTest, KeysAreElementPathsBelowTheOutermost) {
  ASSERT_TRUE(
      load("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
           "<root id=\"r\">\n"
           "  <level id=\"7\" name=\"Caves &amp; Pits\">\n"
           "    <sub-levels sub-level0-file=\"a.xml\"/>\n"
           "  </level>\n"
           "</root>\n"));
  EXPECT_EQ(doc.get_string("root/@id"), "r");
  EXPECT_EQ(doc.get_int("level/@id", 0), 7);
  EXPECT_EQ(doc.get_string("level/@name"), "Caves & Pits");
  EXPECT_EQ(doc.get_string("level/sub-levels/@sub-level0-file"), "a.xml");
  // Four values: root id, level id and name, and the sub-levels file. "&amp;" is stored decoded as
  // "&".
  EXPECT_EQ(doc.values().size(), 4u);

  // Lookups are exact: another letter case is another key.
  EXPECT_EQ(doc.get_string("Level/@id", "none"), "none");
  EXPECT_EQ(doc.get_int("level/@ID", -1), -1);
}

TEST_F(XmlAttributeDocumentTest, LaterElementWins) {
  ASSERT_TRUE(load("<r><way file=\"a\" speed=\"1\"/><way file=\"b\"/></r>"));
  // The second `way` replaces `file`, but `speed`, which only the first had, survives: merging
  // happens per attribute, not per element.
  EXPECT_EQ(doc.get_string("way/@file"), "b");
  EXPECT_EQ(doc.get_string("way/@speed"), "1");
}

TEST_F(XmlAttributeDocumentTest, TypedLookups) {
  ASSERT_TRUE(load("<r><s n=\"12\" m=\"-\" f=\"0.78125\" neg=\"-4\" bad=\"x\"/></r>"));
  EXPECT_EQ(doc.get_unsigned("s/@n", 0), 12u);
  EXPECT_EQ(doc.get_int("s/@neg", 0), -4);
  EXPECT_EQ(doc.get_float("s/@f", 0), 0.78125f);
  EXPECT_EQ(doc.get_float("s/@missing", 1.5f), 1.5f);
  EXPECT_EQ(doc.get_unsigned("s/@missing", 3u), 3u);

  // The failure names the file, the attribute and the value.
  struct Case {
    const char* key;
    int which;
    const char* error;
    const char* where;
  };
  // `which` picks the getter: 0 get_unsigned, 1 get_int, 2 get_float. Both "-" and "-4" fail as
  // unsigned.
  const Case cases[] = {
      {"s/@m", 0, "Cannot convert value to UInt", ", section s, attribute m, value \"-\""},
      {"s/@neg", 0, "Cannot convert value to UInt", ", section s, attribute neg, value \"-4\""},
      {"s/@bad", 1, "Cannot convert value to Int", ", section s, attribute bad, value \"x\""},
      {"s/@bad", 2, "Cannot convert value to float", ", section s, attribute bad, value \"x\""},
  };
  for (const Case& c : cases) {
    try {
      if (c.which == 0) doc.get_unsigned(c.key, 0);
      if (c.which == 1) doc.get_int(c.key, 0);
      if (c.which == 2) doc.get_float(c.key, 0);
      ADD_FAILURE() << c.key << " did not throw";
    } catch (const std::domain_error& e) {
      // Message shape: error text, ": ", file path, then the section, attribute and quoted value.
      EXPECT_EQ(e.what(), std::string(c.error) + ": " + dir.file("doc.xml") + c.where) << c.key;
    }
  }
}

// A damaged file may hold anything in a value: the failure quotes a
// bounded, printable part of it.
TEST_F(XmlAttributeDocumentTest, AValueInAFailureIsQuotedShortAndPrintable) {
  // `n` is 100 sevens followed by 'x', so it fails as an int. `t` holds the control byte 0x01
  // between 'a' and 'b'.
  ASSERT_TRUE(load("<r><s n=\"" + std::string(100, '7') + "x\" t=\"a\x01" "b\"/></r>"));
  // place() gives the location part of a failure message without the value.
  EXPECT_EQ(doc.place("s/@n"), dir.file("doc.xml") + ", section s, attribute n");
  const struct {
    const char* key;
    std::string quoted;
  } cases[] = {
      {"s/@n", "value \"" + std::string(40, '7') + "...\""},
      {"s/@t", "value \"a?b\""},
  };
  for (const auto& c : cases) {
    try {
      doc.get_int(c.key, 0);
      ADD_FAILURE() << c.key << " did not throw";
    } catch (const std::domain_error& e) {
      const std::string what = e.what();
      ASSERT_GE(what.size(), c.quoted.size()) << what;
      // Only the tail is compared, because the front holds the error text and the path.
      EXPECT_EQ(what.substr(what.size() - c.quoted.size()), c.quoted) << what;
    }
  }
}

// Why a file did not load, for the caller to name it.
TEST_F(XmlAttributeDocumentTest, AFileThatDoesNotLoadSaysWhy) {
  // Writing a file inside "folder" creates that folder, so loading its path meets a directory.
  dir.write("folder/inside.xml", "<r/>");
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {dir.file("missing.xml"), "cannot be read: The file does not exist."},
      {dir.file("folder"), "is a folder"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(doc.load(c.path)) << c.path;
    EXPECT_EQ(doc.why_not_loaded(), c.why) << c.path;
    // path() keeps the path that was tried, even when loading fails.
    EXPECT_EQ(doc.path(), c.path);
  }
  ASSERT_TRUE(load("<r/>"));
  EXPECT_EQ(doc.why_not_loaded(), "");
}

TEST_F(XmlAttributeDocumentTest, BrokenFileKeepsWhatCameBefore) {
  // "</c>" does not close the open `<b>`, so parsing stops there. `a` and `b` are kept, `d` is
  // never read, yet load() still returns true.
  ASSERT_TRUE(load("<r>\n<a x=\"1\"/>\n<b y=\"2\">\n</c>\n<d z=\"3\"/></r>"));
  EXPECT_EQ(doc.get_int("a/@x", 0), 1);
  EXPECT_EQ(doc.get_int("b/@y", 0), 2);
  EXPECT_FALSE(doc.has("d/@z"));
  EXPECT_FALSE(doc.error().empty()) << "the stop is told";
  // A whole file read afterwards clears it.
  ASSERT_TRUE(load("<r><a x=\"1\"/></r>"));
  EXPECT_EQ(doc.error(), "");
}

TEST_F(XmlAttributeDocumentTest, MissingFileEmptiesTheDocument) {
  ASSERT_TRUE(load("<r><a x=\"1\"/></r>"));
  // A failed load drops every value from the earlier file, so lookups fall back to their defaults.
  EXPECT_FALSE(doc.load(dir.file("absent.xml")));
  EXPECT_TRUE(doc.values().empty());
  EXPECT_EQ(doc.get_string("a/@x", "default"), "default");
}

} // namespace
