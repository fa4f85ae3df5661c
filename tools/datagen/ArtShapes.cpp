/*
 * Geometry and colour helpers for drawing game art onto a Canvas. Polygons are flat vectors of
 * alternating x and y that star_points, regular_points, placed and bolt_path produce and polyline
 * draws. draw_rotated resamples one canvas into another with bilinear weights. cels draws an
 * animation strip of count frames through a callback, and fading_cels wraps that callback so each
 * later frame is more transparent.
 */
#include "datagen/ArtShapes.h"

#include <algorithm>
#include <cmath>

#include "datagen/Rng.h"

namespace datagen::art {

// The list is a function-local static, so it is built once on the first call and every caller gets
// the same vector by reference.
const std::vector<BallColour>& ball_colours() {
  static const std::vector<BallColour> colours = {
      {"red", rgba(214, 36, 36)},     {"green", rgba(40, 170, 60)},  {"blue", rgba(36, 88, 224)},
      {"yellow", rgba(240, 200, 30)}, {"black", rgba(42, 42, 52)},   {"grey", rgba(132, 134, 144)},
      {"purple", rgba(146, 56, 200)}, {"white", rgba(238, 238, 244)},
  };
  return colours;
}

Rgba hsv(double hue, double s, double v, int alpha) {
  // Wraps any hue, including a negative one, into [0, 360). For example -30 gives -30 after the
  // first fmod, 330 after adding 360, and 330 after the second fmod.
  hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
  // c is the chroma, x the middle component and m is added to all three channels. For example hue
  // 0, s 1 and v 1 give c 1, x 0 and m 0, which is pure red 255, 0, 0.
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  // The 60-degree sector, 0 to 5, chooses which channels take c and x; default handles sector 5.
  switch (int(hue / 60.0)) {
  case 0: r = c, g = x; break;
  case 1: r = x, g = c; break;
  case 2: g = c, b = x; break;
  case 3: g = x, b = c; break;
  case 4: r = x, b = c; break;
  default: r = c, b = x; break;
  }
  return rgba(int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
              int(std::lround((b + m) * 255)), alpha);
}

Rgba with_alpha(Rgba c, double factor) {
  // The product is clamped before rounding so that factors above 1 cannot overflow 8 bits: alpha
  // 200 times 1.5 is 300, which becomes 255.
  c.a = uint8_t(std::lround(std::clamp(c.a * factor, 0.0, 255.0)));
  return c;
}

std::vector<double> star_points(double cx, double cy, double outer, double inner, int points,
                                double rotation) {
  std::vector<double> xy;
  // Gives 2 * points vertices, pi / points apart, alternating outer and inner radius. With
  // rotation 0 the first vertex is at (cx, cy - outer).
  for (int i = 0; i < 2 * points; ++i) {
    const double a = rotation - kPi / 2 + i * kPi / points;
    const double r = i % 2 ? inner : outer;
    xy.push_back(cx + r * std::cos(a));
    xy.push_back(cy + r * std::sin(a));
  }
  return xy;
}

std::vector<double> regular_points(double cx, double cy, double r, int sides, double rotation) {
  std::vector<double> xy;
  for (int i = 0; i < sides; ++i) {
    // The vertices are evenly spaced, and with rotation 0 the first one is at (cx, cy - r).
    const double a = rotation - kPi / 2 + i * 2 * kPi / sides;
    xy.push_back(cx + r * std::cos(a));
    xy.push_back(cy + r * std::sin(a));
  }
  return xy;
}

std::vector<double> placed(const std::vector<double>& shape, double cx, double cy, double scale,
                           double angle) {
  std::vector<double> xy(shape.size());
  const double c = std::cos(angle), s = std::sin(angle);
  // Rotates, then scales, then moves each pair. The i + 1 bound stops at a trailing odd
  // coordinate, which stays 0.
  for (std::size_t i = 0; i + 1 < shape.size(); i += 2) {
    xy[i] = cx + scale * (shape[i] * c - shape[i + 1] * s);
    xy[i + 1] = cy + scale * (shape[i] * s + shape[i + 1] * c);
  }
  return xy;
}

std::vector<double> bolt_path(double x0, double y0, double x1, double y1, int steps, double spread,
                              std::uint64_t seed) {
  Rng rng(seed);
  std::vector<double> xy;
  const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  // The unit normal of the segment; for a zero-length segment it is zero, so no point is offset.
  const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    // The end points get no offset, so the bolt always starts and ends exactly at the given
    // points.
    const double off = (i == 0 || i == steps) ? 0 : rng.uniform(-spread, spread);
    xy.push_back(x0 + dx * t + nx * off);
    xy.push_back(y0 + dy * t + ny * off);
  }
  return xy;
}

void polyline(Canvas& c, const std::vector<double>& xy, double thickness, Rgba colour) {
  // Each pair of consecutive points is one segment; with fewer than two points nothing is drawn.
  for (std::size_t i = 0; i + 3 < xy.size(); i += 2) c.line(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], thickness, colour);
}

void draw_rotated(Canvas& into, const Canvas& picture, double cx, double cy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double pw = picture.width(), ph = picture.height();
  // Half the picture's diagonal plus one bounds where any rotated pixel can land, so only that
  // square, clipped to the target, is scanned.
  const double reach = std::hypot(pw, ph) / 2 + 1;
  const int x0 = std::max(0, int(cx - reach)), x1 = std::min(into.width(), int(cx + reach) + 1);
  const int y0 = std::max(0, int(cy - reach)), y1 = std::min(into.height(), int(cy + reach) + 1);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      // The source point that lands on this pixel's centre.
      const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
      // The inverse rotation maps the destination pixel's centre back into the picture. The -0.5
      // puts source pixel centres on whole coordinates.
      const double sx = dx * c + dy * s + pw / 2 - 0.5, sy = -dx * s + dy * c + ph / 2 - 0.5;
      // Points up to one pixel outside the picture are kept, so the edge pixels blend in with
      // partial weight.
      if (sx <= -1 || sy <= -1 || sx >= pw || sy >= ph) continue;
      const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      const double fx = sx - ix, fy = sy - iy;
      double acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const int px = ix + (k & 1), py = iy + (k >> 1);
        // Bit 0 of k picks the right neighbour and bit 1 the lower one. The four bilinear weights
        // sum to 1, and neighbours outside the picture are dropped.
        const double w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) continue;
        const Rgba p = picture.at(px, py);
        // Premultiplied, so transparent neighbours do not darken the edge.
        acc[0] += w * p.r * p.a;
        acc[1] += w * p.g * p.a;
        acc[2] += w * p.b * p.a;
        acc[3] += w * p.a;
      }
      // A total alpha of 0.5 or less would round to 0, so the pixel is left untouched.
      if (acc[3] <= 0.5) continue;
      const Rgba out = rgba(int(std::lround(acc[0] / acc[3])), int(std::lround(acc[1] / acc[3])),
                            int(std::lround(acc[2] / acc[3])), int(std::lround(acc[3])));
      into.blend(i, j, out);
    }
}

void fade(Canvas& c, double factor) {
  for (int j = 0; j < c.height(); ++j)
    for (int i = 0; i < c.width(); ++i) c.set(i, j, with_alpha(c.at(i, j), factor));
}

Canvas cels(int width, int height, int count, const std::function<void(Canvas&, double)>& draw) {
  std::vector<Canvas> all;
  for (int k = 0; k < count; ++k) {
    Canvas cel(width, height);
    // t is k / count, so count 4 gives t = 0, 0.25, 0.5 and 0.75 and never 1.
    draw(cel, double(k) / count);
    all.push_back(std::move(cel));
  }
  return strip(all, count);
}

Canvas fading_cels(int width, int height, int count,
                   const std::function<void(Canvas&, double)>& draw) {
  return cels(width, height, count, [&](Canvas& cel, double t) {
    draw(cel, t);
    // t * count recovers k, so left is 1 - k / count, and the factor is left² (2 - left) + 0.02.
    // With count 4, cel 0 gives 1.02 and cel 3 gives 0.25² * 1.75 + 0.02 ≈ 0.13.
    const double left = 1.0 - double(std::lround(t * count)) / count;
    fade(cel, left * left * (2 - left) + 0.02);
  });
}

} // namespace datagen::art
