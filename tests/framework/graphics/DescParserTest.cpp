// The descriptor language: files cut into commands, commands into value
// trees, quotes and defines resolved, errors with the line and command they
// happened in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DescParser.h"
#include "support/TempDir.h"

namespace {

using Kit::DataElement;
using Kit::DescParser;
using Kit::ListDataElement;
using Kit::SingleDataElement;

// Records every command as text; the command FAIL fails.
class RecordingParser : public DescParser {
public:
  using DescParser::HandleCommand;

  // Records the text, plus the line number and command text current at that moment, then lets the
  // base class set mError as usual.
  bool Error(const std::string& text) override {
    errors.push_back(text);
    errorLine = mCurrentLineNum;
    errorCommand = mCurrentLine;
    return DescParser::Error(text);
  }

  // Overriding this overload would hide the string overload used below, hence the
  // using-declaration above; element 0 is always a word here, since the parser rejects a command
  // that starts with a list ("Missing Command").
  bool HandleCommand(ListDataElement* params) override {
    commands.push_back(DataToString(params));
    const auto* name = static_cast<SingleDataElement*>(params->mElementVector[0]);
    if (name->mString == "FAIL") return Error("Failed");
    return true;
  }

  // Parses the value text and stores a duplicate of its single element in the define map, which
  // holds it from then on.
  void Define(const std::string& name, const std::string& valueText) {
    ListDataElement parsed;
    ASSERT_TRUE(SplitToList(valueText, &parsed, false, nullptr));
    ASSERT_EQ(1u, parsed.mElementVector.size());
    mDefineMap[name] = parsed.mElementVector[0]->Duplicate();
  }

  std::vector<std::string> commands;
  std::vector<std::string> errors;
  // Stays -1 when no error was reported.
  int errorLine = -1;
  std::string errorCommand;
};

struct LoadCase {
  const char* name;
  std::string text;
  bool ok;
  std::vector<std::string> commands;
  std::string error;   // "" when none is reported
  int errorLine;       // where the failing command begins
  std::string errorCommand;
};

TEST(DescParser, LoadDescriptorCutsCommandsAndReportsErrors) {
  const LoadCase cases[] = {
      {"two commands, the last without ';'", "A 1 2; B", true, {"(A, 1, 2)", "(B)"}, "", -1, ""},
      {"a command over lines", "A 1\n   2;", true, {"(A, 1, 2)"}, "", -1, ""},
      {"comment lines", "  # note\nA;\n\t#x;y\nB;", true, {"(A)", "(B)"}, "", -1, ""},
      {"'#' inside a line is text", "A x#y;", true, {"(A, x#y)"}, "", -1, ""},
      {"';' inside quotes", "A 'x; y';", true, {"(A, 'x; y')"}, "", -1, ""},
      {"';' inside double quotes", "A \"x;y\" z;", true, {"(A, \"x;y\", z)"}, "", -1, ""},
      {"escaped separator outside quotes", "A a\\,b;", true, {"(A, a,b)"}, "", -1, ""},
      {"escaped ';' inside quotes", "A 'a\\;b';", true, {"(A, 'a;b')"}, "", -1, ""},
      {"escaped quote does not close", "A 'a\\'b' c;", true, {"(A, 'a'b', c)"}, "", -1, ""},
      {"lists", "A (1, 2) (3 4);", true, {"(A, (1, 2), (3, 4))"}, "", -1, ""},
      {"nested lists", "A ((1), ()) x;", true, {"(A, ((1), ()), x)"}, "", -1, ""},
      {"a token after ')' is new", "A (1)x;", true, {"(A, (1), x)"}, "", -1, ""},
      {"separators only", ";;;", true, {}, "", -1, ""},
      {"empty file", "", true, {}, "", -1, ""},
      {"blank lines and commas", "\n\n  ,, ;\n", true, {}, "", -1, ""},
      {"carriage returns dropped", "A 1;\r\nB\r 2;\r\n", true, {"(A, 1)", "(B, 2)"}, "", -1, ""},
      {"continued quotes lose leading blanks", "A 'x\n   y';", true, {"(A, 'x\ny')"}, "", -1,
       ""},
      {"a continued line starting with '#' is a comment", "A 'x\n#y';\n';", true,
       {"(A, 'x\n')"}, "", -1, ""},
      {"token against '('", "A x(1);", false, {}, "Unexpected List Start", 1, "A x(1)"},
      {"')' without a list", "A 1);", false, {}, "Unexpected List End", 1, "A 1)"},
      {"unclosed list", "A (1 2;", false, {}, "Unterminated List", 1, "A (1 2"},
      {"list first", "(1) A;", false, {}, "Missing Command", 1, "(1) A"},
      {"unclosed single quote runs to the end", "A 'abc;\nB;", false, {},
       "Unterminated Single Quotes", 1, "A 'abc;\nB;"},
      {"unclosed double quote", "A \"abc", false, {}, "Unterminated Double Quotes", 1,
       "A \"abc"},
      {"line of a command over lines", "A;\n\nB 1\n  2 x(;\nC;", false, {"(A)"},
       "Unexpected List Start", 3, "B 1\n2 x("},
      {"a failing command stops loading", "A;\nFAIL 1;\nB;", false, {"(A)", "(FAIL, 1)"},
       "Failed", 2, "FAIL 1"},
  };
  // Each case overwrites the same file.
  testsupport::TempDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("font.txt", c.text);
    RecordingParser parser;
    EXPECT_EQ(c.ok, parser.LoadDescriptor(dir.file("font.txt")));
    EXPECT_EQ(c.commands, parser.commands);
    if (c.error.empty()) {
      EXPECT_TRUE(parser.errors.empty());
    } else {
      EXPECT_EQ(std::vector<std::string>{c.error}, parser.errors);
      EXPECT_EQ(c.error, parser.mError);
      EXPECT_EQ(c.errorLine, parser.errorLine);
      EXPECT_EQ(c.errorCommand, parser.errorCommand);
    }
    // Whether the load succeeds or fails, the current line and its number are reset afterwards.
    EXPECT_EQ(0, parser.mCurrentLineNum);
    EXPECT_EQ("", parser.mCurrentLine);
  }
}

TEST(DescParser, MissingFileFailsWithoutReport) {
  testsupport::TempDir dir;
  RecordingParser parser;
  parser.mError = "old";
  // A missing file returns false without reporting an error or running any command.
  EXPECT_FALSE(parser.LoadDescriptor(dir.file("none.txt")));
  EXPECT_TRUE(parser.errors.empty());
  EXPECT_TRUE(parser.commands.empty());
}

TEST(DescParser, ErrorTextIsClearedByTheNextLoad) {
  testsupport::TempDir dir;
  dir.write("bad.txt", "A (;");
  dir.write("good.txt", "A;");
  RecordingParser parser;
  EXPECT_FALSE(parser.LoadDescriptor(dir.file("bad.txt")));
  EXPECT_EQ("Unterminated List", parser.mError);
  EXPECT_TRUE(parser.LoadDescriptor(dir.file("good.txt")));
  // Each load starts by clearing the previous error text.
  EXPECT_EQ("", parser.mError);
}

// Depth 2 gives "A ((x))".
std::string Nested(int depth) {
  return "A " + std::string(depth, '(') + "x" + std::string(depth, ')');
}

TEST(DescParser, ListsNestDeepUpToTheCap) {
  RecordingParser parser;
  EXPECT_TRUE(parser.HandleCommand(Nested(DescParser::kMaxListDepth)));
  ASSERT_EQ(1u, parser.commands.size());
  // substr drops the leading "A " and keeps 2 * 256 + 1 characters, which is the whole nested
  // token when the cap is 256.
  EXPECT_EQ("(A, " + Nested(DescParser::kMaxListDepth).substr(2, 2 * 256 + 1) + ")",
            parser.commands[0]);
  for (int depth : {DescParser::kMaxListDepth + 1, 100000}) {
    SCOPED_TRACE(depth);
    RecordingParser deep;
    // One level past the cap, or far past it, fails with the same error as a stray '(', and no
    // command runs.
    EXPECT_FALSE(deep.HandleCommand(Nested(depth)));
    EXPECT_EQ(std::vector<std::string>{"Unexpected List Start"}, deep.errors);
    EXPECT_TRUE(deep.commands.empty());
  }
}

TEST(DescParser, SplitToListSharesThePosition) {
  RecordingParser parser;
  ListDataElement list;
  int32_t position = 3;
  // Position 3 is just past the '(' at index 2, so the call parses the list's body the way a
  // nested call would, stops at the ')' at index 6 and leaves " c" unread.
  EXPECT_TRUE(parser.SplitToList("xx(a b) c", &list, true, &position));
  EXPECT_EQ(7, position); // just after the ')' that ended the list
  EXPECT_EQ("(a, b)", DescParser::DataToString(&list));
}

TEST(DescParser, StripQuotes) {
  const struct {
    const char* token;
    const char* expected;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a'b'", "a'b'"},
      {"'x; y'", "x; y"},
      {"'it''s'", "it's"},
      {"\"say 'hi'\"", "say 'hi'"},
      {"'say \"hi\"'", "say \"hi\""},
      {"\"a\"\"b\"", "a\"b"},
      {"'a'b'", "ab"}, // an escaped enclosing quote is dropped like any other
      // A kept quote leaves the flag on, so the next quote is kept too.
      {"''", "'"},
      {"''''", "'''"},
      {"'a''''b'", "a'''b"},
      {"'", ""},
  };
  // Doubled quotes inside a quoted token become one, and a token that does not start with a quote
  // is returned unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(c.expected, DescParser::StripQuotes(c.token));
  }
}

TEST(DescParser, GetValuesResolvesQuotesNumbersAndDefines) {
  const struct {
    const char* source;
    const char* values; // "" when resolving fails
    const char* error;
    bool wordsAreText = false;
  } cases[] = {
      {"'a b' \"c\" -5 +5 7x", "(a b, c, -5, +5, 7x)", ""},
      {"size Size SIZE", "(12, 12, 12)", ""},
      {"pair (pair)", "((1, 'two'), ((1, 'two')))", ""},
      {"(1, (2, ()))", "((1, (2, ())))", ""},
      {"quoted", "('q')", ""}, // a define's value is copied as stored
      {"1 Foo 2", "", "Unable to Dereference \"Foo\""},
      {"(1 (x))", "", "Unable to Dereference \"x\""},
      // A parser may take undefined words as text; defines still come first.
      {"1 Foo (x, AV) size", "(1, Foo, (x, AV), 12)", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    RecordingParser parser;
    parser.mUndefinedWordsAreText = c.wordsAreText;
    // Defines are stored under upper-case names and matched regardless of case, so size, Size and
    // SIZE all resolve to 12.
    parser.Define("SIZE", "12");
    parser.Define("PAIR", "(1, 'two')");
    parser.Define("QUOTED", "'q'");
    ListDataElement source, values;
    ASSERT_TRUE(parser.SplitToList(c.source, &source, false, nullptr));
    const bool ok = parser.GetValues(&source, &values);
    // An empty expected error means that resolving should succeed.
    EXPECT_EQ(*c.error == 0, ok);
    if (ok) {
      EXPECT_EQ(c.values, DescParser::DataToString(&values));
      EXPECT_TRUE(parser.errors.empty());
    } else {
      EXPECT_EQ(std::vector<std::string>{c.error}, parser.errors);
    }
  }
}

// One copy of BIG, 40000 words, passes, but two copies do not. DEEP has 200 levels, so 56
// enclosing lists make 256 levels and pass, while 57 fail with "Value Too Large".
TEST(DescParser, GetValuesRefusesHugeOrDeepCopiesOfDefines) {
  RecordingParser parser;
  auto* big = new ListDataElement();
  for (int i = 0; i < 40000; ++i) big->mElementVector.push_back(new SingleDataElement("1"));
  parser.mDefineMap["BIG"] = big;
  auto* deep = new ListDataElement();
  ListDataElement* inner = deep;
  for (int depth = 1; depth < 200; ++depth) {
    auto* next = new ListDataElement();
    inner->mElementVector.push_back(next);
    inner = next;
  }
  parser.mDefineMap["DEEP"] = deep; // 200 levels

  const struct {
    std::string source;
    bool ok;
  } cases[] = {
      {"big", true},
      {"big 5 (big)", false},
      {"deep", true},
      {std::string(56, '(') + "deep" + std::string(56, ')'), true},
      {std::string(57, '(') + "deep" + std::string(57, ')'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 70));
    // The parser and its defines are shared by every case, so the recorded errors are cleared each
    // time.
    parser.errors.clear();
    ListDataElement source, values;
    ASSERT_TRUE(parser.SplitToList(c.source, &source, false, nullptr));
    EXPECT_EQ(c.ok, parser.GetValues(&source, &values));
    EXPECT_EQ(c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Value Too Large"},
              parser.errors);
  }
}

TEST(DescParser, GetValuesSkipsEmptyWords) {
  RecordingParser parser;
  ListDataElement source, values;
  source.mElementVector.push_back(new SingleDataElement(""));
  source.mElementVector.push_back(new SingleDataElement("3"));
  // An empty word is skipped, not reported as an error.
  EXPECT_TRUE(parser.GetValues(&source, &values));
  EXPECT_EQ("(3)", DescParser::DataToString(&values));
}

TEST(DescParser, FindDefineIgnoresCaseAndKeepsOwnership) {
  RecordingParser parser;
  parser.Define("WIDTH", "(4, 5)");
  DataElement* found = parser.FindDefine("wIdTh");
  ASSERT_NE(nullptr, found);
  // Returns the stored element itself, not a copy, so the map keeps ownership; an unknown name
  // gives nullptr.
  EXPECT_EQ(parser.mDefineMap["WIDTH"], found);
  EXPECT_EQ(nullptr, parser.FindDefine("height"));
}

TEST(DataElement, CopiesAreDeep) {
  RecordingParser parser;
  ListDataElement original;
  ASSERT_TRUE(parser.SplitToList("a (b (c))", &original, false, nullptr));

  // Copy construction, Duplicate and assignment are all made before the original is changed and
  // loses an element, so all three must be deep to stay intact; assignment also replaces the old
  // "old" element.
  ListDataElement copy(original);
  std::unique_ptr<DataElement> duplicate(original.Duplicate());
  ListDataElement assigned;
  assigned.mElementVector.push_back(new SingleDataElement("old"));
  assigned = original;
  static_cast<SingleDataElement*>(original.mElementVector[0])->mString = "changed";
  delete original.mElementVector[1];
  original.mElementVector.pop_back();

  const DataElement* copies[] = {&copy, duplicate.get(), &assigned};
  for (const DataElement* c : copies)
    EXPECT_EQ("(a, (b, (c)))", DescParser::DataToString(c));
  EXPECT_TRUE(duplicate->mIsList);

  // Assigning a list one of its own elements.
  ListDataElement outer;
  ASSERT_TRUE(parser.SplitToList("(x (y))", &outer, false, nullptr));
  // The source lives inside outer, so it has to be copied before outer's old elements are freed.
  outer = *static_cast<ListDataElement*>(outer.mElementVector[0]);
  EXPECT_EQ("(x, (y))", DescParser::DataToString(&outer));
  ListDataElement& same = outer;
  // Assigning a list to itself leaves it as it was.
  outer = same;
  EXPECT_EQ("(x, (y))", DescParser::DataToString(&outer));
}

} // namespace
