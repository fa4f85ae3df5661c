#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/NativeDisplay.h"
#include "platform/ddraw.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace Kit {

class AppBase;
class D3DInterface;
class D3DTester;
class DDImage;
class MemoryImage;
struct Rect;

// The display. Its lock is the one both the main and the cursor thread take:
// it guards the surfaces, the display's images and the application's image
// collections, and the same thread may take it again.
//
// It owns the DirectDraw objects, the screen image every frame is drawn into
// and a software cursor, and presents finished frames. Init may run any number
// of times: it always starts from a cleanup.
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
  // Builds the device and surfaces for the window; one of the codes above.
  // What a failed step built stays until the next Init or Cleanup.
  int32_t Init(platform::window::Handle window, bool windowed);
  // Releases everything Init built.
  void Cleanup();
  // Presents the draw surface (rect in its pixels, null for all of it) with
  // the cursor; false before Init, and when the final blit or flip failed.
  bool Redraw(const Rect* rect);
  // The image every frame is drawn into; null before the first Init.
  DDImage* GetScreenImage() { return mScreenImage; }
  // Remakes the screen image on the video-memory secondary surface (or back
  // on the draw surface); without a secondary surface video only stays off.
  void SetVideoOnlyDraw(bool videoOnly);

  // The software cursor. The image is not owned; null switches the cursor
  // off. True when it changed; nothing is drawn until the next frame or move.
  bool SetCursorImage(MemoryImage* image);
  // From the cursor thread: records the position, and unless a frame is being
  // presented moves the cursor on the screen at once.
  void SetCursorPos(int32_t x, int32_t y);
  // With the lock held. In screen coordinates the window's client origin is
  // added.
  void DrawCursor(platform::ddraw::DirectDrawSurface* surface, bool screen);
  void EraseCursor(platform::ddraw::DirectDrawSurface* surface, bool screen);
  void MoveCursor(platform::ddraw::DirectDrawSurface* surface, bool screen, int32_t x, int32_t y);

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
  // Runs the 3D capability test the first time 3D is asked for, and lets its
  // verdict switch 3D; false when no test ran.
  bool Run3DTest(platform::window::Handle window);

  struct TesterDeleter {
    void operator()(D3DTester* tester) const;
  };

  AppBase* mApp;               // the owner
  D3DInterface* mD3DInterface; // the renderer; owned
  bool mIs3D = false;          // drawing on the screen goes through the 3D renderer
  platform::CriticalSection mCritSect;
  // Set while a frame is presented; the cursor thread then only records its
  // position.
  std::atomic<bool> mRedrawInProgress{false};
  std::string mErrorString;                     // the last failed step: "call: NAME"
  platform::ddraw::DirectDraw* mDD = nullptr;   // one reference owned
  platform::ddraw::DirectDraw7* mDD7 = nullptr; // null without "DirectDrawCreateEx"
  platform::ddraw::DirectDrawSurface* mPrimarySurface = nullptr;
  // Full screen the back buffer; windowed a video-memory surface of the draw
  // surface's size, or null.
  platform::ddraw::DirectDrawSurface* mSecondarySurface = nullptr;
  platform::ddraw::DirectDrawSurface* mDrawSurface = nullptr; // every frame is drawn here
  int32_t mWidth = 0; // of the draw surface, from the application
  int32_t mHeight = 0;
  int32_t mFullScreenBits = 0;
  int32_t mRefreshRate = 60; // Hz, 60..100
  std::atomic<int32_t> mMillisecondsPerFrame{16};
  bool mInitialized = false;
  platform::window::Handle mHWnd = nullptr;
  bool mIsWindowed = true;
  DDImage* mScreenImage = nullptr; // owned
  std::set<DDImage*> mDDImageSet;  // not owned
  bool mVideoOnlyDraw = false;

  // The cursor: 64 x 64 areas centred on its position, in client coordinates.
  int32_t mCursorWidth = 64;
  int32_t mCursorHeight = 64;
  std::atomic<int32_t> mCursorX{0}; // where the pointer is
  std::atomic<int32_t> mCursorY{0};
  std::atomic<int32_t> mCursorDrawnX{0}; // where the cursor was last drawn
  std::atomic<int32_t> mCursorDrawnY{0};
  MemoryImage* mCursorImage = nullptr; // not owned
  bool mHasOldCursorArea = false;      // the old area holds what lies under the cursor shown
  platform::ddraw::DirectDrawSurface* mOldCursorArea = nullptr;
  platform::ddraw::DirectDrawSurface* mNewCursorArea = nullptr;
  // Opaque images over the two areas: the cursor is composed in them.
  DDImage* mOldCursorAreaImage = nullptr;
  DDImage* mNewCursorAreaImage = nullptr;
  // 2 * max + 1 entries, entry i = min(i, max), max = 2^bits - 1.
  std::vector<int32_t> mRedAddTable;
  std::vector<int32_t> mGreenAddTable;
  std::vector<int32_t> mBlueAddTable;

  // The 3D capability test; null until it first runs.
  std::unique_ptr<D3DTester, TesterDeleter> mD3DTester;

private:
  // Where a cursor at (x, y) lies: on the surface, and inside an area.
  struct CursorPlace {
    platform::ddraw::RECT screen;
    platform::ddraw::RECT area;
  };
  CursorPlace PlaceCursor(int32_t x, int32_t y, bool screen) const;
  // The primary's size; false without one.
  bool PrimaryRect(Rect& rect);
  // Saves the surface's pixels under a cursor place into an area; a place
  // partly off the primary is saved in its part on the primary.
  bool SaveCursorArea(platform::ddraw::DirectDrawSurface* surface,
                      platform::ddraw::DirectDrawSurface* area, CursorPlace place,
                      const Rect& primary);
  // The cursor image's caches made here, on the main thread, so that the
  // cursor thread only reads them.
  void PrepareCursorImage();
  bool CursorReady() const;
};

} // namespace Kit
