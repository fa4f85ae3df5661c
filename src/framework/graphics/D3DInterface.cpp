#include "framework/graphics/D3DInterface.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"

namespace Kit {

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface() {
  for (MemoryImage* image : mTexturedImages) {
    delete image->mTextureData;
    image->mTextureData = nullptr;
  }
}

void D3DInterface::RemoveTextures(MemoryImage* image) {
  if (image->mTextureData == nullptr) return;
  delete image->mTextureData;
  image->mTextureData = nullptr;
  mTexturedImages.erase(image);
}

} // namespace Kit
