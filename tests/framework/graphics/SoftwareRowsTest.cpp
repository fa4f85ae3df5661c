// The software image's SSE2 rows against their scalar form, bit for bit:
// every pair of source and destination alpha through each row, then random
// blits, fills and stretches (sizes, contents, palettised sources, tints,
// clips) drawn both ways. And the filtered stretch against the kernel it
// replaced, which summed whole buffers of cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareRows.h"
#include "support/AppWithDisplay.h"

namespace {

using Kit::Color;
using Kit::DrawMode;
using Kit::FRect;
using Kit::MemoryImage;
using Kit::Rect;
using testsupport::AppWithDisplay;
namespace sw = Kit::software;

// Draws with the SSE2 rows switched as asked, and back on after.
class SimdSwitch {
public:
  // The choice goes through sw::SetSimdRows, and the destructor always turns the SSE2 rows back
  // on, so a block that leaves early, including through a failed ASSERT, still does not leave
  // later draws on the scalar rows.
  explicit SimdSwitch(bool on) { sw::SetSimdRows(on); }
  ~SimdSwitch() { sw::SetSimdRows(true); }
  // Copies are deleted, so each switch has exactly one destructor doing the restore.
  SimdSwitch(const SimdSwitch&) = delete;
  SimdSwitch& operator=(const SimdSwitch&) = delete;
};

// Runs draw on a copy of pixels with the SSE2 rows on and on another with
// them off; the two results.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> BothWays(
    const std::vector<uint32_t>& pixels, const std::function<void(std::vector<uint32_t>&)>& draw) {
  // Both copies start from the same pixels, and each switch lives only in its own block, so the
  // scalar draw runs with the rows off and nothing after it does.
  std::vector<uint32_t> simd = pixels, scalar = pixels;
  {
    SimdSwitch on(true);
    draw(simd);
  }
  {
    SimdSwitch off(false);
    draw(scalar);
  }
  return {simd, scalar};
}

// Index of the first pixel that differs, or -1.
int64_t FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // A size mismatch reports index 0, so a check that expects -1 still fails.
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return int64_t(i);
  return -1;
}

// Every source alpha against every destination alpha, random colours; the
// row lengths leave a scalar tail.
struct AllAlphas {
  std::vector<uint32_t> source, dest;
  AllAlphas() {
    std::mt19937 random(3);
    // 256 × 256 = 65,536 pairs, source alpha in the outer loop and destination alpha in the inner;
    // the fixed seed gives the same colours on every run.
    for (uint32_t sA = 0; sA < 256; ++sA)
      for (uint32_t dA = 0; dA < 256; ++dA) {
        source.push_back(sA << 24 | (random() & 0xFFFFFF));
        dest.push_back(dA << 24 | (random() & 0xFFFFFF));
      }
    // Opaque destinations in runs of four as well, for the rows' quick
    // opaque-destination weights.
    for (int i = 0; i < 4096; ++i) {
      // Random sources of any alpha over destinations that are all opaque, 4,096 in a row.
      source.push_back(uint32_t(random()));
      dest.push_back(0xFF000000u | (random() & 0xFFFFFF));
    }
    // 65,536 + 4,096 − 3 = 69,629 pixels, which is 1 more than a multiple of 4.
    source.resize(source.size() - 3);
    dest.resize(dest.size() - 3);
  }
};

TEST(SoftwareRows, EveryAlphaPairGivesTheScalarBits) {
  // Reported as skipped rather than passed when HasSimdRows is false.
  if (!sw::HasSimdRows()) GTEST_SKIP() << "built without the SSE2 rows";
  AppWithDisplay fixture;
  const AllAlphas rows;
  const int32_t n = int32_t(rows.source.size());
  // The additive row takes the app's saturation table, which is why the test needs the fixture.
  const uint8_t* sat = fixture.app.mSaturationTable;
  // The translucent-run row only ever gets alphas 1 to 254.
  std::vector<uint32_t> runSource = rows.source;
  // Only the alpha byte is clamped and the colour kept: alpha 0 becomes 1 and alpha 255 becomes
  // 254.
  for (uint32_t& p : runSource) p = (std::clamp<uint32_t>(p >> 24, 1, 254) << 24) | (p & 0xFFFFFF);
  // The tints cover white, alpha 0, 1, 128, 200 and 255, and channels at 0 and 255, so the tint
  // multiply meets its extremes.
  const Color tints[] = {Color::White,           Color(255, 160, 80, 200), Color(0, 255, 7, 255),
                         Color(200, 100, 50, 1), Color(255, 255, 255, 0),  Color(37, 0, 255, 128)};
  struct Case {
    std::string name;
    std::function<void(std::vector<uint32_t>&)> draw;
  };
  // Each case reads the shared sources by reference and writes only into the destination copy it
  // is handed.
  std::vector<Case> cases = {
      {"composite", [&](auto& d) { sw::CompositeRow(d.data(), rows.source.data(), n); }},
      {"filtered", [&](auto& d) { sw::FilteredComposeRow(d.data(), rows.source.data(), n); }},
      {"translucent run", [&](auto& d) { sw::BlendRunRow(d.data(), runSource.data(), n); }},
  };
  // A fill depends on the destination alone: the first 4,099 pixels hold
  // every destination alpha 16 times.
  for (uint32_t a = 1; a < 256; a += 1)
    cases.push_back({"fill alpha " + std::to_string(a), [&, a](auto& d) {
                       // The colour is derived from the alpha, e.g. a = 2 gives 2 × 0x010307 =
                       // 0x02060E; 4,099 is 16 × 256 + 3, so the fill also ends on a short tail.
                       sw::CompositeFillRow(d.data(), a << 24 | (a * 0x010307u & 0xFFFFFF), 4099);
                     }});
  for (const Color& tint : tints) {
    const std::string name = std::to_string(tint.mRed) + "," + std::to_string(tint.mGreen) + "," +
                             std::to_string(tint.mBlue) + "," + std::to_string(tint.mAlpha);
    cases.push_back({"tinted " + name, [&, tint](auto& d) {
                       sw::CompositeTintedRow(d.data(), rows.source.data(), n, tint);
                     }});
    // Each tint goes through the additive row both ignoring and using alpha.
    for (const bool useAlpha : {false, true})
      cases.push_back(
          {"additive " + name + (useAlpha ? " with alpha" : ""), [&, tint, useAlpha](auto& d) {
             sw::AdditiveRow(d.data(), rows.source.data(), n, useAlpha, tint, sat);
           }});
  }
  // Every case starts from the same destination pixels, so no case sees another's writes.
  for (const Case& c : cases) {
    const auto [simd, scalar] = BothWays(rows.dest, c.draw);
    const int64_t at = FirstDifference(simd, scalar);
    // The message is only built when the check fails, so at is a real index whenever it is used
    // here.
    EXPECT_EQ(-1, at) << c.name << ": source " << std::hex << rows.source[size_t(at)] << " dest "
                      << rows.dest[size_t(at)] << " simd " << simd[size_t(at)] << " scalar "
                      << scalar[size_t(at)];
  }
}

// ---- random drawing calls ----

enum class Content { Random, Opaque, Translucent, Ball, Runs };

// Colour is drawn before alpha for each pixel, so how many random draws a call uses depends on the
// content kind.
std::vector<uint32_t> Pixels(int32_t w, int32_t h, Content content, std::mt19937& random) {
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t rgb = random() & 0xFFFFFF;
      uint32_t a = 255;
      switch (content) {
        case Content::Random:
          a = random() & 0xFF;
          break;
        case Content::Opaque:
          break;
        case Content::Translucent:
          // 1 to 254: never fully clear, never opaque.
          a = 1 + random() % 254;
          break;
        case Content::Ball: {
          // Distance of the pixel centre from the image centre as a fraction of half the width
          // (the divisor is at least 1), so r is 0 at the centre and 1 at the rim.
          const double r =
              std::hypot(x - w / 2.0 + 0.5, y - h / 2.0 + 0.5) / (std::max(w, 2) / 2.0);
          // Opaque below 0.7, a ramp from 255 down to 1 between 0.7 and 1.0, clear beyond: r =
          // 0.85 gives 0.15 / 0.3 × 254 + 1 = 128.
          a = r < 0.7 ? 255 : (r < 1.0 ? uint32_t((1.0 - r) / 0.3 * 254) + 1 : 0);
          break;
        }
        case Content::Runs: {
          // Bands five pixels wide, shifted by one band per row: clear, opaque, opaque, then one
          // translucent alpha of 128 to 191; x = 12, y = 1 picks kinds[(2 + 1) % 4], the
          // translucent one.
          const uint32_t kinds[] = {0, 255, 255, 128 + uint32_t(random() & 63)};
          a = kinds[(x / 5 + y) % 4];
          break;
        }
      }
      pixels[size_t(y) * w + x] = a << 24 | rgb;
    }
  return pixels;
}

struct Scene {
  std::vector<uint32_t> sourcePixels, destPixels;
  int32_t sw, sh, dw, dh;
  bool palettised;
};

Scene RandomScene(std::mt19937& random) {
  Scene s;
  // Each side is 1 to 24, or 1 to 90 when the inner draw hits 0 mod 4, so most scenes are small
  // with some long rows.
  const auto size = [&] { return int32_t(1 + random() % (random() % 4 == 0 ? 90 : 24)); };
  s.sw = size();
  s.sh = size();
  s.dw = size();
  s.dh = size();
  const Content contents[] = {Content::Random, Content::Opaque, Content::Translucent, Content::Ball,
                              Content::Runs};
  s.sourcePixels = Pixels(s.sw, s.sh, contents[random() % 5], random);
  s.destPixels = Pixels(s.dw, s.dh, contents[random() % 5], random);
  s.palettised = random() % 4 == 0;
  if (s.palettised) {
    // At most 256 distinct values, so that the source can take a palette.
    for (uint32_t& p : s.sourcePixels) p &= 0xC0C0C0C0u;
  }
  return s;
}

// White half the time, so the untinted paths get most rounds; otherwise a random colour of any
// alpha, or an opaque one with green at 255.
Color RandomColor(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
    case 1:
      return Color::White;
    case 2:
      return Color(int32_t(random() % 256), int32_t(random() % 256), int32_t(random() % 256),
                   int32_t(random() % 256));
    default:
      return Color(int32_t(random() % 256), 255, int32_t(random() % 256), 255);
  }
}

Rect RandomRect(std::mt19937& random, int32_t w, int32_t h) {
  // Coordinates run from −6 to extent + 5 and sizes from 1 to extent + 8, so rects often hang off
  // the image and exercise the clipping.
  const auto coordinate = [&](int32_t extent) { return int32_t(random() % (extent + 12)) - 6; };
  return Rect(coordinate(w), coordinate(h), int32_t(1 + random() % (w + 8)),
              int32_t(1 + random() % (h + 8)));
}

// The destination's pixels after one call, drawn on fresh images.
std::vector<uint32_t> Draw(const Scene& s,
                           const std::function<void(MemoryImage&, MemoryImage&)>& call) {
  MemoryImage source, dest;
  source.SetBits(s.sourcePixels.data(), s.sw, s.sh, true);
  if (s.palettised) {
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value; the draw still runs after a failed conversion.
    EXPECT_TRUE(source.ConvertToPalette());
  }
  dest.SetBits(s.destPixels.data(), s.dw, s.dh, true);
  call(source, dest);
  const uint32_t* bits = dest.GetBits();
  // The destination is copied out before both images go out of scope.
  return std::vector<uint32_t>(bits, bits + size_t(s.dw) * s.dh);
}

TEST(SoftwareRows, RandomDrawingGivesTheScalarBits) {
  if (!sw::HasSimdRows()) GTEST_SKIP() << "built without the SSE2 rows";
  AppWithDisplay fixture;
  std::mt19937 random(17);
  // 3,000 rounds cycle through six kinds, 500 each; kinds 4 and 5 both take the default, the
  // filtered stretch of from.
  for (int round = 0; round < 3000; ++round) {
    const Scene s = RandomScene(random);
    const Color color = RandomColor(random);
    const Rect from = RandomRect(random, s.sw, s.sh), to = RandomRect(random, s.dw, s.dh),
               clip = RandomRect(random, s.dw, s.dh);
    // The draw position runs from −5 to the destination size plus 4.
    const int32_t x = int32_t(random() % (s.dw + 10)) - 5, y = int32_t(random() % (s.dh + 10)) - 5;
    const int kind = round % 6;
    const auto call = [&](MemoryImage& source, MemoryImage& dest) {
      switch (kind) {
        case 0:
          dest.Blit(&source, x, y, from, color, DrawMode::Normal);
          break;
        case 1:
          dest.Blit(&source, x, y, from, color, DrawMode::Additive);
          break;
        case 2:
          // The fill's alpha is drawn inside the call, which is why the engine is saved before the
          // first way and rewound before the second.
          dest.FillRect(to, Color(color.mRed, color.mGreen, color.mBlue, int32_t(random() % 256)),
                        DrawMode::Normal);
          break;
        case 3:
          // Per the file's own comments, the last argument true is the nearest stretch and false
          // the filtered one.
          dest.BlitStretched(&source, to, Rect(0, 0, s.sw, s.sh), clip, color, DrawMode::Normal,
                             true);
          break;
        default:
          dest.BlitStretched(&source, to, from, clip, color, DrawMode::Normal, false);
          break;
      }
    };
    // Each way draws the same call with the same random draws.
    const std::mt19937 state = random;
    std::vector<uint32_t> simd, scalar;
    {
      SimdSwitch on(true);
      simd = Draw(s, call);
    }
    // Rewinding makes the scalar pass draw the same fill alpha as the SSE2 pass.
    random = state;
    {
      SimdSwitch off(false);
      scalar = Draw(s, call);
    }
    const int64_t at = FirstDifference(simd, scalar);
    // ASSERT stops at the first bad round instead of printing up to 3,000 failures.
    ASSERT_EQ(-1, at) << "round " << round << " kind " << kind << " source " << s.sw << "x" << s.sh
                      << (s.palettised ? " palettised" : "") << " dest " << s.dw << "x" << s.dh
                      << " pixel " << at;
  }
}

// ---- the filtered stretch against the kernel it replaced ----

struct Cell {
  // Per-channel sums of weight × value in 32 bits; Add takes either a packed pixel or another
  // cell's sums.
  uint32_t b = 0, g = 0, r = 0, a = 0;
  void Add(uint32_t w, uint32_t p) {
    b += w * (p & 0xFF);
    g += w * ((p >> 8) & 0xFF);
    r += w * ((p >> 16) & 0xFF);
    a += w * (p >> 24);
  }
  void Add(uint32_t w, const Cell& o) {
    b += w * o.b;
    g += w * o.g;
    r += w * o.r;
    a += w * o.a;
  }
};

int64_t Index(double value) {
  // NaN is the only value unequal to itself and maps to 0; others are clamped to ±1e15 before the
  // cast so it stays in range, and the cast truncates toward zero.
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::max(-1e15, std::min(value, 1e15)));
}
int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, low), high));
}
// Truncates fraction × full and clamps into 0..full: 0.3 of 257 gives 77.
uint32_t Weight(double fraction, uint32_t full) {
  return static_cast<uint32_t>(Clamp(Index(fraction * full), 0, static_cast<int32_t>(full)));
}

// The former kernel: two zeroed buffers of cells, each pass in floating
// point over all of them; then the compose.
void FormerFiltered(const std::vector<uint32_t>& src, int32_t srcW, int32_t srcH,
                    std::vector<uint32_t>& bits, int32_t bitsW, const Rect& destRect,
                    const FRect& srcRect) {
  // The first whole source column and row the part touches, never below 0.
  const int64_t x0 = std::max<int64_t>(Index(std::floor(srcRect.mX)), 0);
  const int64_t y0 = std::max<int64_t>(Index(std::floor(srcRect.mY)), 0);
  // Whole columns touched: mX = 2.5 and width 3 give ceil(0.5 + 3) = 4.
  int64_t cols = Index(std::ceil(srcRect.mX - std::floor(srcRect.mX) + srcRect.mWidth));
  int64_t rows = Index(std::ceil(srcRect.mY - std::floor(srcRect.mY) + srcRect.mHeight));
  // Limited to what the source still has after x0.
  cols = std::min<int64_t>(cols, srcW - x0);
  rows = std::min<int64_t>(rows, srcH - y0);
  if (cols <= 0 || rows <= 0) return;
  const int32_t dw = destRect.mWidth, dh = destRect.mHeight;
  // Each row of cells is dw + 4 wide: the passes write from slot 1 on, and a shrinking column may
  // also spill into k0 + 1.
  const size_t stride = size_t(dw) + 4;
  std::vector<Cell> pass1(size_t(rows) * stride);
  const auto pixel = [&](int64_t x, int64_t y) { return src[size_t(y) * srcW + size_t(x)]; };
  // Shrinking: each source column spreads over the slots its scaled span covers, weighted by
  // overlap in 257ths.
  if (dw <= srcRect.mWidth) {
    const double s = dw / srcRect.mWidth;
    // The + 1 puts the first column near slot 1: mX = 0, width 8, dw = 4 give s = 0.5; columns 0
    // and 1 each add 0.5 × 257 = 128 to slot 1.
    const double base = s * (x0 - srcRect.mX) + 1;
    for (int64_t i = 0; i < cols; ++i) {
      const double p = base + i * s;
      const int64_t k0 = Index(p), k1 = Index(p + s);
      // A column whose slots fall outside the row is dropped whole.
      if (k0 < 0 || k1 >= int64_t(stride)) continue;
      for (int64_t r = 0; r < rows; ++r) {
        Cell* row = &pass1[size_t(r) * stride];
        const uint32_t value = pixel(x0 + i, y0 + r);
        if (k0 == k1) {
          row[k0].Add(uint32_t(s * 257), value);
        } else {
          row[k0].Add(uint32_t((k1 - p) * 257), value);
          row[k0 + 1].Add(uint32_t((p + s - k1) * 257), value);
        }
      }
    }
  } else {
    // Growing: column c samples mX + (c − 1) × step, so the first and last columns land on the
    // ends of the part; width 4 into dw = 7 gives step 3 / 6 = 0.5.
    const double step = srcRect.mWidth >= 1 && dw > 1 ? (srcRect.mWidth - 1) / (dw - 1) : 0.0;
    for (int32_t c = 1; c <= dw; ++c) {
      const double x = srcRect.mX + (c - 1) * step;
      const int64_t ix = Index(x);
      // At x = 2.25 the left pixel gets Weight(0.75, 257) = 192 and the right 65.
      const uint32_t w0 = Weight(1 - (x - ix), 257), w1 = 257 - w0;
      // Both neighbours are clamped to the source's edges, in absolute source columns rather than
      // from x0.
      const int32_t left = Clamp(ix, 0, srcW - 1), right = Clamp(ix + 1, 0, srcW - 1);
      for (int64_t r = 0; r < rows; ++r) {
        Cell& cell = pass1[size_t(r) * stride + c];
        cell = Cell();
        cell.Add(w0, pixel(left, y0 + r));
        cell.Add(w1, pixel(right, y0 + r));
      }
    }
  }
  std::vector<Cell> pass2((size_t(dh) + 4) * stride);
  if (dh <= srcRect.mHeight) {
    // Vertical weights are in 256ths, so a full weight over both passes is 257 × 256.
    const double t = dh / srcRect.mHeight;
    const double base = (y0 - srcRect.mY) * t + 1;
    for (int64_t r = 0; r < rows; ++r) {
      const double p = base + r * t;
      // Unlike the horizontal pass, the slots come from floor, which differs from truncation only
      // below 0.
      const int64_t k0 = Index(std::floor(p)), k1 = Index(std::floor(p + t));
      if (k0 < 0 || k1 >= int64_t(dh) + 4) continue;
      const Cell* from = &pass1[size_t(r) * stride];
      Cell* to0 = &pass2[size_t(k0) * stride];
      Cell* to1 = &pass2[size_t(k1) * stride];
      if (k0 == k1) {
        // The whole row lands in one output row when its span does not cross a slot boundary.
        const uint32_t w = uint32_t(t * 256);
        for (size_t c = 0; c < stride; ++c) to0[c].Add(w, from[c]);
      } else {
        const uint32_t w0 = uint32_t((k1 - p) * 256), w1 = uint32_t((p + t - k1) * 256);
        for (size_t c = 0; c < stride; ++c) {
          to0[c].Add(w0, from[c]);
          to1[c].Add(w1, from[c]);
        }
      }
    }
  } else {
    // The same end-to-end spacing as the horizontal case, measured from the fraction of mY, with
    // rows taken relative to y0.
    const double step = srcRect.mHeight >= 1 && dh > 1 ? (srcRect.mHeight - 1) / (dh - 1) : 0.0;
    const double start = srcRect.mY - Index(srcRect.mY);
    for (int32_t r = 1; r <= dh; ++r) {
      const double y = start + (r - 1) * step;
      const int64_t iy = Index(y);
      const uint32_t w0 = Weight(1 - (y - iy), 256), w1 = 256 - w0;
      // Both sample rows are clamped into the rows pass 1 holds.
      const int32_t upper = Clamp(iy, 0, int32_t(rows - 1));
      const int32_t lower = Clamp(iy + 1, 0, int32_t(rows - 1));
      const Cell* a = &pass1[size_t(upper) * stride];
      const Cell* b = &pass1[size_t(lower) * stride];
      Cell* to = &pass2[size_t(r) * stride];
      for (int32_t c = 1; c <= dw; ++c) {
        to[c] = Cell();
        to[c].Add(w0, a[c]);
        to[c].Add(w1, b[c]);
      }
    }
  }
  // An opaque 255 at full weight sums to 255 × 65,792 = 16,776,960, which >> 16 gives 255; the min
  // caps anything above.
  const auto top = [](uint32_t v) { return std::min<uint32_t>(v >> 16, 255); };
  for (int32_t i = 0; i < dh; ++i) {
    // Row i + 1 from slot 1 undoes the + 1 offsets both passes write with.
    const Cell* cells = &pass2[size_t(i + 1) * stride + 1];
    uint32_t* d = bits.data() + size_t(destRect.mY + i) * bitsW + destRect.mX;
    for (int32_t j = 0; j < dw; ++j) {
      const uint32_t a = top(cells[j].a);
      // A fully clear result leaves the destination untouched.
      if (a == 0) continue;
      const uint32_t dA = d[j] >> 24;
      uint32_t outA = 255, l = 255;
      // Over an opaque destination the source alpha is the mix weight and the result stays opaque.
      if (a != 255 && dA == 255) {
        l = a;
      } else if (a != 255) {
        // Otherwise the alphas combine: dA = 128 and a = 128 give outA = 128 + 127 × 128 / 255 =
        // 191 and l = 128 × 255 / 191 = 170.
        outA = dA + (255 - dA) * a / 255;
        l = a * 255 / outA;
      }
      // Both weights are in 256ths, so l = 255 still keeps a weight of 1 for the destination.
      const uint32_t k = 256 - l;
      const auto mix = [&](uint32_t c, int shift) {
        return (((c * l) >> 8) + ((((d[j] >> shift) & 0xFF) * k) >> 8)) << shift;
      };
      d[j] =
          outA << 24 | mix(top(cells[j].r), 16) | mix(top(cells[j].g), 8) | mix(top(cells[j].b), 0);
    }
  }
}

TEST(SoftwareRows, FilteredStretchGivesWhatTheCellBuffersGave) {
  AppWithDisplay fixture;
  std::mt19937 random(23);
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  // Whole halves and doubles, near-equal sizes, heavy shrinking and the
  // game's panels, then random ones.
  std::vector<Size> sizes = {{800, 600, 400, 300}, {64, 64, 96, 96}, {128, 96, 200, 150},
                             {99, 7, 100, 8},      {100, 8, 99, 7},  {300, 200, 7, 3},
                             {1, 1, 17, 5},        {5, 3, 1, 1},     {33, 1, 5, 40}};
  for (int i = 0; i < 150; ++i)
    sizes.push_back({int32_t(1 + random() % 70), int32_t(1 + random() % 70),
                     int32_t(1 + random() % 70), int32_t(1 + random() % 70)});
  for (size_t n = 0; n < sizes.size(); ++n) {
    const Size& z = sizes[n];
    const Content contents[] = {Content::Random, Content::Opaque, Content::Ball};
    const std::vector<uint32_t> sourcePixels = Pixels(z.sw, z.sh, contents[n % 3], random);
    // Six spare columns and rows around a destination rect placed at (3, 2), so clipped and
    // untouched margins are checked too.
    const int32_t bw = z.dw + 6, bh = z.dh + 6;
    const std::vector<uint32_t> destPixels = Pixels(bw, bh, contents[(n / 3) % 3], random);
    // The whole source, or a part of it, into a rect that the clip may cut.
    Rect from(0, 0, z.sw, z.sh);
    // Odd cases take a random part of the source, at least 1 × 1 and inside it.
    if (n % 2 == 1) {
      const int32_t fx = int32_t(random() % z.sw), fy = int32_t(random() % z.sh);
      from = Rect(fx, fy, int32_t(1 + random() % (z.sw - fx)), int32_t(1 + random() % (z.sh - fy)));
    }
    const Rect to(3, 2, z.dw, z.dh);
    // Every third case cuts the destination with a random clip.
    const Rect clip = n % 3 == 2 ? Rect(int32_t(random() % 9), int32_t(random() % 9),
                                        int32_t(1 + random() % bw), int32_t(1 + random() % bh))
                                 : Rect(0, 0, bw, bh);
    FRect part;
    Rect shown;
    // The former kernel is handed the fractional source part and the shown rect this returns;
    // cases where nothing is shown are skipped.
    if (!MemoryImage::GetStretchRects(from, clip.Intersection(Rect(0, 0, bw, bh)), to, part, shown))
      continue;
    std::vector<uint32_t> expected = destPixels;
    FormerFiltered(sourcePixels, z.sw, z.sh, expected, bw, shown, part);
    // Both the SSE2 and the scalar rows must match the former kernel.
    for (const bool simd : {true, false}) {
      SimdSwitch use(simd);
      MemoryImage source, dest;
      source.SetBits(sourcePixels.data(), z.sw, z.sh, true);
      dest.SetBits(destPixels.data(), bw, bh, true);
      dest.BlitStretched(&source, to, from, clip, Color::White, DrawMode::Normal, false);
      const uint32_t* bits = dest.GetBits();
      const int64_t at =
          FirstDifference(expected, std::vector<uint32_t>(bits, bits + expected.size()));
      ASSERT_EQ(-1, at) << z.sw << "x" << z.sh << " -> " << z.dw << "x" << z.dh << " case " << n
                        << (simd ? " simd" : " scalar") << " pixel " << at;
    }
  }
}

// A source drawn onto itself reads what the former kernels read: all of the
// source before any write for the filtered stretch, pixel by pixel between
// the writes for the blits and the nearest stretch.
TEST(SoftwareRows, AnImageDrawnOntoItselfGivesTheScalarBits) {
  AppWithDisplay fixture;
  std::mt19937 random(29);
  const std::vector<uint32_t> pixels = Pixels(40, 30, Content::Random, random);
  const std::vector<std::function<void(MemoryImage&)>> calls = {
      [](MemoryImage& m) { m.Blit(&m, 1, 0, Rect(0, 0, 39, 30), Color::White, DrawMode::Normal); },
      [](MemoryImage& m) {
        m.Blit(&m, 3, 1, Rect(0, 0, 37, 29), Color(90, 200, 30, 180), DrawMode::Normal);
      },
      [](MemoryImage& m) {
        m.Blit(&m, 2, 0, Rect(0, 0, 38, 30), Color::White, DrawMode::Additive);
      },
      [](MemoryImage& m) {
        m.BlitStretched(&m, Rect(0, 0, 40, 30), Rect(0, 0, 20, 15), Rect(0, 0, 40, 30),
                        Color::White, DrawMode::Normal, true);
      },
      [](MemoryImage& m) {
        m.BlitStretched(&m, Rect(0, 0, 40, 30), Rect(5, 5, 20, 15), Rect(0, 0, 40, 30),
                        Color::White, DrawMode::Normal, false);
      },
  };
  // The expected filtered result is taken from the untouched pixels, i.e. all of the source read
  // before any write.
  std::vector<uint32_t> expectedFiltered = pixels;
  {
    FRect part;
    Rect shown;
    ASSERT_TRUE(MemoryImage::GetStretchRects(Rect(5, 5, 20, 15), Rect(0, 0, 40, 30),
                                             Rect(0, 0, 40, 30), part, shown));
    FormerFiltered(pixels, 40, 30, expectedFiltered, 40, shown, part);
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto [simd, scalar] = BothWays(pixels, [&](std::vector<uint32_t>& p) {
      MemoryImage image;
      image.SetBits(p.data(), 40, 30, true);
      calls[i](image);
      // The image's bits are copied back into p, since the comparison is made on the vectors
      // BothWays returns.
      std::copy(image.GetBits(), image.GetBits() + p.size(), p.begin());
    });
    EXPECT_EQ(-1, FirstDifference(simd, scalar)) << "call " << i;
    // Call 4 is the filtered stretch, the only call with a former-kernel result to compare
    // against.
    if (i == 4) {
      EXPECT_EQ(-1, FirstDifference(expectedFiltered, scalar));
    }
  }
}

} // namespace
