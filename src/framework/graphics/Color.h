#pragma once

#include <cstdint>

namespace Kit {

// A drawing colour. Components are kept as given; callers keep them in 0..255.
struct Color {
  int32_t mRed;
  int32_t mGreen;
  int32_t mBlue;
  int32_t mAlpha;

  static const Color White;

  constexpr Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}

  // 0xAARRGGBB; a top byte of 0 means opaque, so a fully transparent
  // colour needs the four-component form.
  constexpr explicit Color(uint32_t packed)
      : mRed(static_cast<int32_t>((packed >> 16) & 0xFF)),
        mGreen(static_cast<int32_t>((packed >> 8) & 0xFF)),
        mBlue(static_cast<int32_t>(packed & 0xFF)),
        mAlpha((packed >> 24) == 0 ? 255 : static_cast<int32_t>(packed >> 24)) {}

  constexpr Color(int32_t red, int32_t green, int32_t blue)
      : mRed(red), mGreen(green), mBlue(blue), mAlpha(255) {}

  constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
      : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}

  // Copies keep all four components: saved drawing states must keep alpha.
  constexpr Color(const Color& other) = default;
  constexpr Color& operator=(const Color& other) = default;

  // The red, green and blue of another colour, opaque.
  static constexpr Color Opaque(const Color& other) {
    return Color(other.mRed, other.mGreen, other.mBlue, 255);
  }
  static constexpr Color FromRGB(int32_t red, int32_t green, int32_t blue) {
    return Color(red, green, blue, 255);
  }

  // No masking: components outside 0..255 spill into the neighbouring bytes.
  constexpr uint32_t ToInt() const {
    return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
           (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
  }

  constexpr bool operator==(const Color& other) const {
    return mRed == other.mRed && mGreen == other.mGreen && mBlue == other.mBlue &&
           mAlpha == other.mAlpha;
  }
  constexpr bool operator!=(const Color& other) const { return !(*this == other); }
};

inline constexpr Color Color::White{255, 255, 255, 255};

} // namespace Kit
