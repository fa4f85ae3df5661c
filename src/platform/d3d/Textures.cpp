#include "platform/d3d/Textures.h"

#include "platform/ddraw/Palette.h"
#include "platform/ddraw/Surface.h"

#include <algorithm>
#include <utility>

namespace platform::d3d {

namespace {


// A masked channel widened to 8 bits by repeating its bits.
int widen(std::uint32_t pixel, std::uint32_t mask) {
  if (!mask) return -1;
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const std::uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return int(v >> (bits - 8));
  std::uint32_t out = 0;
  for (int have = 0; have < 8; have += bits) out = (out << bits) | v;
  const int total = ((7 / bits) + 1) * bits;
  return int(out >> (total - 8)) & 0xFF;
}

// widen() for one mask, from a table made once per upload when the mask's
// bits run together and are 8 or fewer: the channel's value alone decides.
class Widener {
public:
  explicit Widener(std::uint32_t mask) : mask_(mask) {
    if (!mask) return;
    int bits = 0;
    while (!((mask >> shift_) & 1)) ++shift_;
    while (shift_ + bits < 32 && ((mask >> (shift_ + bits)) & 1)) ++bits;
    table_ = bits <= 8 && (mask >> shift_) == (1u << bits) - 1;
    if (table_)
      for (std::uint32_t v = 0; v < (1u << bits); ++v)
        values_[v] = std::uint8_t(widen(v << shift_, mask));
  }
  int operator()(std::uint32_t pixel) const {
    if (!mask_) return -1;
    return table_ ? values_[(pixel & mask_) >> shift_] : widen(pixel, mask_);
  }

private:
  std::uint32_t mask_;
  int shift_ = 0;
  bool table_ = false;
  std::uint8_t values_[256] = {};
};

// Texel (0, 0) of a bordered copy: one row and one texel in.
std::ptrdiff_t first_texel(int width) { return std::ptrdiff_t(width) + 3; }

// The ring around the texels repeats their edge, corners included.
void fill_border(std::uint32_t* first, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const std::ptrdiff_t stride = std::ptrdiff_t(width) + 2;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = first + y * stride;
    row[-1] = row[0];
    row[width] = row[width - 1];
  }
  std::copy_n(first - 1, stride, first - 1 - stride);
  std::copy_n(first - 1 + (height - 1) * stride, stride, first - 1 + height * stride);
}

void expand(ddraw::Surface& s, bool alpha_ignored, std::vector<std::uint32_t>& out) {
  const ddraw::Storage& st = s.storage();
  const ddraw::Format& f = st.format;
  const std::ptrdiff_t stride = std::ptrdiff_t(st.width) + 2;
  out.resize(std::size_t(stride) * std::size_t(st.height + 2));
  std::uint32_t* const first = out.data() + first_texel(st.width);
  std::uint32_t palette[256];
  if (f.palettised()) {
    const ddraw::Palette* p = s.palette();
    for (int i = 0; i < 256; ++i) {
      if (!p) {
        palette[i] = 0xFF000000u;
        continue;
      }
      const ddraw::PALETTEENTRY& e = p->entries()[std::size_t(i)];
      const std::uint32_t a = (p->caps() & ddraw::DDPCAPS_ALPHA) ? e.peFlags : 0xFF;
      palette[i] = (a << 24) | (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) |
                   e.peBlue;
    }
  }
  const std::uint32_t force = alpha_ignored ? 0xFF000000u : 0;
  const bool argb8888 = !f.palettised() && f.bits == 32 && f.red == 0xFF0000 && f.green == 0xFF00 &&
                        f.blue == 0xFF && (f.alpha == 0xFF000000u || f.alpha == 0);
  const Widener alpha(f.alpha), red(f.red), green(f.green), blue(f.blue);
  for (int y = 0; y < st.height; ++y) {
    const std::uint8_t* row = st.row(y);
    std::uint32_t* dst = first + y * stride;
    if (f.palettised()) {
      for (int x = 0; x < st.width; ++x) dst[x] = palette[row[x]] | force;
      continue;
    }
    if (argb8888) {
      // Already the copy's layout: only the alpha to settle.
      const std::uint32_t opaque = f.alpha ? force : 0xFF000000u;
      const auto* src = reinterpret_cast<const std::uint32_t*>(row);
      for (int x = 0; x < st.width; ++x) dst[x] = src[x] | opaque;
      continue;
    }
    for (int x = 0; x < st.width; ++x) {
      std::uint32_t p = 0;
      if (f.bits == 32)
        p = reinterpret_cast<const std::uint32_t*>(row)[x];
      else if (f.bits == 16)
        p = reinterpret_cast<const std::uint16_t*>(row)[x];
      else if (f.bits == 24)
        p = std::uint32_t(row[3 * x]) | std::uint32_t(row[3 * x + 1]) << 8 |
            std::uint32_t(row[3 * x + 2]) << 16;
      const int a = f.alpha ? alpha(p) : 255;
      dst[x] = (std::uint32_t(a) << 24) | (std::uint32_t(red(p) & 0xFF) << 16) |
               (std::uint32_t(green(p) & 0xFF) << 8) | std::uint32_t(blue(p) & 0xFF) | force;
    }
  }
  fill_border(first, st.width, st.height);
}

Texels texels_of(std::vector<std::uint32_t>& argb, int width, int height) {
  return Texels{argb.data() + first_texel(width), width, height, width + 2, true};
}

} // namespace

const Texels* TextureCache::get(ddraw::Surface* texture, bool alpha_ignored) {
  // Quads come in runs with one texture: the last entry needs no look-up.
  Entry& e = texture == last_ && last_entry_ ? *last_entry_ : entries_[texture];
  last_ = texture;
  last_entry_ = &e;
  e.used = ++clock_;
  static const std::string none;
  const std::string& palette = texture->palette() ? texture->palette()->label() : none;
  if (e.label != texture->label() || e.changes != texture->changes() || e.palette != palette ||
      e.alpha_ignored != alpha_ignored || e.argb.empty()) {
    e.label = texture->label();
    e.changes = texture->changes();
    e.palette = palette;
    e.alpha_ignored = alpha_ignored;
    texels_ -= e.argb.size();
    expand(*texture, alpha_ignored, e.argb);
    texels_ += e.argb.size();
    ++expansions_;
    e.texels = texels_of(e.argb, texture->storage().width, texture->storage().height);
  }
  if (entries_.size() > k_entries_kept || texels_ > k_texels_kept) evict();
  return &e.texels;
}

void TextureCache::evict() {
  // Textures come and go, and a copy outlives its surface: the least
  // recently used go, down to three quarters of either limit, so that a
  // frame's working set near the limit is not copied again every frame.
  std::vector<std::pair<std::uint64_t, const ddraw::Surface*>> by_use;
  by_use.reserve(entries_.size());
  for (const auto& [surface, entry] : entries_) by_use.emplace_back(entry.used, surface);
  std::sort(by_use.begin(), by_use.end());
  for (const auto& [used, surface] : by_use) {
    if (entries_.size() <= k_entries_kept * 3 / 4 && texels_ <= k_texels_kept * 3 / 4) break;
    if (surface == last_) continue;
    const auto found = entries_.find(surface);
    texels_ -= found->second.argb.size();
    entries_.erase(found);
  }
}

} // namespace platform::d3d
