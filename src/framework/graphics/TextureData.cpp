#include "framework/graphics/TextureData.h"

namespace Kit {

// Without a record, or with one that has no uploaded pieces yet (the only
// kind there is so far), no texture holds the image's pixels.
bool CopyTexturesToBits(MemoryImage*) { return false; }

} // namespace Kit
