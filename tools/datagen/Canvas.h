#pragma once
// An 8-bit RGBA picture and the drawing the generator's art is made of. All
// drawing is in doubles with fixed formulas, so the same calls give the same
// bytes on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Rgba rgba(int r, int g, int b, int a = 255) {
  return Rgba{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
// Straight (not premultiplied) mix; t = 0 gives a, t = 1 gives b.
Rgba mix(Rgba a, Rgba b, double t);
// Colour scaled towards black (f < 1) or white (f > 1), alpha kept.
Rgba shade(Rgba c, double f);

class Canvas {
public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = rgba(0, 0, 0, 0));

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // Rows top first, four bytes per pixel in the order r, g, b, a.
  const std::vector<uint8_t>& bytes() const { return mPixels; }
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Source-over with the colour's alpha scaled by coverage (0..1); outside
  // pixels are ignored.
  void blend(int x, int y, Rgba c, double coverage = 1.0);

  void fill(Rgba c);
  void fill_rect(int x, int y, int w, int h, Rgba c);
  // Top colour to bottom colour (vertical) or left to right.
  void gradient_rect(int x, int y, int w, int h, Rgba from, Rgba to, bool vertical = true);
  // Anti-aliased rounded rectangle; radius 0 gives square corners.
  void round_rect(double x, double y, double w, double h, double radius, Rgba c);
  // Its outline, `thickness` pixels wide, inside the rectangle.
  void round_frame(double x, double y, double w, double h, double radius, double thickness, Rgba c);
  // A rounded rectangle filled top to bottom with a gradient.
  void round_gradient(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom);
  void disc(double cx, double cy, double r, Rgba c);
  void ring(double cx, double cy, double r, double thickness, Rgba c);
  // A lit sphere: the highlight sits at angle `light` (radians) from the centre.
  void sphere(double cx, double cy, double r, Rgba base, double light);
  // A soft round glow whose alpha falls off to 0 at radius r.
  void glow(double cx, double cy, double r, Rgba c);
  void line(double x0, double y0, double x1, double y1, double thickness, Rgba c);
  // Filled polygon (even-odd), anti-aliased by 4×4 supersampling.
  void polygon(const std::vector<double>& xy, Rgba c);
  // Smooth value noise over the picture, blended in with the given strength.
  void noise(uint64_t seed, double scale, double strength);
  // Another canvas drawn at (x, y) with source-over.
  void draw(const Canvas& other, int x, int y);
  // Another canvas drawn into the rectangle, scaled bilinearly.
  void draw_scaled(const Canvas& other, int x, int y, int w, int h);
  // Cuts out a part.
  Canvas crop(int x, int y, int w, int h) const;

private:
  template <class Coverage> void cover(double x0, double y0, double x1, double y1, Rgba c, Coverage coverage);

  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
};

// Cels side by side (cols) and in rows, each the size of the first.
Canvas strip(const std::vector<Canvas>& cels, int cols);

} // namespace datagen
