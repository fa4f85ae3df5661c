// The headless screen's frame digests: one line per presented frame, equal
// for equal pictures whatever lies in the pitch's padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ddraw/Frame.h"
#include "platform/headless/screen.h"
#include "platform/headless/services.h"
#include "support/TempDir.h"

namespace {

using platform::ddraw::Frame;

// Each Picture owns its bytes and points its frame at them, so the frame is valid only while that
// Picture lives and is not copied.
struct Picture {
  std::vector<std::uint8_t> bytes;
  Frame frame;
  // 3 × 2 pixels of 16 bits, rows 8 bytes apart (2 bytes of padding).
  explicit Picture(std::uint8_t first, std::uint8_t padding = 0) : bytes(16, padding) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x) bytes[std::size_t(y * 8 + x)] = std::uint8_t(first + y * 6 + x);
    frame.bytes = bytes.data();
    frame.pitch = 8;
    frame.width = 3;
    frame.height = 2;
    frame.layout = {16, 0xF800, 0x07E0, 0x001F};
  }
};

TEST(FrameDigest, PaddingDoesNotCountAndAnyVisibleByteDoes) {
  const Picture a(1, 0x00), padded(1, 0xEE), other(1, 0x00);
  EXPECT_EQ(platform::headless::frame_digest(a.frame), platform::headless::frame_digest(padded.frame));
  Picture changed(1);
  // Byte 13 is the sixth byte of the row starting at offset 8.
  changed.bytes[13] ^= 1; // the last visible byte of the second row
  EXPECT_NE(platform::headless::frame_digest(a.frame), platform::headless::frame_digest(changed.frame));
  Picture moved(1);
  moved.frame.height = 1;
  // Same bytes but fewer rows must also change the digest.
  EXPECT_NE(platform::headless::frame_digest(a.frame), platform::headless::frame_digest(moved.frame));
}

TEST(FrameDigest, EveryPresentedFrameIsOneNumberedLineUntilStopped) {
  testsupport::TempDir dir;
  platform::headless::set_frame_digest_file(dir.file("digests.txt"));
  const Picture a(1), b(9);
  platform::headless::screen_show(a.frame);
  platform::headless::screen_show(b.frame);
  platform::headless::screen_show(a.frame);
  // An empty file name stops recording, so the fourth shown frame writes no line.
  platform::headless::set_frame_digest_file("");
  platform::headless::screen_show(b.frame);
  platform::headless::reset_screen();

  std::istringstream lines(dir.read("digests.txt"));
  std::vector<std::string> n, digest;
  for (std::string i, d; lines >> i >> d;) {
    n.push_back(i);
    digest.push_back(d);
  }
  ASSERT_EQ(n, (std::vector<std::string>{"1", "2", "3"}));
  // Pictures a and b start from different values, so only the two lines for a match.
  EXPECT_EQ(digest[0], digest[2]);
  EXPECT_NE(digest[0], digest[1]);
  EXPECT_EQ(digest[0].size(), 16u);
}

} // namespace
