// The clipboard: windows-1251 in the program, UTF-8 for other programs.
#include "platform/WindowTestSupport.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/headless/clipboard_control.h"

#include <thread>

namespace {

using namespace windowtest;
namespace pcb = platform::clipboard;
namespace ph = platform::headless;

class Clipboard : public HeadlessWindows {
protected:
  void SetUp() override {
    HeadlessWindows::SetUp();
    ph::clear_system_clipboard();
  }
  void TearDown() override {
    // Closing first undoes an open left behind by a failed assertion; when nothing is open, the
    // call just returns false.
    pcb::close_clipboard();
    ph::clear_system_clipboard();
    HeadlessWindows::TearDown();
  }

  static bool copy(const std::string& cp1251) {
    if (!pcb::open_clipboard(nullptr)) return false;
    pcb::empty_clipboard();
    // The size counts the terminating NUL as part of the text.
    const bool set = pcb::set_clipboard_data(pcb::cf_text, cp1251.c_str(), cp1251.size() + 1);
    pcb::close_clipboard();
    return set;
  }

  static std::string paste() {
    // "(none)" stands for a clipboard that could not be opened or held no text, so tests can
    // compare it as an ordinary string.
    std::string text = "(none)";
    if (pcb::open_clipboard(nullptr)) {
      if (!pcb::clipboard_text(&text)) text = "(none)";
      pcb::close_clipboard();
    }
    return text;
  }
};

TEST_F(Clipboard, OurTextReachesOtherProgramsAsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"name", "name"},
      {"\xC8\xE3\xF0\xEE\xEA 1", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA 1"}, // "Игрок 1"
      {"\x88 \xB9", "\xE2\x82\xAC \xE2\x84\x96"},
  };
  // Each case goes out in cp1251, must show as UTF-8 on the system side, and must come back
  // unchanged when pasted.
  for (const auto& [ours, theirs] : cases) {
    ASSERT_TRUE(copy(ours));
    EXPECT_EQ(ph::system_clipboard(), theirs);
    EXPECT_EQ(paste(), ours);
  }
}

TEST_F(Clipboard, TheirTextComesInAsWindows1251WithQuestionMarksForTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"a\xE4\xB8\xAD"
       "b\xF0\x9F\x98\x80"
       "c",
       "a?b?c"},
      {"\xFF\xC3x", "??x"},
      {"\xC3", "?"},
  };
  for (const auto& [theirs, ours] : cases) {
    ph::set_system_clipboard(theirs);
    EXPECT_EQ(paste(), ours) << theirs;
  }
  ph::clear_system_clipboard();
  EXPECT_EQ(paste(), "(none)");
}

TEST_F(Clipboard, ItMustBeOpenAndIsHeldByOneAtATime) {
  std::string text;
  // Before opening, every call fails, closing included.
  EXPECT_FALSE(pcb::empty_clipboard());
  EXPECT_FALSE(pcb::set_clipboard_data(pcb::cf_text, "x", 2));
  EXPECT_FALSE(pcb::clipboard_text(&text));
  EXPECT_FALSE(pcb::close_clipboard());
  ASSERT_TRUE(pcb::open_clipboard(nullptr));
  // A second open fails while the first is held, and an unknown format number is refused even
  // while open.
  EXPECT_FALSE(pcb::open_clipboard(nullptr));
  EXPECT_FALSE(pcb::set_clipboard_data(99, "x", 2));
  EXPECT_TRUE(pcb::close_clipboard());
}

TEST_F(Clipboard, TheUnicodeFormReachesOtherProgramsWhenBothAreGiven) {
  // The cp1251 text has '?' where the UTF-16 text has U+4E2D, so the published bytes show which
  // form reached the system.
  const std::string cp1251 = "\xC0?";
  const std::u16string utf16 = platform::codepage::cp1251_to_utf16("\xC0") + u"\u4E2D";
  ASSERT_TRUE(pcb::open_clipboard(nullptr));
  pcb::empty_clipboard();
  EXPECT_TRUE(pcb::set_clipboard_data(pcb::cf_text, cp1251.c_str(), cp1251.size() + 1));
  EXPECT_TRUE(pcb::set_clipboard_data(pcb::cf_oemtext, cp1251.c_str(), cp1251.size() + 1));
  EXPECT_TRUE(pcb::set_clipboard_data(pcb::cf_locale, "\x19\x04\0\0", 4));
  EXPECT_TRUE(pcb::set_clipboard_data(pcb::cf_unicodetext, utf16.c_str(),
                                      (utf16.size() + 1) * sizeof(char16_t)));
  pcb::close_clipboard();
  // Two bytes for the first character and three for U+4E2D: the UTF-16 form won over the cp1251
  // and OEM forms.
  EXPECT_EQ(ph::system_clipboard(), "\xD0\x90\xE4\xB8\xAD");
}

TEST_F(Clipboard, EmptyingItClearsWhatOtherProgramsSee) {
  ph::set_system_clipboard("old");
  ASSERT_TRUE(pcb::open_clipboard(nullptr));
  pcb::empty_clipboard();
  pcb::close_clipboard();
  EXPECT_EQ(ph::system_clipboard(), "");
}

TEST_F(Clipboard, TextCopiedOnAnotherThreadIsHandedOverByThePump) {
  make_window();
  // The copy has finished before the check, yet the system clipboard stays empty until this thread
  // pumps the window made above.
  std::thread([] { copy("late"); }).join();
  EXPECT_EQ(ph::system_clipboard(), "");
  pump();
  EXPECT_EQ(ph::system_clipboard(), "late");
}

} // namespace
