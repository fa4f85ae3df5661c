// Every entry of the filler table against a per-pixel reference written from
// the pixel rules, on a one-pixel triangle whose attributes are the same at all
// three vertices (so the walk delivers them exactly).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/raster/SpanFiller.h"
#include "framework/raster/TriangleFillerTable.h"

namespace {

using Kit::SpanTexture;
using Kit::SpanTint;
using Kit::SpanVertex;

// The target pixel has neighbours on every side, so a filler that writes beyond the one pixel is
// caught.
constexpr int kCanvasWidth = 5;
constexpr int kCanvasHeight = 4;
constexpr int kPixelX = 2;
constexpr int kPixelY = 1;
// Fills every other pixel; in the 16-bit canvases the cast keeps only 0x1E0F, which is why the
// test masks it.
constexpr uint32_t kBackground = 0x5A3C1E0F;

// 4 x 4 texels; alphas around every threshold of the pixel rules.
const uint32_t kTexels[16] = {
    0xFF102030, 0x80FF8040, 0x08FFFFFF, 0x09F0E0D0, //
    0xF0123456, 0xEF654321, 0x00FFFFFF, 0xFFFFFFFF, //
    0x40204080, 0xC0C08040, 0xFF00FF00, 0x7F7F7F7F, //
    0x01010101, 0xFEFEFEFE, 0x20FF0000, 0xFF0000FF,
};
// Row stride of the texel index: row * 4 + column.
constexpr int32_t kTextureWidth = 4;

struct Probe {
  const char* name;
  // 16.16, so Texels(1.5) is 98304.
  int32_t u; // 16.16 texels
  int32_t v;
  // ARGB, given to all three vertices alike.
  uint32_t vertexColor;
  SpanTint tint;
  // The target pixel's value before drawing.
  uint32_t dest;
};

constexpr int32_t Texels(double t) { return static_cast<int32_t>(t * 65536.0); }

// Indices follow row * 4 + column on the integer parts: u 4.5, v 1.5 reads index 8, the first
// texel of row 2; u 10.5, v 5.5 reads index 30, beyond the 16 texels.
const Probe kProbes[] = {
    {"opaque texel, opaque white vertex",
     Texels(0.5),
     Texels(0.5),
     0xFFFFFFFF,
     {255, 255, 255, 255},
     0xFF406080},
    {"alpha 128 texel, tinted",
     Texels(1.5),
     Texels(0.5),
     0x80FF8040,
     {128, 200, 100, 50},
     0xFF000000},
    {"alpha 8 texel, vertex alpha 5",
     Texels(2.5),
     Texels(0.5),
     0x05FFFFFF,
     {255, 10, 20, 30},
     0x80FFFFFF},
    {"alpha 9 texel over transparent",
     Texels(3.5),
     Texels(0.5),
     0x09FFFFFF,
     {0, 255, 255, 255},
     0x00000000},
    {"alpha 240 texel, vertex alpha 241",
     Texels(0.5),
     Texels(1.5),
     0xF1102030,
     {240, 255, 128, 0},
     0x7F8899AA},
    {"alpha 239 texel, vertex alpha 240",
     Texels(1.5),
     Texels(1.5),
     0xF0C0B0A0,
     {255, 255, 255, 254},
     0xC0123456},
    {"transparent texel", Texels(2.5), Texels(1.5), 0x90406080, {1, 2, 3, 4}, 0xFFFFFFFF},
    {"texel index past the texture",
     Texels(10.5),
     Texels(5.5),
     0xFF808080,
     {200, 255, 255, 255},
     0xFF123456},
    {"u past the width reads the next row",
     Texels(4.5),
     Texels(1.5),
     0xC8FFFFFF,
     {255, 128, 128, 128},
     0xFF00FF00},
    {"between four texels", Texels(1.7), Texels(2.3), 0xFFFFFFFF, {180, 255, 200, 100}, 0xFF203040},
    {"left of the first column",
     Texels(0.2),
     Texels(3.6),
     0xA0FFFFFF,
     {255, 255, 255, 255},
     0x00FFFFFF},
    {"above the first row", Texels(3.9), Texels(0.1), 0x20FF0000, {60, 255, 255, 255}, 0x40806040},
    {"negative u", Texels(-1.25), Texels(1.5), 0xFFFFFFFF, {255, 255, 255, 255}, 0xFF102030},
};

// ---- reference, channel by channel ----

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Any index outside the 16 texels reads as 0, transparent black.
uint32_t Texel(int64_t index) {
  if (index < 0 || index >= 16) return 0;
  return kTexels[index];
}

// 565 keeps six green bits; 555 packs three five-bit fields and leaves bit 15 clear.
uint32_t Pack16(bool is565, uint32_t r, uint32_t g, uint32_t b) {
  if (is565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

struct Colour {
  uint32_t r, g, b;
};

// Writes or blends one pixel; premultiplied for bilinear samples.
uint32_t Write(int format, uint32_t dest, bool opaque, Colour c, uint32_t alpha, uint32_t top,
               bool premultiplied, bool gouraud) {
  const bool is16 = format >= 2;
  // ARGB forces alpha 255; XRGB stores top in the high byte, the sample alpha for textured pixels
  // and 0xFF for Gouraud ones.
  if (opaque) {
    if (format == 0) return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
    if (format == 1) return (top << 24) | (c.r << 16) | (c.g << 8) | c.b;
    return Pack16(format == 2, c.r, c.g, c.b);
  }
  if (format == 0) {
    // k is the part of the destination kept, out of 256; dn is the new alpha plus one. White at
    // 128 over opaque black: k = 128, dn = 256, each channel 127 * 256 / 256 = 127, giving
    // 0xFF7F7F7F. Over transparent: dn = 128, alpha byte 127, channel 32512 / 128 = 254, giving
    // 0x7FFEFEFE.
    const uint32_t da = dest >> 24;
    const uint32_t k = 256 - alpha;
    const uint32_t dn = 256 - (((256 - da) * k) >> 8);
    // dn is 0 only for alpha 0 over a transparent destination; the pixel is then left as it was.
    if (dn == 0) return dest;
    const uint32_t src[3] = {c.r, c.g, c.b};
    uint32_t out = (dn - 1) << 24;
    for (int i = 0; i < 3; ++i) {
      const uint32_t d = Channel(dest, 16 - 8 * i);
      const uint32_t p = premultiplied ? src[i] * 256 : ((src[i] * alpha) >> 8) * 256;
      out |= ((((d * da) >> 8) * k + p) / dn & 0xFF) << (16 - 8 * i);
    }
    return out;
  }
  if (format == 1) {
    const uint32_t src[3] = {c.r, c.g, c.b};
    // XRGB's high byte is 0 after a Gouraud blend and 0xFF after a textured one.
    uint32_t out = (gouraud ? 0u : 0xFFu) << 24;
    for (int i = 0; i < 3; ++i) {
      const uint32_t d = Channel(dest, 16 - 8 * i);
      const uint32_t s = premultiplied ? src[i] : (src[i] * alpha) >> 8;
      out |= (s + ((d * (255 - alpha)) >> 8)) << (16 - 8 * i);
    }
    return out;
  }
  const bool is565 = format == 2;
  // Each destination field is scaled by inverse / 32 and the source added. RGB565 white at 128
  // over 0xFFFF: inverse 15, kept 0x73AE plus source 0x7BEF gives 0xEF9D.
  const uint32_t inverse = (255 - alpha) >> 3;
  const uint32_t source =
      premultiplied ? Pack16(is565, c.r, c.g, c.b)
                    : Pack16(is565, (c.r * alpha) >> 8, (c.g * alpha) >> 8, (c.b * alpha) >> 8);
  const uint32_t r = is565 ? (dest >> 11) & 31 : (dest >> 10) & 31;
  const uint32_t g = is565 ? (dest >> 5) & 63 : (dest >> 5) & 31;
  const uint32_t b = dest & 31;
  const uint32_t kept =
      is565 ? (((r * inverse) >> 5) << 11) | (((g * inverse) >> 5) << 5) | ((b * inverse) >> 5)
            : (((r * inverse) >> 5) << 10) | (((g * inverse) >> 5) << 5) | ((b * inverse) >> 5);
  (void)is16;
  return kept + source;
}

uint32_t Reference(int index, const Probe& probe, uint32_t dest) {
  // The index encodes the format in its high bits (0 ARGB8888, 1 XRGB8888, 2 RGB565, 3 RGB555) and
  // one feature per low bit.
  const int format = index >> 5;
  const bool is16 = format >= 2;
  const bool textured = index & 16, textureAlpha = index & 8, perVertex = index & 4,
             tint = index & 2, linear = index & 1;
  const uint32_t va = Channel(probe.vertexColor, 24), vr = Channel(probe.vertexColor, 16),
                 vg = Channel(probe.vertexColor, 8), vb = Channel(probe.vertexColor, 0);
  const SpanTint& t = probe.tint;

  if (!textured) {
    // Neither texture nor vertex colour: the pixel is left unchanged.
    if (!perVertex) return dest;
    uint32_t a = va << 16, r = vr << 16, g = vg << 16, b = vb << 16;
    if (tint) {
      a = (a * t.a) >> 8;
      r = (r * t.r) >> 8;
      g = (g * t.g) >> 8;
      b = (b * t.b) >> 8;
    }
    // In 16.16, alpha above 240 writes opaque, 8 or below draws nothing, and anything between
    // blends.
    if (a > 240u * 65536)
      return Write(format, dest, true, {r >> 16, g >> 16, b >> 16}, 255, 0xFF, false, true);
    if (a <= 8u * 65536) return dest;
    const uint32_t alpha = a >> 16;
    if (format == 0) {
      // The 16.16 products keep part of each channel's fraction.
      const Colour p{((r * alpha) >> 24), (((g >> 8) * alpha) >> 16), (((b >> 16) * alpha) >> 8)};
      return Write(0, dest, false, p, alpha, 0, true, true);
    }
    return Write(format, dest, false, {r >> 16, g >> 16, b >> 16}, alpha, 0, false, true);
  }

  // Sample.
  Colour c{};
  uint32_t sampleAlpha = 0;
  if (!linear) {
    // Unsigned, so a negative u wraps: u -1.25 on row 1 gives 4 + 65534, beyond the texture, hence
    // 0.
    const uint32_t index32 = (static_cast<uint32_t>(probe.v) >> 16) * kTextureWidth +
                             (static_cast<uint32_t>(probe.u) >> 16);
    const uint32_t texel = Texel(index32);
    c = {Channel(texel, 16), Channel(texel, 8), Channel(texel, 0)};
    sampleAlpha = texel >> 24;
  } else {
    // Shifting by half a texel measures the weights from texel centres; the arithmetic shift
    // floors, so u 0.2 gives column -1. Forcing the fraction odd keeps it from 0, so at a centre
    // the texel gets weight 65534 rather than 65536.
    const int32_t us = probe.u - 0x8000, vs = probe.v - 0x8000;
    const int64_t column = us >> 16, row = vs >> 16;
    const uint32_t fu = (static_cast<uint32_t>(us) & 0xFFFE) | 1,
                   fv = (static_cast<uint32_t>(vs) & 0xFFFE) | 1;
    const int64_t base = row * kTextureWidth + column;
    const uint32_t texels[4] = {Texel(base), Texel(base + 1), Texel(base + kTextureWidth),
                                Texel(base + kTextureWidth + 1)};
    const uint32_t weights[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16,
                                 (fu * (0x10000 - fv)) >> 16, ((0x10000 - fu) * fv) >> 16,
                                 (fu * fv) >> 16};
    uint32_t sums[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      // Each texel's colour is weighted by its weight times its alpha, so the summed colour comes
      // out premultiplied, and linear is passed on as the premultiplied flag.
      const uint32_t w = (weights[i] * (texels[i] >> 24)) >> 16;
      sampleAlpha += w;
      for (int ch = 0; ch < 3; ++ch) sums[ch] += Channel(texels[i], 16 - 8 * ch) * w;
    }
    c = {sums[0] >> 8, sums[1] >> 8, sums[2] >> 8};
  }
  // A texture alpha of 8 or below hides the pixel whatever the modulation.
  if (textureAlpha && sampleAlpha <= 8) return dest;

  const bool modulated = perVertex || tint;
  if (!modulated) {
    if (!textureAlpha || sampleAlpha >= 240)
      return Write(format, dest, true, c, 255, sampleAlpha, linear, false);
    return Write(format, dest, false, c, sampleAlpha, 0xFF, linear, false);
  }
  uint32_t ma, mr, mg, mb;
  // The modulator is the tint alone, the vertex colour alone, or their product over 256.
  if (!perVertex) {
    ma = t.a, mr = t.r, mg = t.g, mb = t.b;
  } else if (!tint) {
    ma = va, mr = vr, mg = vg, mb = vb;
  } else if (is16) {
    ma = (t.a * (va << 16)) >> 24, mr = (t.r * (vr << 16)) >> 24, mg = (t.g * (vg << 16)) >> 24,
    mb = (t.b * (vb << 16)) >> 24;
  } else {
    ma = (((va << 16) * t.a) >> 8) >> 16, mr = (((vr << 16) * t.r) >> 8) >> 16,
    mg = (((vg << 16) * t.g) >> 8) >> 16, mb = (((vb << 16) * t.b) >> 8) >> 16;
  }
  Colour m{(c.r * mr) >> 8, (c.g * mg) >> 8, (c.b * mb) >> 8};
  // A bilinear sample is already premultiplied, so its colour is scaled by the modulating alpha as
  // well.
  if (linear) m = {(m.r * ma) >> 8, (m.g * ma) >> 8, (m.b * ma) >> 8};
  // Without texture alpha the sample counts as 255; the result is opaque from 240 up.
  const uint32_t alpha = (ma * (textureAlpha ? sampleAlpha : 255)) >> 8;
  if (alpha >= 240) return Write(format, dest, true, m, 255, 0, linear, false);
  return Write(format, dest, false, m, alpha, 0xFF, linear, false);
}

// ---- drawing through the table ----

// Covers pixel (2, 1) only: top-left corner on the pixel centre, the other
// two corners short of the next centres.
void OnePixelTriangle(SpanVertex (&v)[3], const Probe& probe) {
  // 0xE666 is just under nine tenths of a pixel. Equal attributes at all three vertices keep the
  // interpolants constant, so the filler sees the probe's colour and u, v exactly.
  const int32_t x0 = kPixelX << 16, y0 = kPixelY << 16, almost = 0xE666;
  const int32_t xs[3] = {x0, x0 + almost, x0};
  const int32_t ys[3] = {y0, y0, y0 + almost};
  for (int i = 0; i < 3; ++i) {
    v[i] = SpanVertex{xs[i],
                      ys[i],
                      static_cast<int32_t>(Channel(probe.vertexColor, 24) << 16),
                      static_cast<int32_t>(Channel(probe.vertexColor, 16) << 16),
                      static_cast<int32_t>(Channel(probe.vertexColor, 8) << 16),
                      static_cast<int32_t>(Channel(probe.vertexColor, 0) << 16),
                      probe.u,
                      probe.v};
  }
}

// Pixel is uint16_t or uint32_t; the canvas comes back widened to uint32_t for comparing.
template <class Pixel>
std::vector<uint32_t> Draw(int index, const Probe& probe) {
  std::vector<Pixel> canvas(kCanvasWidth * kCanvasHeight, static_cast<Pixel>(kBackground));
  canvas[kPixelY * kCanvasWidth + kPixelX] = static_cast<Pixel>(probe.dest);
  SpanVertex vertices[3];
  OnePixelTriangle(vertices, probe);
  SpanVertex before[3];
  // The entry must take its vertices as read-only; this copy is checked after the call.
  std::memcpy(before, vertices, sizeof vertices);
  const SpanTexture texture{kTexels, kTextureWidth, 16};
  // The stride is in bytes, not pixels.
  Kit::TriangleFillerTable[index](vertices, canvas.data(), kCanvasWidth * sizeof(Pixel), texture,
                                  probe.tint);
  EXPECT_EQ(0, std::memcmp(before, vertices, sizeof vertices))
      << "entry " << index << " changed its vertices";
  return std::vector<uint32_t>(canvas.begin(), canvas.end());
}

TEST(SpanFillerTable, EveryEntryFillsWhatThePixelRulesSay) {
  Kit::InitTriangleFillerTable();
  for (int index = 0; index < Kit::kTriangleFillerCount; ++index) {
    ASSERT_NE(nullptr, Kit::TriangleFillerTable[index]) << "entry " << index;
    // Entries from 64 up are the two 16-bit formats.
    const bool is16 = index >= 64;
    const uint32_t mask = is16 ? 0xFFFF : 0xFFFFFFFF;
    for (const Probe& probe : kProbes) {
      const std::vector<uint32_t> canvas =
          is16 ? Draw<uint16_t>(index, probe) : Draw<uint32_t>(index, probe);
      // The 16-bit canvas stored only the low half of dest, so the reference blends over that same
      // value.
      const uint32_t expected = Reference(index, probe, probe.dest & mask) & mask;
      for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i) {
        const uint32_t want = i == kPixelY * kCanvasWidth + kPixelX ? expected : kBackground & mask;
        ASSERT_EQ(want, canvas[i]) << std::hex << "entry " << std::dec << index << ", probe \""
                                   << probe.name << "\", pixel " << i;
      }
    }
  }
}

// Figures worked out by hand from the write and blend rules of each format.
struct KnownPixel {
  const char* name;
  // Entry of the filler table; its bits read as in Reference.
  int index;
  int32_t u;
  int32_t v;
  uint32_t vertexColor;
  SpanTint tint;
  uint32_t dest;
  uint32_t expected;
};

// The centre of texel 7 (column 3, row 1): opaque white.
constexpr int32_t kWhiteU = Texels(3.5);
constexpr int32_t kWhiteV = Texels(1.5);

// Entry 18 is ARGB textured with a tint of alpha 0: dn = 255, so the alpha byte falls to 254, and
// a channel of 100 becomes (99 * 256) / 255 = 99. Entries 16 and 48 have no texture-alpha bit, so
// the 0 texel is opaque: black at alpha 255 in ARGB, and 0 in XRGB, whose high byte takes the
// sample alpha. In entry 100, 0xFFFF over 555 keeps 14 in each field, giving 0x39CE; bit 15
// belongs to no field. Entry 82 keeps 31 * 31 / 32 = 30 and 63 * 31 / 32 = 61, giving 0xF7BE.
const KnownPixel kKnownPixels[] = {
    {"ARGB white at 128 over opaque black", 4, 0, 0, 0x80FFFFFF, {}, 0xFF000000, 0xFF7F7F7F},
    {"ARGB white at 128 over transparent", 4, 0, 0, 0x80FFFFFF, {}, 0x00000000, 0x7FFEFEFE},
    {"ARGB coverage 0 over opaque lowers each channel by one",
     18,
     kWhiteU,
     kWhiteV,
     0,
     {0, 255, 255, 255},
     0xFF6496C8,
     0xFE6395C7},
    {"ARGB coverage 0 over transparent leaves the pixel",
     18,
     kWhiteU,
     kWhiteV,
     0,
     {0, 255, 255, 255},
     0x00123456,
     0x00123456},
    {"XRGB white at 128 over black", 36, 0, 0, 0x80FFFFFF, {}, 0xFF000000, 0x007F7F7F},
    {"XRGB white at 128 over white", 36, 0, 0, 0x80FFFFFF, {}, 0x00FFFFFF, 0x00FDFDFD},
    {"XRGB coverage 0 over white",
     50,
     kWhiteU,
     kWhiteV,
     0,
     {0, 255, 255, 255},
     0x00FFFFFF,
     0xFFFEFEFE},
    {"ARGB unreadable texel writes opaque black",
     16,
     Texels(40.5),
     0,
     0,
     {},
     0x12345678,
     0xFF000000},
    {"XRGB unreadable texel writes 0", 48, Texels(40.5), 0, 0, {}, 0x12345678, 0x00000000},
    {"RGB565 white at 128 over white", 68, 0, 0, 0x80FFFFFF, {}, 0xFFFF, 0xEF9D},
    {"RGB555 black at 128 clears bit 15", 100, 0, 0, 0x80000000, {}, 0xFFFF, 0x39CE},
    {"RGB565 coverage 0 keeps 31/32 of each field",
     82,
     kWhiteU,
     kWhiteV,
     0,
     {0, 255, 255, 255},
     0xFFFF,
     0xF7BE},
};

TEST(SpanFillerTable, KnownPixels) {
  Kit::InitTriangleFillerTable();
  for (const KnownPixel& known : kKnownPixels) {
    const Probe probe{known.name, known.u, known.v, known.vertexColor, known.tint, known.dest};
    const std::vector<uint32_t> canvas =
        known.index >= 64 ? Draw<uint16_t>(known.index, probe) : Draw<uint32_t>(known.index, probe);
    EXPECT_EQ(known.expected, canvas[kPixelY * kCanvasWidth + kPixelX])
        << std::hex << known.name << ": got 0x" << canvas[kPixelY * kCanvasWidth + kPixelX];
  }
}

// Entries 25 and 57 are bilinear with texture alpha, in ARGB and XRGB. The sample alpha is 65534 *
// 255 >> 16 = 254, and 254 is at least 240, so the write is opaque. XRGB keeps that 254 in its
// high byte.
TEST(SpanFillerTable, BilinearAtATexelCentreWeighsThatTexelAlone) {
  Kit::InitTriangleFillerTable();
  // Weight 65534 on opaque white: sample alpha 254, colour 253.
  const Probe probe{"centre", kWhiteU, kWhiteV, 0, {}, 0};
  EXPECT_EQ(0xFFFDFDFDu, Draw<uint32_t>(25, probe)[kPixelY * kCanvasWidth + kPixelX]);
  EXPECT_EQ(0xFEFDFDFDu, Draw<uint32_t>(57, probe)[kPixelY * kCanvasWidth + kPixelX]);
}

// Drifted interpolants: a colour a little below 0 or above 255.x.
TEST(SpanFillerTable, DriftedColoursAreHeldWithinTheirRange) {
  // Entry 4 is ARGB Gouraud: an alpha of -1 in 16.16 must not blend, and red at 256.0 must be held
  // at 255.
  Kit::InitTriangleFillerTable();
  struct Case {
    const char* name;
    int32_t a, r;
    uint32_t expected;
  };
  const Case cases[] = {
      {"alpha just below 0 draws nothing", -1, 0xFF0000, 0x11223344},
      {"red just past 255.x stays 255", 0xFF0000, 0x1000000, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    uint32_t canvas[kCanvasWidth * kCanvasHeight];
    for (uint32_t& p : canvas) p = 0x11223344;
    SpanVertex v[3];
    OnePixelTriangle(v, Probe{c.name, 0, 0, 0, {}, 0});
    for (SpanVertex& s : v) {
      s.a = c.a;
      s.r = c.r;
    }
    Kit::TriangleFillerTable[4](v, canvas, sizeof(uint32_t) * kCanvasWidth, SpanTexture{},
                                SpanTint{});
    EXPECT_EQ(c.expected, canvas[kPixelY * kCanvasWidth + kPixelX]) << c.name;
  }
}

} // namespace
