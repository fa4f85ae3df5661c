// The members for 16-bit destinations, RGB565 and RGB555.

#include "framework/raster/SpanFillerMembers.h"

namespace Kit::span {

const FillerGroup kRgb565Fillers = MakeFillerGroup<Format::Rgb565>();
const FillerGroup kRgb555Fillers = MakeFillerGroup<Format::Rgb555>();

} // namespace Kit::span
