/*
 * Checks ConfigStore, which keeps settings as sections named by element path, each holding an
 * ordered list of attribute name and text pairs, addressed by keys of the form
 * "section/@attribute". The fixture pairs one store with a temporary folder: saved() writes the
 * store with save_file and reads the bytes back, and load() writes given bytes and parses them
 * with load_file. The tests pin the exact saved layout, how keys split, how bool and float text is
 * formed, and how loaded elements map to sections. They also cover load and conversion failures,
 * names that cannot be written, and what a failed save leaves behind.
 */
#include "vorsk/app/ConfigStore.h"

#include "platform/files.h"
#include "platform/headless/faults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using vorsk::app::ConfigStore;

namespace {

// Every saved file starts with this declaration and root element, with CRLF line ends; an empty
// store saves as kHeader followed directly by kFooter.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
const std::string kFooter = "</root>\r\n";

// Attribute names of one section, in list order.
std::vector<std::string> names(const ConfigStore& store, const std::string& section) {
  std::vector<std::string> out;
  // sections() maps a section name to its list of (name, text) pairs; a missing section leaves out
  // empty, and duplicate names stay as separate entries.
  auto it = store.sections().find(section);
  if (it != store.sections().end())
    for (const auto& entry : it->second) out.push_back(entry.first);
  return out;
}

class ConfigStoreTest : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  ConfigStore store;

  // Each call writes and reads the same file name, so it returns only the current store's bytes
  // and overwrites the previous save.
  std::string saved() {
    store.save_file(dir.file("out.cfg.xml"));
    return dir.read("out.cfg.xml");
  }
  // Returns load_file's result; LoadFailures shows a syntax error part way still gives true, while
  // a missing file gives false.
  bool load(const std::string& bytes) {
    dir.write("in.cfg.xml", bytes);
    return store.load_file(dir.file("in.cfg.xml"));
  }
};

TEST_F(ConfigStoreTest, SavesTheFixedLayout) {
  // Even an empty store writes the declaration and the root element.
  EXPECT_EQ(saved(), kHeader + kFooter);

  store.set<float>("app/@dt", 0.032f);
  store.set<std::string>("app/@lang", "en");
  store.set<int>("screen/@lx", 800);
  // Sections come out in name order, and attributes in the order they were set. Each attribute
  // sits on its own line indented four spaces, and the last one closes the element with "/>". The
  // float 0.032f is written as the short text 0.032.
  EXPECT_EQ(saved(), kHeader +
                         "  <app\r\n"
                         "    dt=\"0.032\"\r\n"
                         "    lang=\"en\"/>\r\n"
                         "  <screen\r\n"
                         "    lx=\"800\"/>\r\n" +
                         kFooter);
  // No .tmp file may remain beside the target after a successful save.
  EXPECT_FALSE(dir.exists("out.cfg.xml.tmp"));
}

TEST_F(ConfigStoreTest, KeysSplitAtTheLastAt) {
  // The key splits at the last "@": the part before it, without the slash, is the section, so a
  // section name may itself contain slashes.
  store.set<int>("sub-level/settings/@num_ways", 2);
  EXPECT_EQ(names(store, "sub-level/settings"), std::vector<std::string>{"num_ways"});
  EXPECT_EQ(store.get<int>("sub-level/settings/@num_ways", 0), 2);

  // Section present, attribute absent: not there, default, appended at the end.
  EXPECT_FALSE(store.has("sub-level/settings/@storage"));
  // A missing attribute gives the caller's default, here 9, and does not create the entry.
  EXPECT_EQ(store.get<int>("sub-level/settings/@storage", 9), 9);
  store.set<int>("sub-level/settings/@storage", 1);
  // A new attribute in an existing section is appended after the ones already there.
  EXPECT_EQ(names(store, "sub-level/settings"), (std::vector<std::string>{"num_ways", "storage"}));

  // An empty value still counts as present.
  store.set<std::string>("a/@empty", "");
  EXPECT_TRUE(store.has("a/@empty"));

  // Without an "@" the key names no attribute: has and get treat it as absent, but set throws
  // logic_error.
  EXPECT_FALSE(store.has("no-at-sign"));
  EXPECT_EQ(store.get<int>("no-at-sign", 4), 4);
  EXPECT_THROW(store.set<int>("no-at-sign", 1), std::logic_error);
  // An empty section before "/@" or an empty name after "@" is rejected by set in the same way.
  EXPECT_THROW(store.set<int>("/@x", 1), std::logic_error);
  EXPECT_THROW(store.set<int>("a/@", 1), std::logic_error);
}

TEST_F(ConfigStoreTest, BoolTextDependsOnWhetherTheKeyExisted) {
  // The key is new, so true is written as the word "true".
  store.set<bool>("screen/@full_screen", true);
  EXPECT_EQ(store.find("screen/@full_screen")->second.text(), "true");
  store.set<bool>("screen/@full_screen", false);
  // The key now exists, so set<bool> writes false as "0" rather than "false"; set_bool writes "1"
  // below.
  EXPECT_EQ(store.find("screen/@full_screen")->second.text(), "0");
  store.set_bool("screen/@full_screen", true);
  EXPECT_EQ(store.find("screen/@full_screen")->second.text(), "1");
  EXPECT_TRUE(store.get_bool("screen/@full_screen", false));

  store.set_int("sound/@volume", 50);
  store.set<float>("app/@dt", 20.f);
  // 20.f is written as "20", with no decimal point or trailing zeros.
  EXPECT_EQ(store.find("app/@dt")->second.text(), "20");
  store.set<float>("app/@dt", 0.032f);
  EXPECT_EQ(store.find("app/@dt")->second.text(), "0.032");
  EXPECT_FLOAT_EQ(store.get_float("app/@dt", 0), 0.032f);
  EXPECT_EQ(store.get_int("sound/@volume", 0), 50);
}

TEST_F(ConfigStoreTest, LoadTakesAttributesInNameOrder) {
  ASSERT_TRUE(load("<?xml version=\"1.0\"?>\n<root><app b=\"2\" a=\"1\"/></root>"));
  // The file listed b before a; loading reorders a section's attributes by name.
  EXPECT_EQ(names(store, "app"), (std::vector<std::string>{"a", "b"}));
  store.set<int>("app/@c", 3);
  // A later set still appends, so c follows the loaded a and b.
  EXPECT_EQ(saved(),
            kHeader + "  <app\r\n    a=\"1\"\r\n    b=\"2\"\r\n    c=\"3\"/>\r\n" + kFooter);
}

TEST_F(ConfigStoreTest, LoadPaths) {
  ASSERT_TRUE(
      load("<cfg id=\"x\">\n"
           "  <a k=\"1\"><b k=\"2\"/></a>\n"
           "  <plain/>\n"
           "  <a k=\"3\">text</a>\n"
           "</cfg>"));
  EXPECT_EQ(store.get<std::string>("cfg/@id", ""), "x"); // the root's own attributes keep its name
  // A nested element's section is its path below the root joined by slashes; the root's name is
  // not part of it.
  EXPECT_EQ(store.get<std::string>("a/b/@k", ""), "2");
  EXPECT_EQ(store.sections().count("plain"), 0u); // no attributes, no section
  // Both "a" elements feed one list; lookups see the first, saving keeps both
  // (in two elements, since one element keeps only the last of a name).
  EXPECT_EQ(names(store, "a"), (std::vector<std::string>{"k", "k"}));
  EXPECT_EQ(store.get<int>("a/@k", 0), 1);
  // The two "a" elements are saved as two separate elements, each with its own k.
  EXPECT_NE(saved().find("  <a\r\n    k=\"1\"/>\r\n  <a\r\n    k=\"3\"/>\r\n"), std::string::npos);
  ConfigStore reloaded;
  // Reloading the saved file gives equal section maps, so the duplicate survives a round trip.
  ASSERT_TRUE(reloaded.load_file(dir.file("out.cfg.xml")));
  EXPECT_EQ(reloaded.sections(), store.sections());
  EXPECT_EQ(reloaded.get<int>("a/@k", 0), 1);
}

TEST_F(ConfigStoreTest, LoadFailures) {
  store.set<int>("old/@v", 1);
  // A missing file returns false and still empties the store, dropping old/@v.
  EXPECT_FALSE(store.load_file(dir.file("missing.cfg.xml")));
  EXPECT_TRUE(store.sections().empty());

  // A syntax error keeps what came before it and still counts as loaded.
  EXPECT_TRUE(load("<root>\n<app dt=\"0.05\"/>\n<bad <x/>\n<screen lx=\"1\"/></root>"));
  EXPECT_EQ(store.get<float>("app/@dt", 0), 0.05f);
  // Everything after the syntax error, including screen, is lost.
  EXPECT_FALSE(store.has("screen/@lx"));
}

TEST_F(ConfigStoreTest, ConversionFailureLeavesTheStore) {
  ASSERT_TRUE(load("<root><game num_lifes=\"many\"/></root>"));
  try {
    // Unconvertible text makes get throw domain_error instead of returning the default 3.
    store.get<int>("game/@num_lifes", 3);
    FAIL() << "did not throw";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(), "Cannot convert value to Int");
  }
  // The failed read leaves the stored text as it was.
  EXPECT_EQ(store.find("game/@num_lifes")->second.text(), "many");
}

// A player's name must not break the file for every section after it.
TEST_F(ConfigStoreTest, ValuesAreEscapedSoEverySectionSurvives) {
  // The name holds a quote, angle brackets, a bare ampersand, an entity-like "&amp;", an equals
  // sign and a slash.
  const std::string name = "a\" <b & c> &amp; x=y/";
  store.set<std::string>("profiles/@last_logged", name);
  store.set<int>("render/@quality", 2);
  store.set<std::string>("saves/@autosave", "saves/autosave/");
  store.set<bool>("screen/@full_screen", true);
  store.set<int>("sound/@volume", 70);
  std::string text = saved();
  // The quote and the angle brackets are written as entities, and every ampersand becomes "&amp;",
  // including the one in the existing "&amp;". Reading the file back therefore gives the original
  // text.
  EXPECT_NE(text.find("last_logged=\"a&quot; &lt;b &amp; c&gt; &amp;amp; x=y/\"/>"),
            std::string::npos)
      << text;

  // Every section saved after profiles must still load with its value.
  ConfigStore reloaded;
  ASSERT_TRUE(reloaded.load_file(dir.file("out.cfg.xml")));
  EXPECT_EQ(reloaded.get<std::string>("profiles/@last_logged", ""), name);
  EXPECT_EQ(reloaded.get<int>("render/@quality", 0), 2);
  EXPECT_EQ(reloaded.get<std::string>("saves/@autosave", ""), "saves/autosave/");
  EXPECT_TRUE(reloaded.get<bool>("screen/@full_screen", false));
  EXPECT_EQ(reloaded.get<int>("sound/@volume", 0), 70);
}

TEST_F(ConfigStoreTest, ControlCharactersInValues) {
  // An embedded NUL cuts the value on reload, so only "ab" comes back.
  store.set<std::string>("a/@v", std::string("ab\0cd", 5));
  // The control character between x and y does not survive; "xy" comes back.
  store.set<std::string>("a/@w", "x\x1Ay");
  // CR and LF inside a value survive the round trip unchanged.
  store.set<std::string>("a/@x", "line\r\nnext\n");
  store.set<int>("b/@after", 1);
  ConfigStore reloaded;
  store.save_file(dir.file("out.cfg.xml"));
  ASSERT_TRUE(reloaded.load_file(dir.file("out.cfg.xml")));
  EXPECT_EQ(reloaded.get<std::string>("a/@v", ""), "ab");
  EXPECT_EQ(reloaded.get<std::string>("a/@w", ""), "xy");
  EXPECT_EQ(reloaded.get<std::string>("a/@x", ""), "line\r\nnext\n");
  // Section b, written after a, still loads, so a's characters did not break the file.
  EXPECT_EQ(reloaded.get<int>("b/@after", 0), 1);
}

// Sections below other sections come from hand-written files; saving must not
// turn them into a file that stops loading halfway.
TEST_F(ConfigStoreTest, NestedSectionsRoundTrip) {
  ASSERT_TRUE(
      load("<root><a x=\"1\"><b y=\"2\"><c z=\"3\"/></b></a><a-b w=\"4\"/><d v=\"5\"/></root>"));
  std::string text = saved();
  // Sections sort by full path, and '-' sorts before '/', so a-b falls between a and a/b. A
  // section that has child sections is written twice: first as a self-closed element with its
  // attributes, then as an open element that wraps its children's sections, nested at the same
  // depth.
  EXPECT_EQ(text, kHeader +
                      "  <a\r\n    x=\"1\"/>\r\n"
                      "  <a-b\r\n    w=\"4\"/>\r\n"
                      "  <a>\r\n"
                      "    <b\r\n      y=\"2\"/>\r\n"
                      "    <b>\r\n"
                      "      <c\r\n        z=\"3\"/>\r\n"
                      "    </b>\r\n"
                      "  </a>\r\n"
                      "  <d\r\n    v=\"5\"/>\r\n" +
                      kFooter);
  ConfigStore reloaded;
  ASSERT_TRUE(reloaded.load_file(dir.file("out.cfg.xml")));
  EXPECT_EQ(reloaded.sections(), store.sections());
}

TEST_F(ConfigStoreTest, NamesThatCannotBeWrittenAreLeftOut) {
  // Quotes let odd characters into names; written back they would end the file early.
  ASSERT_TRUE(
      load("<root><\"a>b\" x=\"1\"></\"a>b\"><c \"p q\"=\"2\" r=\"3\"/><e f=\"4\"/></root>"));
  // The loader accepts quoted element and attribute names that contain ">" or a space.
  ASSERT_TRUE(store.has("a>b/@x"));
  ASSERT_TRUE(store.has("c/@p q"));
  ASSERT_TRUE(store.has("e/@f"));
  // Saving leaves out the section and the attribute whose names cannot be written, and keeps the
  // rest.
  saved();
  ConfigStore reloaded;
  ASSERT_TRUE(reloaded.load_file(dir.file("out.cfg.xml")));
  EXPECT_FALSE(reloaded.has("a>b/@x"));
  EXPECT_FALSE(reloaded.has("c/@p q"));
  // Section c loses only its unwritable attribute; r stays.
  EXPECT_EQ(reloaded.get<int>("c/@r", 0), 3);
  EXPECT_EQ(reloaded.get<int>("e/@f", 0), 4);
}

TEST_F(ConfigStoreTest, SaveReplacesTheFileOrSaysWhyNot) {
  // The old file is longer than the new contents, so the exact match below shows it was replaced
  // whole, with no leftover bytes.
  dir.write("out.cfg.xml", "old contents that are much longer than the new file will be");
  store.set<int>("a/@b", 1);
  EXPECT_EQ(saved(), kHeader + "  <a\r\n    b=\"1\"/>\r\n" + kFooter);
  std::string why = "not yet";
  // A successful save returns true and empties the why string it was given.
  EXPECT_TRUE(store.save_file(dir.file("out.cfg.xml"), &why));
  EXPECT_EQ(why, "");

  // A failed save leaves the old file whole and nothing beside it.
  const struct {
    const char* setup;
    const char* file;
    const char* why;
  } cases[] = {
      // The system's words for a missing folder vary: only that it gives some.
      {"no folder", "no/such/folder/x.cfg.xml", nullptr},
      {"disk full", "full.cfg.xml", "There is not enough space on the disk."},
      {"a folder in its place", "folder.cfg.xml", "Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    const std::string setup = c.setup;
    if (setup == "disk full") {
      dir.write(c.file, "the settings before");
      // Arms write_file to report the disk-full error; faults::clear after the save disarms it for
      // the next case.
      platform::faults::inject("write_file", 1, platform::files::error_disk_full);
    } else if (setup == "a folder in its place") {
      // A folder with contents takes the target's path, so no file can be put there.
      std::filesystem::create_directories(dir.file(c.file) + "/inside");
    }
    why.clear();
    EXPECT_FALSE(store.save_file(dir.file(c.file), &why));
    platform::faults::clear();
    EXPECT_FALSE(why.empty());
    if (c.why != nullptr) {
      EXPECT_EQ(why, c.why);
    }
    // In no case is a .tmp file left beside the target.
    EXPECT_FALSE(dir.exists(std::string(c.file) + ".tmp"));
    if (setup == "disk full") {
      // The disk-full case keeps the previous contents whole.
      EXPECT_EQ(dir.read(c.file), "the settings before");
    } else if (setup == "a folder in its place") {
      EXPECT_TRUE(dir.exists(std::string(c.file) + "/inside"));
    }
  }
  // The missing-folder case created no part of no/such/folder.
  EXPECT_FALSE(dir.exists("no"));
}

} // namespace
