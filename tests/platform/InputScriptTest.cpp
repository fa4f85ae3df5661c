// The input script's lines: what each one means, and the first bad line named.
#include <gtest/gtest.h>

#include "platform/input_script.h"
#include "platform/messages.h"

namespace {

using platform::input_script::Event;
using platform::input_script::key_named;
using platform::input_script::parse;
namespace win = platform::window;

TEST(InputScript, EachLineIsOneEventAtItsTime) {
  std::vector<Event> events;
  std::string error;
  ASSERT_TRUE(parse("# the logos, then a click\n"
                    "\n"
                    "  100 move 400 300\r\n"
                    "120 click left\n"
                    "150 double right 10 -5\n"
                    "200 key alt+f4\n"
                    "210 key Escape up\n"
                    "230 text Hello there\n"
                    "240 focus lost\n"
                    "240 focus gained\n"
                    "250 close\n"
                    "260 screenshot shots/one.png\n"
                    "270 memory full\n"
                    "300 end\n",
                    &events, &error))
      << error;
  ASSERT_EQ(events.size(), 12u);
  using K = Event::Kind;
  EXPECT_EQ(events[0].kind, K::move);
  EXPECT_EQ(events[0].at_ms, 100u);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_TRUE(events[0].has_point);
  EXPECT_EQ(events[0].x, 400);
  EXPECT_EQ(events[0].y, 300);
  EXPECT_EQ(events[1].kind, K::click);
  EXPECT_EQ(events[1].button, win::MouseButton::left);
  EXPECT_FALSE(events[1].has_point) << "a button without a point presses where the pointer is";
  EXPECT_EQ(events[2].kind, K::double_click);
  EXPECT_EQ(events[2].button, win::MouseButton::right);
  EXPECT_EQ(events[2].y, -5);
  // "alt+f4" names two keys, kept in order: alt, then F4.
  EXPECT_EQ(events[3].keys, (std::vector<int>{win::vk_menu, win::vk_f4}));
  EXPECT_EQ(events[3].key_direction, 0);
  EXPECT_EQ(events[4].keys, std::vector<int>{win::vk_escape});
  EXPECT_EQ(events[4].key_direction, -1);
  EXPECT_EQ(events[5].text, "Hello there");
  // "focus lost" leaves flag false and "focus gained" sets it true.
  EXPECT_FALSE(events[6].flag);
  EXPECT_TRUE(events[7].flag);
  EXPECT_EQ(events[8].kind, K::close);
  EXPECT_EQ(events[9].text, "shots/one.png");
  EXPECT_EQ(events[10].kind, K::memory);
  EXPECT_EQ(events[11].kind, K::end);
}

// Each error names the 1-based number of the first bad line and, where one exists, the offending
// word in quotes. "ctrl+" leaves an empty key name after the plus. "memory 64" shows that only the
// word full is accepted.
TEST(InputScript, TheFirstBadLineIsNamed) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"10 jump\n", "line 1: unknown event \"jump\""},
      {"10 end\nsoon end\n", "line 2: no time in milliseconds: \"soon\""},
      {"-5 end\n", "line 1: no time in milliseconds: \"-5\""},
      {"20 end\n10 end\n", "line 2: the time goes back"},
      {"10 move 4\n", "line 1: move takes x and y"},
      {"10 click thumb\n", "line 1: click takes left, right or middle, then an optional x and y"},
      {"10 down left 3\n", "line 1: down takes left, right or middle, then an optional x and y"},
      {"10 key hyper\n", "line 1: unknown key \"hyper\""},
      {"10 key ctrl+\n", "line 1: unknown key \"\""},
      {"10 key a sideways\n", "line 1: key takes down or up after the key, not \"sideways\""},
      {"10 text\n", "line 1: text takes the characters to type"},
      {"10 focus away\n", "line 1: focus takes lost or gained"},
      {"10 screenshot\n", "line 1: screenshot takes one file name"},
      {"10 end now\n", "line 1: end takes nothing more"},
      {"10 memory\n", "line 1: memory takes full"},
      {"10 memory 64\n", "line 1: memory takes full"},
  };
  for (const auto& c : cases) {
    // The preset element lets the size check see whether parse touched the vector.
    std::vector<Event> events(1);
    std::string error;
    EXPECT_FALSE(parse(c.script, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(events.size(), 1u) << "a failed parse leaves the events as they were";
  }
}

// A single letter maps to its upper-case code and a single digit to its character ('0' is 48). A
// longer number is taken as the code itself, in decimal or 0x hex (0x7a is F11). Unknown names,
// f13, 255 and the empty name all give 0.
TEST(InputScript, KeysByNameOrNumber) {
  const struct {
    const char* name;
    int vk;
  } cases[] = {
      {"a", 'A'},      {"Z", 'Z'},          {"0", '0'},          {"7", '7'},
      {"f1", win::vk_f1}, {"F12", win::vk_f12}, {"f13", 0},       {"escape", win::vk_escape},
      {"enter", win::vk_return}, {"pagedown", win::vk_next}, {"alt", win::vk_menu},
      {"27", 27},      {"0x7a", win::vk_f11}, {"255", 0},         {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(key_named(c.name), c.vk) << c.name;
}

} // namespace
