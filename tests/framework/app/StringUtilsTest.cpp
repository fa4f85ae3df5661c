/*
 * Checks the string, number and path helpers from their observed results, with table-driven cases
 * where parsing or path joining has many edge cases. Each table row gives the input, whether the
 * call must succeed and the value it must leave behind. The final test works on a temporary folder
 * to show how folder creation and tree deletion treat nested folders, existing folders and
 * directory symlinks.
 */
#include "framework/app/StringUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(StringUtils, StringToInt) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // The last row is 2^32 + 1; keeping the low 32 bits leaves 1, and the call still reports
  // success.
  const Case cases[] = {
      {"0x1A", true, 26},
      {"0X1a", true, 26},
      {"-12", true, -12},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"12a", false, 0},
      {"-0x1", false, 0},
      {"", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"1x2", false, 0},
      {"0x", true, 0},
      {"4294967297", true, 1}, // wraps as a 32-bit value
  };
  for (const Case& c : cases) {
    // Starting at 99 proves the call always writes its output: failed parses must leave 0, not the
    // old value.
    int out = 99;
    EXPECT_EQ(Kit::StringToInt(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(StringUtils, StringToDouble) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // A leading dot is accepted, but exponents, a plus sign and a second dot are rejected.
  const Case cases[] = {
      {"3.25", true, 3.25}, {".5", true, 0.5},   {"-2.5", true, -2.5}, {"7", true, 7.0},
      {"1e3", false, 0},    {"1.2.3", false, 0}, {"+1", false, 0},     {"", false, 0},
  };
  for (const Case& c : cases) {
    double out = 99;
    EXPECT_EQ(Kit::StringToDouble(c.text, &out), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(out, c.value) << c.text;
  }
}

TEST(StringUtils, HexStringToInt) {
  // Digits are read without a "0x" prefix and in either case.
  unsigned out = 0;
  EXPECT_TRUE(Kit::HexStringToInt("0040aBcD", &out));
  EXPECT_EQ(out, 0x0040ABCDu);
  EXPECT_FALSE(Kit::HexStringToInt("12g4", &out));
}

TEST(StringUtils, CaseSearchAndTrim) {
  // The result is a byte index: "Radeon " has seven characters, so the match starts at 7.
  EXPECT_EQ(Kit::StrFindNoCase("Radeon HD Series", "hd s"), 7);
  EXPECT_EQ(Kit::StrFindNoCase("abc", "x"), -1);
  EXPECT_EQ(Kit::StrFindNoCase("abc", ""), 0);
  // An empty needle matches at 0 in "abc" but yields -1 in an empty string.
  EXPECT_EQ(Kit::StrFindNoCase("", ""), -1);
  EXPECT_EQ(Kit::Upper("a\xE9z1"), "A\xE9Z1"); // bytes above 0x7F stay in the C locale
  EXPECT_EQ(Kit::Lower("MiX"), "mix");
  EXPECT_EQ(Kit::Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Kit::Trim("   "), "");
}

TEST(StringUtils, CommaSeparate) {
  EXPECT_EQ(Kit::CommaSeparate(0), "0");
  EXPECT_EQ(Kit::CommaSeparate(999), "999");
  EXPECT_EQ(Kit::CommaSeparate(1000), "1,000");
  EXPECT_EQ(Kit::CommaSeparate(1000000), "1,000,000");
  EXPECT_EQ(Kit::CommaSeparate(123456), "123,456");
  // Negative numbers give an empty string rather than a signed one.
  EXPECT_EQ(Kit::CommaSeparate(-5), "");
}

TEST(StringUtils, StrFormatGrowsPastTheSmallBuffer) {
  EXPECT_EQ(Kit::StrFormat("%d:%s", 5, "x"), "5:x");
  std::string big(5000, 'q');
  // The 5000-character argument makes the call produce text far longer than short results like
  // "5:x".
  EXPECT_EQ(Kit::StrFormat("<%s>", big.c_str()), "<" + big + ">");
  EXPECT_EQ(Kit::StrFormat("%.2f", 0.5), "0.50");
}

TEST(StringUtils, FileNameAndDir) {
  EXPECT_EQ(Kit::GetFileName("a/b\\c.d.png"), "c.d.png");
  EXPECT_EQ(Kit::GetFileName("a/b\\c.d.png", true), "c.d");
  // The extension is cut only from the last component, so the dot in "x.dir" is ignored.
  EXPECT_EQ(Kit::GetFileName("x.dir/name", true), "name");
  EXPECT_EQ(Kit::GetFileName("plain.txt", true), "plain");
  EXPECT_EQ(Kit::GetFileDir("a\\b/c.png"), "a\\b");
  EXPECT_EQ(Kit::GetFileDir("a\\b/c.png", true), "a\\b/");
  EXPECT_EQ(Kit::GetFileDir("c.png"), "");
  EXPECT_EQ(Kit::RemoveTrailingSlash("a/b/"), "a/b");
  EXPECT_EQ(Kit::RemoveTrailingSlash("a\\"), "a");
  EXPECT_EQ(Kit::AddTrailingSlash(""), "");
  EXPECT_EQ(Kit::AddTrailingSlash("a"), "a\\");
  EXPECT_EQ(Kit::AddTrailingSlash("a", false), "a/");
  EXPECT_EQ(Kit::AddTrailingSlash("a/"), "a/");
}

TEST(StringUtils, GetFullPath) {
  struct Case {
    const char* relative;
    const char* directory;
    const char* expected;
  };
  // Each leading "../" drops one trailing component of the directory and takes that directory's
  // separator, but a directory reduced to or made of ".." keeps the "../" instead: "../up" gives
  // "../a.png" and ".." gives "../../a.png".
  const Case cases[] = {
      {"../images/a.png", "fonts/big", "fonts/images/a.png"},
      {"../images/a.png", "C:\\game\\fonts", "C:\\game\\images\\a.png"},
      {"./a.png", "fonts", "fonts/a.png"},
      {"a.png", "", "a.png"},
      {"D:\\x.png", "fonts", "D:\\x.png"},
      {"sub/../x.png", "fonts", "fonts/sub/../x.png"}, // later components stay as written
      {"../../a.png", "a/b/c", "a/a.png"},
      {"../a.png", "../up", "../a.png"},
      {"../a.png", "..", "../../a.png"},
      {"../a.png", "", "../a.png"},
      {"/abs/a.png", "fonts", "/abs/a.png"},
      {"x/y.png", "dir/", "dir/x/y.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kit::GetFullPath(c.relative, c.directory), c.expected)
        << c.relative << " against " << c.directory;
}

TEST(StringUtils, MkDirAndDeleteTree) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  std::string deep = dir.path() + "\\cached\\sounds\\a";
  // The path mixes separators and needs three nested folders created.
  Kit::MkDir(deep);
  EXPECT_TRUE(dir.exists("cached/sounds/a"));
  Kit::MkDir(deep); // existing folders are fine

  dir.write("cached/sounds/a/x.wav", "x");
  dir.write("cached/top.txt", "t");
  dir.write("outside/keep.txt", "k");
  fs::create_directory_symlink(dir.file("outside"), dir.file("cached/link"));

  // The link stays, so the tree cannot go whole; the folder it points at is untouched.
  EXPECT_FALSE(Kit::DeleteTree(dir.file("cached")));
  EXPECT_TRUE(dir.exists("outside/keep.txt"));
  EXPECT_FALSE(dir.exists("cached/sounds"));
  EXPECT_FALSE(dir.exists("cached/top.txt"));

  // With the link gone, the same tree is deleted whole.
  fs::remove(dir.file("cached/link"));
  EXPECT_TRUE(Kit::DeleteTree(dir.file("cached")));
  EXPECT_FALSE(dir.exists("cached"));
  // A relative name that does not exist also fails.
  EXPECT_FALSE(Kit::DeleteTree("x"));
  EXPECT_FALSE(Kit::DeleteTree(dir.file("absent")));
}

} // namespace
