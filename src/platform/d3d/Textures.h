#pragma once
// The device's copy of each texture it draws with, expanded to 0xAARRGGBB:
// A4R4G4B4 nibbles × 17, R5G6B5 by bit replication, palettised texels
// through the attached palette with its alpha. A copy is made again only
// after the texture (or its palette) changed.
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

private:
  struct Entry {
    std::string label;
    std::uint64_t changes = 0;
    std::string palette;
    bool alpha_ignored = false;
    std::vector<std::uint32_t> argb;
    Texels texels;
  };
  std::map<const ddraw::Surface*, Entry> entries_;
  const ddraw::Surface* last_ = nullptr;
  Entry* last_entry_ = nullptr;
};

} // namespace platform::d3d
