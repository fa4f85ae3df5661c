#pragma once
// A menu background as the game reads it, and where its panels lie: the
// menus frame every panel with one opaque colour, so the frame's pixels tell
// where a panel begins and ends without the generator's numbers.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/imagelib/ImageLib.h"

namespace gui_test {

class PanelPicture {
public:
  explicit PanelPicture(const std::string& png) : image_(ImageLib::ReadPng(png)) {}

  bool loaded() const { return image_ != nullptr; }

  // Whether the rectangle lies inside a panel: no frame pixel crosses it, and
  // from its middle a frame is met leftwards, rightwards, upwards and downwards.
  bool encloses(int x, int y, int w, int h, std::string* why) const {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (frame(i, j)) return fail(why, "a panel's frame crosses it at (" + std::to_string(i) + ", " +
                                              std::to_string(j) + ")");
    const int cx = x + w / 2, cy = y + h / 2;
    const struct {
      const char* side;
      int i, j, di, dj;
    } scans[] = {{"left", x - 1, cy, -1, 0}, {"right", x + w, cy, 1, 0},
                 {"above", cx, y - 1, 0, -1}, {"below", cx, y + h, 0, 1}};
    for (const auto& s : scans) {
      int i = s.i, j = s.j;
      while (inside(i, j) && !frame(i, j)) {
        i += s.di;
        j += s.dj;
      }
      if (!inside(i, j)) return fail(why, std::string("no panel's frame ") + s.side + " it");
    }
    return true;
  }

  // Pixels bright enough to be lettering baked into the picture.
  int bright_pixels(int x, int y, int w, int h) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        if (!inside(i, j)) continue;
        const uint32_t p = at(i, j);
        n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
      }
    return n;
  }

private:
  static constexpr uint32_t kFrame = 0xFF96AAEBu; // opaque (150, 170, 235)

  bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < image_->mWidth && j < image_->mHeight; }
  uint32_t at(int i, int j) const { return image_->mBits[std::size_t(j) * std::size_t(image_->mWidth) + std::size_t(i)]; }
  bool frame(int i, int j) const { return inside(i, j) && at(i, j) == kFrame; }
  static bool fail(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  }

  std::unique_ptr<ImageLib::Image> image_;
};

} // namespace gui_test
