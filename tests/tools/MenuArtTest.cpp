// Labels baked into the generated menu art, read back from the pictures: the
// lettering beside a control must be the words that control's label says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/imagelib/ImageLib.h"
#include "tools/DejaVuFace.h"
#include "tools/GeneratedData.h"
#include "tools/GeneratedSkin.h"
#include "vorsk/app/gui/Skin.h"

namespace {

using vorsk::app::Skin;

// Ink of a picture or of a rendered line: a bit per pixel, cut to its bounds.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> bits;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && bits[std::size_t(y * width + x)]; }
};

Ink crop(int width, int height, const std::vector<bool>& bits) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bits[std::size_t(y * width + x)]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Ink ink;
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) ink.bits.push_back(bits[std::size_t(y * width + x)]);
  return ink;
}

// Light lettering in a part of a picture; the panels under it are dark.
Ink lettering(const ImageLib::Image& picture, int x0, int y0, int w, int h) {
  std::vector<bool> bits(std::size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = picture.mBits[std::size_t(y0 + y) * std::size_t(picture.mWidth) + std::size_t(x0 + x)];
      bits[std::size_t(y * w + x)] = ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) > 160 && (p & 0xFF) > 160;
    }
  return crop(w, h, bits);
}

// The same line as FreeType renders it in DejaVu Sans, pen advanced by the
// rounded advances; the same share of coverage counts as ink.
Ink rendered(const std::string& text, int size) {
  const testsupport::DejaVuFace dejavu("Book");
  const FT_Face face = dejavu.face();
  const int width = size * int(text.size()), height = size * 2, baseline = size * 3 / 2;
  std::vector<bool> bits(std::size_t(width * height));
  if (face != nullptr) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    int pen = 0;
    for (unsigned char c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = face->glyph;
      for (unsigned y = 0; y < g->bitmap.rows; ++y)
        for (unsigned x = 0; x < g->bitmap.width; ++x) {
          const int px = pen + g->bitmap_left + int(x), py = baseline - g->bitmap_top + int(y);
          if (px >= 0 && py >= 0 && px < width && py < height && g->bitmap.buffer[int(y) * g->bitmap.pitch + int(x)] > 166)
            bits[std::size_t(py * width + px)] = true;
        }
      pen += int((g->advance.x + 32) >> 6);
    }
  }
  return crop(width, height, bits);
}

// Shared ink over all ink, the best of small shifts.
double overlap(const Ink& a, const Ink& b) {
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int both = 0, either = 0;
      for (int y = -1; y <= std::max(a.height, b.height); ++y)
        for (int x = -1; x <= std::max(a.width, b.width); ++x) {
          const bool p = a.at(x, y), q = b.at(x + dx, y + dy);
          both += p && q;
          either += p || q;
        }
      if (either > 0) best = std::max(best, double(both) / either);
    }
  return best;
}

class MenuArtTest : public testsupport::GeneratedSkinTest {};

// Ticked, the help page stops coming before each game; the words beside the
// box must say so, not the opposite.
TEST_F(MenuArtTest, TheHelpPagesCheckBoxSaysThatTickingStopsThePage) {
  const auto picture = ImageLib::ReadPng(folder_ + "/data/gui/menu/help/background.png");
  ASSERT_TRUE(picture);
  const Skin::Pair at = skin_->position("menu/help/show-again");
  const Skin::Pair size = skin_->dimensions("menu/help/show-again");
  ASSERT_GT(size.first, 0);
  // The label's line, right of the box.
  const int x = at.first + size.first, y = at.second - 6;
  const int w = std::min(420, int(picture->mWidth) - x), h = size.second + 12;
  const Ink label = lettering(*picture, x, y, w, h);
  ASSERT_GT(label.width, 0) << "no label beside the box";
  const Ink says = rendered("Don't show this page again", 18);
  const Ink opposite = rendered("Show this page at the start", 18);
  EXPECT_GT(overlap(label, says), 0.8) << "the label is " << label.width << " wide, the words " << says.width;
  EXPECT_LT(overlap(label, opposite), 0.5);
}

} // namespace
