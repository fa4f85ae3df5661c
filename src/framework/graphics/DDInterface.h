#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/NativeDisplay.h"
#include "platform/ddraw.h"
#include "platform/sync.h"

namespace Kit {

class AppBase;
class D3DInterface;
class DDImage;
class MemoryImage;

// The display. Its lock is the one both the main and the cursor thread take:
// it guards the surfaces, the display's images and the application's image
// collections, and the same thread may take it again.
class DDInterface : public NativeDisplay {
public:
  explicit DDInterface(AppBase* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  // Result codes of Init.
  enum {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_3D_FAIL = 7,
  };
  // "RESULT_UNKNOWN" for anything but 0..6.
  static std::string ResultName(int32_t code);
  // False for a success; a failure becomes the last error ("call: NAME").
  bool CheckResult(platform::HRESULT result, const char* callName);

  // Drops the 3D textures made for the image.
  void RemoveTextures(MemoryImage* image);

  // The one place surfaces are made. Every surface is held through the
  // first-version view; a primary of a depth other than 16 or 32 bits makes
  // every creation fail with DDERR_INVALIDPIXELFORMAT. The outer argument is
  // ignored.
  platform::HRESULT CreateSurface(platform::ddraw::DDSURFACEDESC2* desc,
                                  platform::ddraw::DirectDrawSurface** surface, void* outer);
  // The set of live surface images, under the lock; removing an absent image
  // does nothing.
  void AddDDImage(DDImage* image);
  void RemoveDDImage(DDImage* image);
  // Saturating sums of two channel values, from the channel widths.
  void MakeSaturationTables();

  AppBase* mApp;               // the owner
  D3DInterface* mD3DInterface; // the renderer; owned
  bool mIs3D = false;          // drawing on the screen goes through the 3D renderer
  platform::CriticalSection mCritSect;
  std::string mErrorString;                     // the last failed step: "call: NAME"
  platform::ddraw::DirectDraw* mDD = nullptr;   // one reference owned
  platform::ddraw::DirectDraw7* mDD7 = nullptr; // null without "DirectDrawCreateEx"
  platform::ddraw::DirectDrawSurface* mPrimarySurface = nullptr;
  platform::ddraw::DirectDrawSurface* mDrawSurface = nullptr; // every frame is drawn here
  std::set<DDImage*> mDDImageSet;                             // not owned
  // The cursor's two area images (saved background, next frame's area).
  DDImage* mOldCursorAreaImage = nullptr;
  DDImage* mNewCursorAreaImage = nullptr;
  // 2 * max + 1 entries, entry i = min(i, max), max = 2^bits - 1.
  std::vector<int32_t> mRedAddTable;
  std::vector<int32_t> mGreenAddTable;
  std::vector<int32_t> mBlueAddTable;
};

} // namespace Kit
