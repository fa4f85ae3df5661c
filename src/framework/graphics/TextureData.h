#pragma once

namespace Kit {

class MemoryImage;

// The renderer's textures of one image. The image holds the only pointer to
// it (MemoryImage::mTextureData); the renderer makes and deletes it. A record
// holds no texture pieces until textures are uploaded.
class TextureData {
public:
  TextureData() = default;
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;
};

// Rebuilds the image's ARGB bits (already allocated) from its textures; false
// when it has no texture record or the record holds no pixels to read back.
bool CopyTexturesToBits(MemoryImage* image);

} // namespace Kit
