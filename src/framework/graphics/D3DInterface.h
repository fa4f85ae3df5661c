#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/DrawMode.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"
#include "platform/d3d.h"
#include "platform/window.h"

namespace Kit {

class DDInterface;
class MemoryImage;

// Shared by whatever renderer exists: the device's texture limits and
// formats, the filter set on stage 0, and the last failure.
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;  // at most 1024
extern int gMaxTextureHeight; // at most 1024
extern int gMaxTextureAspectRatio;
extern int gSupportedTextureFormats; // OR of the texture format codes the device offers
extern bool gLinearFilter;
// The last scene could not begin because the render target was refused.
extern bool gD3DRenderTargetFailed;
// "call: ERRORNAME" of the last failed call; emptied at every scene end.
extern std::string gD3DLastError;

// The display's 3D renderer: a device drawing into the display's draw
// surface. A scene begins with the first drawing call of a frame and ends
// when the display presents it. It keeps the texture records of the images
// it drew; their images hold them (MemoryImage::mTextureData).
class D3DInterface {
public:
  D3DInterface();
  virtual ~D3DInterface();
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;

  // A device over the display's draw surface, the viewport from its
  // window's client area. False leaves what was obtained for Cleanup.
  bool Init(DDInterface* display);
  bool InitDevice();
  void UpdateViewport();
  // Begins the scene when none is running; false: nothing may be drawn.
  bool PreDraw();
  // Ends the scene, before something else draws on the draw surface.
  virtual void Flush();
  // Ends the scene and drops every texture and the device.
  void Cleanup();
  // Normal (0) blends over the destination; any other mode adds.
  void SetupDrawMode(int drawMode);
  // True when the call failed; the failure becomes gD3DLastError and the
  // registry's "Test3D\RuntimeError".
  static bool CheckResult(platform::HRESULT result, const char* callName);
  static void SetLinearFilter(platform::d3d::Direct3DDevice7* device, bool linear);

  // Makes the image's textures current; true when they can be drawn.
  bool CreateImageTexture(MemoryImage* image);
  // Deletes the image's texture record; an image without one is left alone.
  void RemoveTextures(MemoryImage* image);

  // Drawing on the screen image while 3D is on. Nothing is reported: what
  // cannot be drawn is left out, and a failed device call is recorded.
  virtual void FillPolygon(const Point* points, int32_t count, const Rect* clipRect,
                           const Color& color, DrawMode drawMode, int32_t tx, int32_t ty);
  virtual void FillRect(const Rect& rect, const Color& color, DrawMode drawMode);
  virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                        DrawMode drawMode);
  virtual void Blit(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                    DrawMode drawMode, bool linear);
  virtual void BlitAtFloat(Image* image, float x, float y, const Rect& srcRect,
                           const Rect& clipRect, const Color& color, DrawMode drawMode);
  virtual void BlitStretched(Image* image, const Rect& destRect, const Rect& srcRect,
                             const Rect& clipRect, const Color& color, DrawMode drawMode,
                             bool fastStretch, bool mirror);
  virtual void BlitRotated(Image* image, float x, float y, const Rect& clipRect, const Color& color,
                           DrawMode drawMode, double angle, float centreX, float centreY,
                           const Rect& srcRect);
  virtual void BlitMirrored(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                            DrawMode drawMode, bool linear);
  // Centred: the source rect's middle lands on (x, y), and the matrix turns
  // about the pixel centre half a pixel up and left of it.
  virtual void BlitMatrix(Image* image, const Rect* clipRect, const Color& color, DrawMode drawMode,
                          const Rect& srcRect, const Matrix3& matrix, bool linear, float x, float y,
                          bool centred);
  // count triangles of three vertices each; the context's clip is not applied.
  virtual void BlitTriangles(const TriangleVertex* vertices, int32_t count, const Color& color,
                             DrawMode drawMode, Image* image, float tx, float ty, bool linear);

  platform::window::Handle mHWnd = nullptr;
  platform::ddraw::DirectDraw7* mDD7 = nullptr;                 // the display's; borrowed
  platform::ddraw::DirectDrawSurface7* mDrawSurface7 = nullptr; // one reference owned
  platform::d3d::Direct3D7* mD3D7 = nullptr;
  platform::d3d::Direct3DDevice7* mD3DDevice = nullptr;
  platform::d3d::D3DVIEWPORT7 mD3DViewport{};
  bool mSceneBegun = false;
  std::set<MemoryImage*> mTexturedImages; // every image whose texture record this renderer holds

private:
  // The first three steps of every textured drawing operation; null when
  // nothing may be drawn.
  MemoryImage* PrepareTextured(Image* image, DrawMode drawMode, bool linear);
};

} // namespace Kit
