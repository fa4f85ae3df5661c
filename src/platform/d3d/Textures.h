#pragma once
// The device's copy of each texture it draws with, expanded to 0xAARRGGBB:
// A4R4G4B4 nibbles × 17, R5G6B5 by bit replication, palettised texels
// through the attached palette with its alpha. A copy is made again only
// after the texture (or its palette) changed. Copies are kept within a
// number of textures and of texels, the least recently used dropped first.
#include "platform/d3d/Raster.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::ddraw {
class Surface;
} // namespace platform::ddraw

namespace platform::d3d {

class TextureCache {
public:
  // With `alpha_ignored` every texel comes out opaque.
  const Texels* get(ddraw::Surface* texture, bool alpha_ignored);
  // Copies made so far.
  std::uint64_t expansions() const { return expansions_; }

  static constexpr std::size_t k_entries_kept = 1024;
  static constexpr std::size_t k_texels_kept = std::size_t(16) << 20;

private:
  void evict();

  struct Entry {
    std::string label;
    std::uint64_t changes = 0;
    std::string palette;
    bool alpha_ignored = false;
    std::vector<std::uint32_t> argb;
    Texels texels;
    std::uint64_t used = 0;
  };
  std::map<const ddraw::Surface*, Entry> entries_;
  const ddraw::Surface* last_ = nullptr;
  Entry* last_entry_ = nullptr;
  std::uint64_t clock_ = 0;
  std::uint64_t expansions_ = 0;
  // Texels held by all copies, rings included.
  std::size_t texels_ = 0;
};

} // namespace platform::d3d
