#pragma once

#include <set>

namespace Kit {

class MemoryImage;

// The display's 3D renderer. It keeps the texture records of the images it
// drew; their images hold them (MemoryImage::mTextureData).
class D3DInterface {
public:
  D3DInterface();
  // Drops the texture record of every image that still has one.
  virtual ~D3DInterface();
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;

  // Deletes the image's texture record; an image without one is left alone.
  void RemoveTextures(MemoryImage* image);

  std::set<MemoryImage*> mTexturedImages; // every image whose texture record this renderer holds
};

} // namespace Kit
