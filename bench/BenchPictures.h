#pragma once
// The pictures the graphics benches draw, seeded so that every bench and
// every run draws the same pixels, and the application that software images
// register with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"

namespace benchpictures {

enum class Content { Opaque, Translucent, Ball };

// Straight-alpha ARGB. Opaque: random colours. Translucent: every alpha
// between 1 and 254. Ball: an opaque disc with a translucent rim and
// transparent corners.
inline std::vector<uint32_t> Pixels(int width, int height, Content content, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(std::size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t alpha = 255;
      if (content == Content::Translucent) alpha = 1 + random() % 254;
      if (content == Content::Ball) {
        const double r = std::hypot(x - width / 2.0 + 0.5, y - height / 2.0 + 0.5) / (width / 2.0);
        alpha = r < 0.85 ? 255 : (r < 1.0 ? uint32_t((1.0 - r) / 0.15 * 254) + 1 : 0);
      }
      pixels[std::size_t(y) * width + x] = alpha << 24 | (random() & 0xFFFFFF);
    }
  }
  return pixels;
}

// Images register with the application, which must outlive them.
inline Kit::AppBase& App() {
  static Kit::AppBase* app = [] {
    auto* made = new Kit::AppBase();
    made->mDDInterface = new Kit::DDInterface(made);
    return made;
  }();
  return *app;
}

} // namespace benchpictures
