#pragma once
// The device's rasterizer: triangles and lines into 16- and 32-bit memory.
//
// Pixel centres lie on whole coordinates. A triangle lights the rows from
// ceil(top) to before ceil(bottom) and in each row the columns from
// ceil(left edge) to before ceil(right edge): the top-left rule, so
// triangles that share an edge light each pixel once. A line lights, along
// its major axis, the pixels c with round(start) <= c < round(end) (halves
// round up), each at the rounded minor coordinate there: its last pixel is
// not lit.
//
// Each primitive picks one span loop for its state (target layout, texture
// filter, shading, blend), so no per-pixel loop tests a state.
#include <cstdint>

namespace platform::d3d {

struct RenderTarget {
  std::uint8_t* bits = nullptr;
  std::int32_t pitch = 0;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};

// A texture expanded to 0xAARRGGBB, rows `stride` texels apart. With
// `bordered`, a ring of one texel around it repeats its edge, so samples up
// to a texel outside read what clamping would give.
struct Texels {
  const std::uint32_t* argb = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool bordered = false;
};

enum class Factor { zero, one, src_alpha, inv_src_alpha };

struct Pipeline {
  bool blend = false;
  Factor src = Factor::one;
  Factor dst = Factor::zero;
  // Alpha = texture alpha × diffuse alpha; otherwise the texture's alone.
  // Untextured drawing takes the diffuse colour and alpha either way.
  bool alpha_modulate = false;
  bool linear_min = false;
  bool linear_mag = false;
  const Texels* texture = nullptr;
  // Pixels drawn: left <= x < right, top <= y < bottom.
  int clip_left = 0;
  int clip_top = 0;
  int clip_right = 0;
  int clip_bottom = 0;
};

struct RasterVertex {
  double x = 0, y = 0;
  double u = 0, v = 0;
  std::uint32_t color = 0xFFFFFFFF;
};

// Whether the target's layout is one the rasterizer writes.
bool drawable(const RenderTarget& target);

void fill_triangle(const RenderTarget& target, const Pipeline& pipeline, const RasterVertex& a,
                   const RasterVertex& b, const RasterVertex& c);
void draw_line(const RenderTarget& target, const Pipeline& pipeline, const RasterVertex& a,
               const RasterVertex& b);
// The box (clipped to the target) in the colour, by the target's masks.
void fill_box(const RenderTarget& target, int left, int top, int right, int bottom,
              std::uint32_t argb);

// Whether the span loops may use the processor's vector units (on by default
// where there are any); the plain loops are the reference they must match.
void use_vector_spans(bool on);
bool vector_spans();

} // namespace platform::d3d
