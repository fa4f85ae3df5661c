// The members for 32-bit destinations: ARGB8888 keeps its alpha byte
// meaningful, XRGB8888 gives the top byte no meaning.

#include "framework/raster/SpanFillerMembers.h"

namespace Kit::span {

void FillNothing(const SpanVertex*, void*, int32_t, const SpanTexture&, const SpanTint&) {}

const FillerGroup kArgb8888Fillers = MakeFillerGroup<Format::Argb8888>();
const FillerGroup kXrgb8888Fillers = MakeFillerGroup<Format::Xrgb8888>();

} // namespace Kit::span
