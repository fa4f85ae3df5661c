/*
 * Builds a 128-entry table of triangle span fillers by copying four filler groups back to back,
 * and maps a pixel format plus five feature flags to an index into that table.
 */
#include "framework/raster/TriangleFillerTable.h"

#include <algorithm>

#include "framework/raster/SpanFillerMembers.h"

namespace Kit {

TriangleFiller TriangleFillerTable[kTriangleFillerCount] = {};

void InitTriangleFillerTable() {
  // The order here fixes the group numbers used by TriangleFillerIndex (ARGB8888 0, XRGB8888 1,
  // RGB565 2, RGB555 3), and the offsets only line up when each group holds 32 fillers.
  const span::FillerGroup* groups[] = {&span::kArgb8888Fillers, &span::kXrgb8888Fillers,
                                       &span::kRgb565Fillers, &span::kRgb555Fillers};
  TriangleFiller* entry = TriangleFillerTable;
  for (const span::FillerGroup* group : groups)
    entry = std::copy(group->begin(), group->end(), entry);
}

int TriangleFillerIndex(PixelFormat format, bool textured, bool textureAlpha, bool perVertexColor,
                        bool tint, bool linear) {
  int group = 0;
  switch (format) {
    case PixelFormat::Xrgb8888:
      group = 1;
      break;
    case PixelFormat::Rgb565:
      group = 2;
      break;
    case PixelFormat::Rgb555:
      group = 3;
      break;
    default:
      group = 0;
      break;
  }
  // For example, Rgb565 that is textured and linear with no other flags gives 2*32 + 16 + 1 = 81;
  // the largest index, 3*32 + 31 = 127, still fits the table.
  return group * 32 + (textured ? 16 : 0) + (textureAlpha ? 8 : 0) + (perVertexColor ? 4 : 0) +
         (tint ? 2 : 0) + (linear ? 1 : 0);
}

} // namespace Kit
