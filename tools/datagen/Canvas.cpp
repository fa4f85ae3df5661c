/*
 * Implements the RGBA raster every art step draws on. Pixels are stored row-major as four bytes,
 * read and written through at and set, which ignore out-of-range coordinates, and composited by
 * blend using straight-alpha source-over. Shape methods compute per-pixel coverage, from signed
 * distances or from 4×4 supersampling for polygons, and pass it to cover. cover scans only the
 * shape's bounding box plus a one-pixel margin and blends wherever coverage is positive. Colour
 * helpers mix and shade, a noise pass, plain and scaled copies, crop, and strip (which tiles
 * equal-sized cels into a grid) complete it.
 */
#include "datagen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "datagen/Rng.h"

namespace datagen {

namespace {

// Rounds half up; the clamp keeps it non-negative, so the cast truncates as floor.
uint8_t to_byte(double v) { return uint8_t(int(std::clamp(v, 0.0, 255.0) + 0.5)); }

// Signed distance from a pixel centre to a rounded rectangle (negative inside).
double round_rect_distance(double px, double py, double x, double y, double w, double h, double r) {
  const double hw = w / 2, hh = h / 2;
  // The radius is capped at half the shorter side. For w 30, h 26, r 20 it becomes 13, making a
  // pill shape.
  r = std::min({r, hw, hh});
  // Folds the point into one quadrant about the centre. q is how far it lies past the inner box
  // shrunk by r.
  const double qx = std::fabs(px - (x + hw)) - (hw - r);
  const double qy = std::fabs(py - (y + hh)) - (hh - r);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  // Outside, the distance is the length of q's positive part; inside, it is its largest (negative)
  // component. Subtracting r rounds the corners.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

double length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Distance −0.5 or less gives full coverage and +0.5 or more gives none, with a linear one-pixel
// edge centred on the boundary.
double edge_coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double smoothstep(double t) { return t * t * (3 - 2 * t); }

} // namespace

// t 0 returns a and t 1 returns b, alpha included. t is not clamped, but to_byte clamps each
// channel.
Rgba mix(Rgba a, Rgba b, double t) {
  return Rgba{to_byte(a.r + (b.r - a.r) * t), to_byte(a.g + (b.g - a.g) * t),
              to_byte(a.b + (b.b - a.b) * t), to_byte(a.a + (b.a - a.a) * t)};
}

// f ≤ 1 darkens toward black. f > 1 lightens toward white with f − 1 capped at 1, so a red of 100
// at f 1.5 becomes 100 + 155 · 0.5, which rounds to 178. Alpha is kept in both cases.
Rgba shade(Rgba c, double f) {
  if (f <= 1.0) return Rgba{to_byte(c.r * f), to_byte(c.g * f), to_byte(c.b * f), c.a};
  const double t = std::min(f - 1.0, 1.0);
  return Rgba{to_byte(c.r + (255 - c.r) * t), to_byte(c.g + (255 - c.g) * t),
              to_byte(c.b + (255 - c.b) * t), c.a};
}

Canvas::Canvas(int width, int height, Rgba fill) : mWidth(width), mHeight(height) {
  // Zero or negative sizes throw, so every canvas has at least one pixel.
  if (width <= 0 || height <= 0) throw std::runtime_error("empty canvas");
  mPixels.resize(std::size_t(width) * std::size_t(height) * 4);
  this->fill(fill);
}

Rgba Canvas::at(int x, int y) const {
  // Reads outside the canvas return transparent black, which crop and draw_scaled rely on at the
  // edges.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Rgba{0, 0, 0, 0};
  const uint8_t* p = &mPixels[(std::size_t(y) * std::size_t(mWidth) + std::size_t(x)) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  uint8_t* p = &mPixels[(std::size_t(y) * std::size_t(mWidth) + std::size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0) return;
  uint8_t* p = &mPixels[(std::size_t(y) * std::size_t(mWidth) + std::size_t(x)) * 4];
  // Coverage scales the source alpha and is capped at 1.
  const double sa = c.a / 255.0 * std::min(coverage, 1.0);
  const double da = p[3] / 255.0;
  // Source-over in straight alpha. A half-alpha red over opaque blue gives sa 0.5, keep 0.5, oa 1,
  // so red and blue both end near 128 and alpha at 255.
  const double oa = sa + da * (1 - sa);
  // Both pixels are transparent, so the pixel is left alone, which also avoids dividing by zero.
  if (oa <= 0) return;
  const double keep = da * (1 - sa);
  p[0] = to_byte((c.r * sa + p[0] * keep) / oa);
  p[1] = to_byte((c.g * sa + p[1] * keep) / oa);
  p[2] = to_byte((c.b * sa + p[2] * keep) / oa);
  p[3] = to_byte(oa * 255);
}

void Canvas::fill(Rgba c) {
  // Uses set, so alpha is replaced rather than blended, unlike fill_rect.
  for (int y = 0; y < mHeight; ++y)
    for (int x = 0; x < mWidth; ++x) set(x, y, c);
}

void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
  for (int j = std::max(0, y); j < std::min(mHeight, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(mWidth, x + w); ++i) blend(i, j, c);
}

void Canvas::gradient_rect(int x, int y, int w, int h, Rgba from, Rgba to, bool vertical) {
  for (int j = std::max(0, y); j < std::min(mHeight, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(mWidth, x + w); ++i) {
      // t runs from 0 on the first row or column to 1 on the last. A rectangle one pixel deep uses
      // from.
      const double t = vertical ? (h > 1 ? double(j - y) / (h - 1) : 0) : (w > 1 ? double(i - x) / (w - 1) : 0);
      blend(i, j, mix(from, to, t));
    }
}

template <class Coverage>
void Canvas::cover(double x0, double y0, double x1, double y1, Rgba c, Coverage coverage) {
  // Bounds widen by a pixel on each side to catch partly covered edge pixels, then clip to the
  // canvas.
  const int i0 = std::max(0, int(std::floor(x0)) - 1), i1 = std::min(mWidth, int(std::ceil(x1)) + 1);
  const int j0 = std::max(0, int(std::floor(y0)) - 1), j1 = std::min(mHeight, int(std::ceil(y1)) + 1);
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i) {
      const double a = coverage(i + 0.5, j + 0.5);
      if (a > 0) blend(i, j, c, a);
    }
}

void Canvas::round_rect(double x, double y, double w, double h, double radius, Rgba c) {
  cover(x, y, x + w, y + h, c, [&](double px, double py) {
    return edge_coverage(round_rect_distance(px, py, x, y, w, h, radius));
  });
}

void Canvas::round_frame(double x, double y, double w, double h, double radius, double thickness, Rgba c) {
  cover(x, y, x + w, y + h, c, [&](double px, double py) {
    const double d = round_rect_distance(px, py, x, y, w, h, radius);
    // The minimum keeps pixels both inside the outer edge and outside the edge thickness pixels
    // further in.
    return std::min(edge_coverage(d), edge_coverage(-(d + thickness)));
  });
}

void Canvas::round_gradient(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom) {
  const int i0 = std::max(0, int(std::floor(x)) - 1), i1 = std::min(mWidth, int(std::ceil(x + w)) + 1);
  const int j0 = std::max(0, int(std::floor(y)) - 1), j1 = std::min(mHeight, int(std::ceil(y + h)) + 1);
  for (int j = j0; j < j1; ++j) {
    // Colour is fixed per row, going from top at y to bottom at y + h. Flooring h at 1 avoids a
    // zero divide.
    const Rgba c = mix(top, bottom, std::clamp((j + 0.5 - y) / std::max(h, 1.0), 0.0, 1.0));
    for (int i = i0; i < i1; ++i) {
      const double a = edge_coverage(round_rect_distance(i + 0.5, j + 0.5, x, y, w, h, radius));
      if (a > 0) blend(i, j, c, a);
    }
  }
}

void Canvas::disc(double cx, double cy, double r, Rgba c) {
  cover(cx - r, cy - r, cx + r, cy + r, c, [&](double px, double py) {
    return edge_coverage(length(px - cx, py - cy) - r);
  });
}

void Canvas::ring(double cx, double cy, double r, double thickness, Rgba c) {
  cover(cx - r, cy - r, cx + r, cy + r, c, [&](double px, double py) {
    const double d = length(px - cx, py - cy);
    // The band covers r − thickness to r, so thickness grows inward from the given radius.
    return std::min(edge_coverage(d - r), edge_coverage(r - thickness - d));
  });
}

void Canvas::sphere(double cx, double cy, double r, Rgba base, double light) {
  // The highlight centre sits 0.45 r from the centre toward the light angle.
  const double lx = cx + std::cos(light) * r * 0.45, ly = cy + std::sin(light) * r * 0.45;
  // Loops directly instead of using cover, because the colour changes per pixel.
  const int i0 = std::max(0, int(cx - r) - 1), i1 = std::min(mWidth, int(cx + r) + 2);
  const int j0 = std::max(0, int(cy - r) - 1), j1 = std::min(mHeight, int(cy + r) + 2);
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i) {
      const double px = i + 0.5, py = j + 0.5;
      const double a = edge_coverage(length(px - cx, py - cy) - r);
      if (a <= 0) continue;
      // Darker towards the rim, a highlight near the light.
      const double rim = length(px - cx, py - cy) / r;
      // spot is 1 at the highlight centre and falls to 0 at 0.7 r from it.
      const double spot = std::max(0.0, 1 - length(px - lx, py - ly) / (r * 0.7));
      // Brightness goes from 100% at the centre to 55% at the rim.
      Rgba c = shade(base, 1.0 - 0.45 * rim * rim);
      // The highlight blends up to 85% white while keeping the base alpha.
      c = mix(c, rgba(255, 255, 255, base.a), 0.85 * spot * spot);
      blend(i, j, c, a);
    }
}

void Canvas::glow(double cx, double cy, double r, Rgba c) {
  cover(cx - r, cy - r, cx + r, cy + r, c, [&](double px, double py) {
    // Coverage is 1 at the centre, 0.5 at half radius and 0 at r.
    const double t = 1 - length(px - cx, py - cy) / r;
    return t > 0 ? smoothstep(t) : 0.0;
  });
}

void Canvas::line(double x0, double y0, double x1, double y1, double thickness, Rgba c) {
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  const double half = thickness / 2;
  cover(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
        std::max(y0, y1) + half, c, [&](double px, double py) {
          // The pixel is projected onto the segment and clamped to its ends, giving round caps. A
          // zero-length line draws a disc.
          const double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0;
          return edge_coverage(std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - half);
        });
}

void Canvas::polygon(const std::vector<double>& xy, Rgba c) {
  // Fewer than three vertices draws nothing.
  if (xy.size() < 6) return;
  double x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
  for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
    x0 = std::min(x0, xy[k]), x1 = std::max(x1, xy[k]);
    y0 = std::min(y0, xy[k + 1]), y1 = std::max(y1, xy[k + 1]);
  }
  const std::size_t n = xy.size() / 2;
  auto inside = [&](double px, double py) {
    bool in = false;
    for (std::size_t a = 0, b = n - 1; a < n; b = a++) {
      const double ax = xy[2 * a], ay = xy[2 * a + 1], bx = xy[2 * b], by = xy[2 * b + 1];
      // Even-odd crossing test, so areas a self-crossing outline covers twice count as outside.
      if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax) in = !in;
    }
    return in;
  };
  cover(x0, y0, x1, y1, c, [&](double px, double py) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
      for (int sx = 0; sx < 4; ++sx) hits += inside(px - 0.375 + sx * 0.25, py - 0.375 + sy * 0.25);
    return hits / 16.0;
  });
}

void Canvas::noise(uint64_t seed, double scale, double strength) {
  // Value noise on a lattice `scale` pixels apart, smoothly interpolated.
  const int gw = int(mWidth / scale) + 2, gh = int(mHeight / scale) + 2;
  std::vector<double> lattice(std::size_t(gw) * std::size_t(gh));
  Rng rng(seed);
  for (double& v : lattice) v = rng.uniform(-1, 1);
  for (int j = 0; j < mHeight; ++j)
    for (int i = 0; i < mWidth; ++i) {
      const double fx = i / scale, fy = j / scale;
      const int gx = int(fx), gy = int(fy);
      const double tx = smoothstep(fx - gx), ty = smoothstep(fy - gy);
      auto v = [&](int x, int y) { return lattice[std::size_t(y) * std::size_t(gw) + std::size_t(x)]; };
      const double n = (v(gx, gy) * (1 - tx) + v(gx + 1, gy) * tx) * (1 - ty) +
                       (v(gx, gy + 1) * (1 - tx) + v(gx + 1, gy + 1) * tx) * ty;
      Rgba p = at(i, j);
      // Negative noise darkens and positive noise lightens toward white; alpha is kept.
      p = shade(p, 1.0 + n * strength);
      set(i, j, p);
    }
}

void Canvas::draw(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.mHeight; ++j)
    for (int i = 0; i < other.mWidth; ++i) {
      const Rgba c = other.at(i, j);
      // Fully transparent source pixels are skipped; clipping is left to blend.
      if (c.a) blend(x + i, y + j, c);
    }
}

void Canvas::draw_scaled(const Canvas& other, int x, int y, int w, int h) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Bilinear sampling from the destination pixel centre, clamped to the source edges.
      // Shrinking 32 px to 4, i = 0 samples x 3.5.
      const double sx = std::clamp((i + 0.5) * other.mWidth / w - 0.5, 0.0, other.mWidth - 1.0);
      const double sy = std::clamp((j + 0.5) * other.mHeight / h - 0.5, 0.0, other.mHeight - 1.0);
      const int ix = int(sx), iy = int(sy);
      const int nx = std::min(ix + 1, other.mWidth - 1), ny = std::min(iy + 1, other.mHeight - 1);
      const Rgba top = mix(other.at(ix, iy), other.at(nx, iy), sx - ix);
      const Rgba bottom = mix(other.at(ix, ny), other.at(nx, ny), sx - ix);
      const Rgba c = mix(top, bottom, sy - iy);
      if (c.a) blend(x + i, y + j, c);
    }
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
  // Areas outside the source come out transparent.
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, at(x + i, y + j));
  return out;
}

Canvas strip(const std::vector<Canvas>& cels, int cols) {
  if (cels.empty() || cols <= 0) throw std::runtime_error("empty strip");
  const int w = cels[0].width(), h = cels[0].height();
  // Rows round up: 16 cels in 5 columns take 4 rows, and the unused slots stay transparent.
  const int rows = int((cels.size() + std::size_t(cols) - 1) / std::size_t(cols));
  Canvas out(w * cols, h * rows);
  for (std::size_t k = 0; k < cels.size(); ++k) {
    // Every cel must match the first cel's size.
    if (cels[k].width() != w || cels[k].height() != h) throw std::runtime_error("strip cels differ in size");
    const int cx = int(k % std::size_t(cols)) * w, cy = int(k / std::size_t(cols)) * h;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) out.set(cx + i, cy + j, cels[k].at(i, j));
  }
  return out;
}

} // namespace datagen
