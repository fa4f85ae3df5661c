#pragma once

#include "framework/raster/PixelFormat.h"
#include "framework/raster/SpanFiller.h"

namespace Kit {

constexpr int kTriangleFillerCount = 128;

// Indexed by TriangleFillerIndex; all null until InitTriangleFillerTable runs.
extern TriangleFiller TriangleFillerTable[kTriangleFillerCount];

// Fills every entry; calling it again writes the same values.
void InitTriangleFillerTable();

// format group x 32 + textured x 16 + texture alpha x 8 + per-vertex colour x 4
// + tint x 2 + linear. Group 1 is XRGB8888, 2 RGB565, 3 RGB555, 0 every other
// code (ARGB8888 included).
int TriangleFillerIndex(PixelFormat format, bool textured, bool textureAlpha, bool perVertexColor,
                        bool tint, bool linear);

} // namespace Kit
