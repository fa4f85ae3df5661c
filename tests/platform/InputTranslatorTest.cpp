// The translator on its own, as a demo replay uses it: records in, the
// messages a live window would get out.
#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

namespace pw = platform::window;

// The translator only copies this handle into the messages it makes; shorten checks that each
// message carries it.
pw::Handle const window = reinterpret_cast<pw::Handle>(0x100);

struct Short {
  std::uint32_t message;
  pw::WParam wparam;
  pw::LParam lparam;
  bool operator==(const Short& o) const {
    return message == o.message && wparam == o.wparam && lparam == o.lparam;
  }
};

// Fails the test for any message aimed elsewhere, and keeps only message, wparam and lparam for
// comparison.
std::vector<Short> shorten(const std::vector<pw::Message>& in) {
  std::vector<Short> out;
  for (const pw::Message& m : in) {
    EXPECT_EQ(m.window, window);
    out.push_back(Short{m.message, m.wparam, m.lparam});
  }
  return out;
}

// text holds the characters the key produced; it is empty for keys that type nothing.
pw::KeyRecord key(int vk, bool down, pw::Modifiers mods = {}, const std::string& text = {}) {
  pw::KeyRecord k;
  k.virtual_key = vk;
  k.down = down;
  k.mods = mods;
  k.text = text;
  return k;
}

TEST(InputTranslator, KeyRecordsGiveTheKeyAndItsCharactersTogether) {
  pw::InputTranslator t;
  pw::Modifiers shift;
  shift.shift = true;
  // Shift alone gives only the key-down, with lparam 1, a repeat count of 1.
  EXPECT_EQ(shorten(t.key_messages(window, key(pw::vk_shift, true), 0)),
            (std::vector<Short>{{pw::wm_keydown, pw::vk_shift, 1}}));
  EXPECT_EQ(shorten(t.key_messages(window, key('Q', true, shift, "Q"), 0)),
            (std::vector<Short>{{pw::wm_keydown, 'Q', 1}, {pw::wm_char, 'Q', 1}}));
  // Pressing Q again without a release sets bit 30 of lparam, the previous-state bit, on both
  // messages: 0x40000001.
  EXPECT_EQ(
      shorten(t.key_messages(window, key('Q', true, shift, "Q"), 0)),
      (std::vector<Short>{{pw::wm_keydown, 'Q', 0x40000001}, {pw::wm_char, 'Q', 0x40000001}}));
  pw::Modifiers ctrl;
  ctrl.ctrl = true;
  // With ctrl held, backspace and return type 0x7F and 0x0A, though the records carry no text.
  EXPECT_EQ(shorten(t.key_messages(window, key(pw::vk_back, true, ctrl), 0)),
            (std::vector<Short>{{pw::wm_keydown, pw::vk_back, 1}, {pw::wm_char, 0x7F, 1}}));
  EXPECT_EQ(shorten(t.key_messages(window, key(pw::vk_return, true, ctrl), 0)),
            (std::vector<Short>{{pw::wm_keydown, pw::vk_return, 1}, {pw::wm_char, 0x0A, 1}}));
  // Key codes 255 and 0 give no messages at all.
  EXPECT_TRUE(t.key_messages(window, key(255, true), 0).empty());
  EXPECT_TRUE(t.key_messages(window, key(0, true), 0).empty());
  // Three bytes of text give a single wm_char.
  EXPECT_EQ(shorten(t.text_messages(window, "\xD0\x81\x01", 0)),
            (std::vector<Short>{{pw::wm_char, 0xA8, 1}}));
}

TEST(InputTranslator, MouseRecordsCountButtonsAndDoubleClicks) {
  pw::InputTranslator t;
  pw::MouseRecord r;
  r.action = pw::MouseAction::press;
  r.button = pw::MouseButton::left;
  r.client = pw::Point{-5, 300};
  r.screen = pw::Point{10, 10};
  pw::Message m;
  // The client point goes into lparam as given, negative x included.
  ASSERT_TRUE(t.mouse(window, true, r, 1000, &m));
  EXPECT_EQ(m.message, pw::wm_lbuttondown);
  EXPECT_EQ(m.lparam, pw::pack_point(-5, 300));
  r.action = pw::MouseAction::release;
  ASSERT_TRUE(t.mouse(window, true, r, 1100, &m));
  // After the release no button is held, so wparam is 0.
  EXPECT_EQ(m.wparam, 0u);
  r.action = pw::MouseAction::press;
  // A second press 200 ms after the first, on the same window with the same button, is reported as
  // a double click.
  ASSERT_TRUE(t.mouse(window, true, r, 1200, &m));
  EXPECT_EQ(m.message, pw::wm_lbuttondblclk);
  // A press on another window is never the second click.
  r.action = pw::MouseAction::release;
  t.mouse(window, true, r, 1300, &m);
  r.action = pw::MouseAction::press;
  t.mouse(window, true, r, 1400, &m);
  r.action = pw::MouseAction::release;
  t.mouse(window, true, r, 1450, &m);
  r.action = pw::MouseAction::press;
  // This press follows the press at 1400 closely in time, yet the different window makes it a
  // plain button-down.
  ASSERT_TRUE(t.mouse(reinterpret_cast<pw::Handle>(0x102), true, r, 1500, &m));
  EXPECT_EQ(m.message, pw::wm_lbuttondown);
  // No button, no message.
  r.button = pw::MouseButton::none;
  EXPECT_FALSE(t.mouse(window, true, r, 1600, &m));
  // The press on the other window was never released, so the flags still report the left button
  // until reset forgets it.
  EXPECT_EQ(t.mouse_flags({}), pw::mk_lbutton);
  t.reset();
  EXPECT_EQ(t.mouse_flags({}), 0u);
}

} // namespace
