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

void D3DInterface::FillPolygon(const Point*, int32_t, const Rect*, const Color&, DrawMode, int32_t,
                               int32_t) {}
void D3DInterface::FillRect(const Rect&, const Color&, DrawMode) {}
void D3DInterface::DrawLine(double, double, double, double, const Color&, DrawMode) {}
void D3DInterface::Blit(Image*, float, float, const Rect&, const Color&, DrawMode, bool) {}
void D3DInterface::BlitAtFloat(Image*, float, float, const Rect&, const Rect&, const Color&,
                               DrawMode) {}
void D3DInterface::BlitMirrored(Image*, float, float, const Rect&, const Color&, DrawMode, bool) {}
void D3DInterface::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&,
                                 DrawMode, bool, bool) {}
void D3DInterface::BlitRotated(Image*, float, float, const Rect&, const Color&, DrawMode, double,
                               float, float, const Rect&) {}
void D3DInterface::BlitMatrix(Image*, const Rect*, const Color&, DrawMode, const Rect&,
                              const Matrix3&, bool, float, float, bool) {}
void D3DInterface::BlitTriangles(const TriangleVertex*, int32_t, const Color&, DrawMode, Image*,
                                 float, float, bool) {}

} // namespace Kit
