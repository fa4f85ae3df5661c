// The edit field driven as a player types: keys go through the platform's
// translation (so Ctrl+C, V, X and Z arrive as the characters 3, 22, 24 and
// 26, and Cyrillic text as windows-1251 bytes) into the widget manager.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/clipboard_control.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "support/FixedWidthFont.h"
#include "support/RecordingImage.h"

namespace {

using Kit::EditWidget;
namespace win = platform::window;

// A 10-pixel font that has no glyph for the characters it is told.
class GappyFont : public test::FixedWidthFont {
public:
  // StringWidth returns 0 for any text holding a missing character. The clipboard test expects the
  // field to drop such characters.
  explicit GappyFont(std::string missing = {}) : mMissing(std::move(missing)) {}
  int32_t StringWidth(const std::string& text) override {
    for (char c : text)
      if (mMissing.find(c) != std::string::npos) return 0;
    return FixedWidthFont::StringWidth(text);
  }
  // The copy keeps mMissing, so a duplicated font lacks the same glyphs.
  Kit::Font* Duplicate() override { return new GappyFont(*this); }
  std::string mMissing;
};

// Logs Enter as id:text, refuses each listed character, and refuses any candidate text containing
// refusedText.
class Listener : public Kit::EditListener {
public:
  void EditTextEntered(int32_t id, const std::string& text) override {
    entered.push_back(std::to_string(id) + ":" + text);
  }
  bool AllowChar(int32_t, char c) override { return refusedChars.find(c) == std::string::npos; }
  bool AllowText(int32_t, const std::string& text) override {
    // The empty check is needed because find of an empty string returns 0, which would refuse
    // every text.
    return refusedText.empty() || text.find(refusedText) == std::string::npos;
  }
  std::vector<std::string> entered;
  std::string refusedChars;
  std::string refusedText;
};

// Virtual-key codes for the named script tokens. A letter token instead uses its uppercase ASCII
// code as the key.
const std::map<std::string, int> kNamedKeys = {
    {"Left", 37}, {"Right", 39}, {"Home", 36},  {"End", 35},
    {"BS", 8},    {"Del", 46},   {"Enter", 13}, {"Tab", 9},
};

// Creates a focused 300 by 20 edit field at 10,10 on a 640 by 480 manager, with a cleared headless
// clipboard. font and listener are declared before edit, so they exist when edit is constructed
// and outlive it.
struct Field {
  explicit Field(const std::string& missingGlyphs = {}) : font(missingGlyphs) {
    // Clearing the clipboard stops one case's copy from being pasted in the next case.
    platform::headless::clear_system_clipboard();
    manager.ResizeScreen(640, 480);
    edit.Resize(10, 10, 300, 20);
    edit.SetFont(&font);
    manager.AddWidget(&edit);
    manager.SetFocus(&edit);
  }
  ~Field() { manager.RemoveWidget(&edit); }

  // Sends each translated message to the manager as the player's OS would: key-down and key-up use
  // wparam as the key code, character messages go to KeyChar cut to one byte, and anything else is
  // dropped.
  void Route(const std::vector<platform::window::Message>& messages) {
    for (const auto& m : messages) {
      switch (m.message) {
        case win::wm_keydown:
        case win::wm_syskeydown:
          manager.KeyDown(static_cast<int32_t>(m.wparam));
          break;
        case win::wm_keyup:
        case win::wm_syskeyup:
          manager.KeyUp(static_cast<int32_t>(m.wparam));
          break;
        case win::wm_char:
        case win::wm_syschar:
          manager.KeyChar(static_cast<char>(m.wparam));
          break;
        default:
          break;
      }
    }
  }
  // One key-down carrying the typed text, then a key-up with no text; each gets a later time
  // stamp.
  void Press(int vk, bool ctrl, bool shift, const std::string& text) {
    win::KeyRecord r;
    r.virtual_key = vk;
    r.mods.ctrl = ctrl;
    r.mods.shift = shift;
    r.text = text;
    r.down = true;
    Route(translator.key_messages(nullptr, r, ++time));
    r.down = false;
    r.text.clear();
    Route(translator.key_messages(nullptr, r, ++time));
  }
  // A bare press or release of Ctrl (17) or Shift (16) with no text.
  void Modifier(int vk, bool down) {
    win::KeyRecord r;
    r.virtual_key = vk;
    r.down = down;
    Route(translator.key_messages(nullptr, r, ++time));
  }
  // Text input goes through the translator's text path, not key records, so whole strings arrive
  // as character messages.
  void TypeText(const std::string& utf8) { Route(translator.text_messages(nullptr, utf8, ++time)); }

  // Tokens: 'text typed as text input; ^C a letter with Ctrl; ^Left or
  // S+Left a named key with Ctrl or with Shift; Left alone.
  void Play(const std::string& script) {
    // Tokens split on whitespace, so typed text in a script cannot hold a space.
    std::istringstream in(script);
    std::string token;
    while (in >> token) {
      // Extracting with >> never yields an empty token, so token[0] always exists.
      if (token[0] == '\'') {
        TypeText(token.substr(1));
        continue;
      }
      bool ctrl = false, shift = false;
      if (token[0] == '^') {
        ctrl = true;
        token = token.substr(1);
      } else if (token.rfind("S+", 0) == 0) {
        shift = true;
        token = token.substr(2);
      }
      // Modifiers go down before the key and come up after it in reverse order, as a player
      // holding them would.
      if (ctrl) Modifier(17, true);
      if (shift) Modifier(16, true);
      auto named = kNamedKeys.find(token);
      // A named key carries no text. Otherwise only the first character counts: ^C sends key 67
      // with Ctrl and the text "c".
      if (named != kNamedKeys.end())
        Press(named->second, ctrl, shift, "");
      else
        Press(
            std::toupper(static_cast<unsigned char>(token[0])), ctrl, shift,
            std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(token[0])))));
      if (shift) Modifier(16, false);
      if (ctrl) Modifier(17, false);
    }
  }

  // The anchor is mHilitePos, with -1 meaning no selection.
  std::string State() {
    return "\"" + edit.mString + "\" cursor " + std::to_string(edit.mCursorPos) + " anchor " +
           std::to_string(edit.mHilitePos) + " undo \"" + edit.mUndoString + "\"";
  }

  Kit::AppBase app; // whose clipboard the field uses
  win::InputTranslator translator;
  // Bumped before each translator call, so time stamps strictly increase.
  uint32_t time = 0;
  GappyFont font;
  Listener listener;
  Kit::WidgetManager manager{nullptr};
  // Id 5 is the one the listener reports, as in "5:ab".
  EditWidget edit{5, &listener};
};

struct EditCase {
  const char* what;
  const char* start; // set with SetText, which selects it; empty: nothing
  const char* script;
  const char* state;
};

TEST(EditWidget, KeySequences) {
  // For example, "backspaces elsewhere merge" traces as follows: typing abcd leaves the cursor at
  // 4. Left moves it to 3, and two backspaces give "abd" and then "ad" with the cursor at 1. Undo
  // holds "abcd", one step for both backspaces.
  const std::vector<EditCase> cases = {
      {"typing then undo twice", "", "'abc ^Z", "\"\" cursor 0 anchor -1 undo \"abc\""},
      {"undo of the undo", "", "'abc ^Z ^Z", "\"abc\" cursor 3 anchor -1 undo \"\""},
      {"shift right extends", "", "'hello Home S+Right S+Right",
       "\"hello\" cursor 2 anchor 0 undo \"\""},
      {"plain right collapses to the right end", "", "'hello Home S+Right S+Right Right",
       "\"hello\" cursor 2 anchor -1 undo \"\""},
      {"plain left collapses to the left end", "", "'hello S+Left S+Left Left",
       "\"hello\" cursor 3 anchor -1 undo \"\""},
      {"shift home selects to the start", "", "'hello S+Home",
       "\"hello\" cursor 0 anchor 5 undo \"\""},
      {"set text selects all and typing replaces it", "old", "'n",
       "\"n\" cursor 1 anchor -1 undo \"old\""},
      {"backspaces after typing continue its undo step", "", "'abcd BS BS",
       "\"ab\" cursor 2 anchor -1 undo \"\""},
      {"backspaces elsewhere merge into one undo step", "", "'abcd Left BS BS",
       "\"ad\" cursor 1 anchor -1 undo \"abcd\""},
      {"deletes merge into one undo step", "", "'abcd Home Del Del",
       "\"cd\" cursor 0 anchor -1 undo \"abcd\""},
      {"backspace at the start changes nothing", "", "'ab Home BS",
       "\"ab\" cursor 0 anchor -1 undo \"\""},
      {"backspace removes a selection", "", "'abcd S+Left S+Left BS",
       "\"ab\" cursor 2 anchor -1 undo \"abcd\""},
      {"ctrl left jumps words", "", "'abc_def_1-x ^Left ^Left",
       "\"abc_def_1-x\" cursor 0 anchor -1 undo \"\""},
      {"ctrl left from the end", "", "'abc.def ^Left", "\"abc.def\" cursor 4 anchor -1 undo \"\""},
      {"ctrl right jumps words", "", "'abc.def.gh Home ^Right ^Right",
       "\"abc.def.gh\" cursor 8 anchor -1 undo \"\""},
      {"home and end", "", "'abc Home End Left", "\"abc\" cursor 2 anchor -1 undo \"\""},
      {"cut removes the selection", "hello", "^X", "\"\" cursor 0 anchor -1 undo \"hello\""},
      {"copy keeps the selection", "hello", "^C", "\"hello\" cursor 5 anchor 0 undo \"\""},
      {"copy then paste replaces the selection", "hi", "^C End ^V",
       "\"hihi\" cursor 4 anchor -1 undo \"hi\""},
      {"letters A to Y only as characters, Z both ways", "", "a z",
       "\"az\" cursor 2 anchor -1 undo \"\""},
      {"an invalid character keeps the selection", "abc", "^A",
       "\"abc\" cursor 3 anchor 0 undo \"\""},
  };
  for (const EditCase& c : cases) {
    Field f;
    // An empty start skips SetText, so the field begins empty with nothing selected.
    if (*c.start) f.edit.SetText(c.start);
    f.Play(c.script);
    EXPECT_EQ(c.state, f.State()) << c.what;
  }
}

// Key-downs alone, with no character message: 90 and 65 are the codes of Z and A, and '5' is a
// digit.
TEST(EditWidget, KeysAlonePassNoCharacterToInsert) {
  Field f;
  // The key-down of Z and of a digit reach the field without a character:
  // nothing may be inserted for them.
  f.manager.KeyDown(90);
  f.manager.KeyDown('5');
  f.manager.KeyDown(65);
  EXPECT_EQ("\"\" cursor 0 anchor -1 undo \"\"", f.State());
}

TEST(EditWidget, AnInvalidCharacterLeavesSelectionAndUndoAsTheyWere) {
  Field f;
  f.Play("'abc S+Left");
  const std::string before = f.State();
  // With Shift held, control characters 1 and 0x7F must change neither text, cursor, anchor nor
  // undo.
  f.manager.KeyDown(16);
  f.manager.KeyChar(1);
  f.manager.KeyChar(static_cast<char>(0x7F));
  f.manager.KeyUp(16);
  EXPECT_EQ(before, f.State());
  // A plain invalid character after a typed run does not clear the anchor a
  // Shift press would set either.
  f.Play("Right");
  // After Right has collapsed the selection, Shift plus invalid character 2 must not start a new
  // anchor.
  f.manager.KeyDown(16);
  f.manager.KeyChar(2);
  f.manager.KeyUp(16);
  EXPECT_EQ(-1, f.edit.mHilitePos);
}

TEST(EditWidget, ClipboardThroughThePlatform) {
  {
    Field f;
    f.edit.SetText("secret");
    // The mask is set after SetText has selected everything, so copying gives one star per
    // character.
    f.edit.mPasswordChar = '*';
    f.Play("^C");
    EXPECT_EQ("******", platform::headless::system_clipboard());
  }
  {
    Field f;
    // The paste is cut to five characters, with the cursor at the end of what was kept.
    f.edit.mMaxChars = 5;
    platform::headless::set_system_clipboard("abcdefgh");
    f.Play("^V");
    EXPECT_EQ("abcde", f.edit.mString);
    EXPECT_EQ(5, f.edit.mCursorPos);
  }
  {
    Field f;
    platform::headless::set_system_clipboard("ab\r\ncd");
    // Only the text before the first line break, CR LF here, is pasted after x.
    f.Play("'x ^V");
    EXPECT_EQ("xab", f.edit.mString);
    // A bare LF also stops the paste, so only q is added.
    platform::headless::set_system_clipboard("q\nr");
    f.Play("^V");
    EXPECT_EQ("xabq", f.edit.mString);
  }
  {
    // Characters the font cannot draw or the listener refuses are dropped.
    Field f("#");
    f.listener.refusedChars = "!";
    // # has no glyph in the font and ! is refused by the listener, so only the letters a, b and c
    // survive.
    platform::headless::set_system_clipboard("a#b!c");
    f.Play("^V");
    EXPECT_EQ("abc", f.edit.mString);
  }
  {
    Field f;
    f.edit.SetText("hello world");
    f.Play("^X");
    EXPECT_EQ("hello world", platform::headless::system_clipboard());
    // The cut emptied the field, so typing x and pasting gives x followed by the cut text.
    f.Play("'x ^V");
    EXPECT_EQ("xhello world", f.edit.mString);
  }
}

// The application's clipboard holds Unicode; the field holds windows-1251.
TEST(EditWidget, CyrillicGoesThroughTheApplicationsClipboard) {
  Field f;
  // The paste turns the clipboard's Unicode into code-page bytes, and the copy turns the field's
  // bytes back into Unicode.
  platform::headless::set_system_clipboard("Жук");
  f.Play("^V");
  EXPECT_EQ("\xC6\xF3\xEA", f.edit.mString);
  f.edit.SetText("\xEC\xE8\xF0");
  f.Play("^C");
  EXPECT_EQ("мир", platform::headless::system_clipboard());
}

TEST(EditWidget, CyrillicTextInputIsStoredAsCodePageBytes) {
  Field f("\xFF"); // no glyph for ya
  // The final Cyrillic letter has no glyph in this font and is dropped; the space and z stay.
  f.TypeText(u8"Привет яz");
  EXPECT_EQ("\xCF\xF0\xE8\xE2\xE5\xF2 z", f.edit.mString);
  // The listener refuses byte 0xE0, so the first letter of the next text is dropped and the second
  // is kept.
  f.listener.refusedChars = "\xE0";
  f.TypeText(u8"аб");
  EXPECT_EQ("\xCF\xF0\xE8\xE2\xE5\xF2 z\xE1", f.edit.mString);
}

// Yo and yo lie outside the code page's run of letters (0xA8, 0xB8) and
// are typed like the others: kept when the font draws them and the listener
// agrees. The other bytes between the two runs are no letters and stay out.
TEST(EditWidget, TheYoLettersAreTypedLikeTheOtherCyrillicLetters) {
  const struct {
    const char* typed;
    const char* missing; // glyphs the font lacks
    const char* refused; // characters the listener refuses
    const char* kept;
  } cases[] = {
      {u8"Пётр", "", "", "\xCF\xB8\xF2\xF0"},
      {u8"Артём", "", "", "\xC0\xF0\xF2\xB8\xEC"},
      {u8"ЁЖ", "", "", "\xA8\xC6"},
      {u8"ЁЖё", "\xA8", "", "\xC6\xB8"},
      {u8"ЁЖё", "", "\xB8", "\xA8\xC6"},
      {u8"№«Ђ»", "", "", ""},
  };
  for (const auto& c : cases) {
    // Each case gets a font built from its missing glyphs and a listener that refuses its
    // characters.
    Field f(c.missing);
    f.listener.refusedChars = c.refused;
    f.TypeText(c.typed);
    EXPECT_EQ(c.kept, f.edit.mString) << c.typed;
  }
}

TEST(EditWidget, LimitsApplyAfterEveryEdit) {
  {
    Field f;
    // Three 10-pixel characters are 30 pixels and fit within 35; a fourth would make 40.
    f.edit.mMaxPixels = 35; // three characters of 10
    f.Play("'abcdef");
    EXPECT_EQ("abc", f.edit.mString);
  }
  {
    Field f;
    test::FixedWidthFont wide(20);
    // With the 20-pixel font and a limit of 50, two characters (40) fit and three (60) do not, so
    // only two are kept though the field's own limit allows three.
    f.edit.AddWidthCheckFont(&wide, 50);
    f.edit.mMaxPixels = 35; // the width-check font's own limit wins
    f.Play("'abcdef");
    EXPECT_EQ("ab", f.edit.mString);
  }
  {
    Field f;
    // A limit of zero admits no character at all.
    f.edit.mMaxChars = 0;
    f.Play("'abc");
    EXPECT_EQ("", f.edit.mString);
  }
}

TEST(EditWidget, ListenerHearsEnterAndMayRefuseATextWhole) {
  Field f;
  // Enter reports the field's id together with its whole text.
  f.Play("'ab Enter");
  EXPECT_EQ(std::vector<std::string>{"5:ab"}, f.listener.entered);
  f.listener.refusedText = "abx";
  // Typing x would make "abx", which the listener refuses whole, so text, cursor and undo stay as
  // they were.
  f.Play("'x");
  EXPECT_EQ("\"ab\" cursor 2 anchor -1 undo \"\"", f.State());
}

TEST(EditWidget, MouseSetsTheCaretAndADoubleClickSelectsAWord) {
  Field f;
  f.edit.SetText("hello world");
  f.edit.mHilitePos = -1;
  // Characters are 10 wide from x 0 of the text: index i is chosen from
  // (i * 10 + (i + 1) * 10) / 2 + 5 = 10 i + 10 on.
  EXPECT_EQ(0, f.edit.GetCharAt(9, 0));
  EXPECT_EQ(1, f.edit.GetCharAt(10, 0));
  // A point past the end of the text gives the text's length, 11.
  EXPECT_EQ(11, f.edit.GetCharAt(500, 0));
  // A press with a click count of 2 inside "hello" selects that word, putting the anchor at 0 and
  // the cursor at 5.
  f.manager.MouseDown(10 + 32, 15, 2);
  f.manager.MouseUp(10 + 32, 15, 2);
  EXPECT_EQ(0, f.edit.mHilitePos);
  EXPECT_EQ(5, f.edit.mCursorPos);
  // Dragging from the press to the release puts the anchor where the press landed and the cursor
  // where the release landed.
  f.manager.MouseDown(10 + 70, 15, 1);
  f.manager.MouseDrag(10 + 100, 15);
  f.manager.MouseUp(10 + 100, 15, 1);
  EXPECT_EQ(7, f.edit.mHilitePos);
  EXPECT_EQ(10, f.edit.mCursorPos);
  // A single click without a drag clears the anchor.
  f.manager.MouseDown(10 + 70, 15, 1);
  f.manager.MouseUp(10 + 70, 15, 1);
  EXPECT_EQ(-1, f.edit.mHilitePos);
}

TEST(EditWidget, TheCaretScrollsIntoViewAndAWideCharacterCannotHangIt) {
  Field f;
  // Ten 10-pixel characters need 100 pixels, more than the room, so the text scrolls to keep the
  // caret in view.
  f.edit.Resize(10, 10, 58, 20); // 50 pixels of room: the caret needs less than that
  f.Play("'abcdefghij");
  EXPECT_EQ(10, f.edit.mCursorPos);
  EXPECT_GT(f.edit.mLeftPos, 0);
  f.Play("Home");
  EXPECT_EQ(0, f.edit.mLeftPos);

  Field narrow;
  narrow.edit.Resize(10, 10, 12, 20); // room for less than one character
  // With less room than one character, typing must still finish, and the left position stays
  // within the text.
  narrow.Play("'abc");
  EXPECT_EQ("abc", narrow.edit.mString);
  EXPECT_LE(narrow.edit.mLeftPos, 2);
}

TEST(EditWidget, DrawsTheTextFromTheLeftPositionAndTheSelectionInItsColours) {
  Field f;
  f.edit.SetText("abc");
  test::RecordingImage screen(640, 480, "screen");
  Kit::Graphics g(&screen);
  f.edit.Draw(&g);
  // Background, text, selection fill, selected text, outline.
  const std::vector<std::string> expected = {
      "FillRect 0,0,300,20 c=255,255,255,255 m0",
      "Text \"abc\" at 4,12 c=0,0,0,255",
      "FillRect 4,4,30,12 c=0,0,0,255 m0",
      "Text \"abc\" at 4,12 c=255,255,255,255",
  };
  ASSERT_GE(screen.mCalls.size(), expected.size());
  // The selection fill is 30 wide, three characters of 10, starting at text x 4. The selected text
  // is then redrawn over it in white.
  EXPECT_EQ(expected, std::vector<std::string>(screen.mCalls.begin(), screen.mCalls.begin() + 4));
  // The outline is drawn at width minus 1 and height minus 1.
  EXPECT_EQ("DrawRect 0,0,299,19 c=0,0,0,255 m0", screen.mCalls[4]);
}

} // namespace
