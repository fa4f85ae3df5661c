/*
 * Owns the DirectDraw device and the display surfaces. Init builds the device (through DirectDraw7
 * when the library offers it), the primary, an offscreen draw surface, a flipped back buffer in
 * full screen, the clipper and two cursor-sized save surfaces. It then records the pixel format's
 * masks, shifts and saturating add tables, which the surface images' blends read. Redraw presents
 * the frame: in a window the draw surface is blitted to the primary, while in full screen it is
 * copied to the back buffer, which is then flipped. The cursor is drawn by hand, with the old area
 * holding what lies under the drawn cursor and the new area used to compose the next one. Init
 * must succeed before Redraw does anything.
 */
#include "framework/graphics/DDInterface.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/ScopedCriticalSection.h"
#include "platform/modules.h"

#include <cstring>

namespace Kit {

using namespace platform::ddraw;
using platform::HRESULT;

namespace {

// The entry points of "ddraw.dll"; either may be missing.
DirectDrawCreateProc gDirectDrawCreate = nullptr;
// Looked up again by each constructor. A null entry point sends Init down the other creation path,
// or to failure.
DirectDrawCreateExProc gDirectDrawCreateEx = nullptr;

template <typename T>
void ReleaseInterface(T*& object) {
  // Nulling the pointer after the release keeps a second call from releasing it twice.
  if (object != nullptr) object->Release();
  object = nullptr;
}

// DirectDraw requires dwSize to be set. The width and height only count when the flags name them.
DDSURFACEDESC2 SurfaceDesc(DWORD flags, DWORD caps, int32_t width = 0, int32_t height = 0) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.ddsCaps.dwCaps = caps;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  return desc;
}

DDBLTFX BltFx() {
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  return fx;
}

// RECT right and bottom are exclusive, so Rect(2, 3, 4, 5) becomes {2, 3, 6, 8}, and ToRect turns
// it back.
RECT ToRECT(const Rect& r) { return RECT{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight}; }

Rect ToRect(const RECT& r) { return Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The mask must not be zero, and SetChannel tests that before calling.
int32_t LowestBit(uint32_t mask) {
  int32_t bit = 0;
  while ((mask & (1u << bit)) == 0) ++bit;
  return bit;
}

int32_t HighestBit(uint32_t mask) {
  int32_t bit = 31;
  while ((mask & (1u << bit)) == 0) --bit;
  return bit;
}

// A zero mask leaves the channel as it was.
void SetChannel(uint32_t mask, int32_t& shift, int32_t& bits) {
  if (mask == 0) return;
  shift = LowestBit(mask);
  bits = HighestBit(mask) - shift + 1;
}

} // namespace

// Without the ddraw module, both entry points stay null.
DDInterface::DDInterface(AppBase* app) : mApp(app), mD3DInterface(new D3DInterface()) {
  const platform::modules::Handle ddraw = gDDrawModule;
  gDirectDrawCreate = ddraw == nullptr
                          ? nullptr
                          : platform::proc_cast<DirectDrawCreateProc>(
                                platform::modules::get_proc_address(ddraw, "DirectDrawCreate"));
  gDirectDrawCreateEx = ddraw == nullptr
                            ? nullptr
                            : platform::proc_cast<DirectDrawCreateExProc>(
                                  platform::modules::get_proc_address(ddraw, "DirectDrawCreateEx"));
}

DDInterface::~DDInterface() {
  // Cleanup runs first because it calls into mD3DInterface, which is deleted afterwards.
  Cleanup();
  delete mD3DInterface;
}

void DDInterface::Cleanup() {
  ScopedCriticalSection lock(&mCritSect);
  mInitialized = false;
  mD3DInterface->Cleanup();
  delete mOldCursorAreaImage;
  mOldCursorAreaImage = nullptr;
  delete mNewCursorAreaImage;
  mNewCursorAreaImage = nullptr;
  ReleaseInterface(mOldCursorArea);
  ReleaseInterface(mNewCursorArea);
  mHasOldCursorArea = false;
  delete mScreenImage;
  mScreenImage = nullptr;
  ReleaseInterface(mDrawSurface);
  ReleaseInterface(mSecondarySurface);
  // Releases go from the outside in: the cursor images before the surfaces they are attached to,
  // the screen image before the draw surface, and the drawing surfaces before the device. Every
  // pointer is nulled, so a repeated call only resets the flags.
  ReleaseInterface(mPrimarySurface);
  if (mDD != nullptr) {
    // The device gives up exclusive mode before it is released.
    mDD->SetCooperativeLevel(mHWnd, DDSCL_NORMAL);
    ReleaseInterface(mDD);
  }
  ReleaseInterface(mDD7);
}

// Returns a RESULT_ code; failures set mErrorString through CheckResult. It holds both mDD7 and
// the older mDD interface when DirectDraw7 is used.
int32_t DDInterface::Init(platform::window::Handle window, bool windowed) {
  ScopedCriticalSection lock(&mCritSect);
  mInitialized = false;
  Cleanup();

  HRESULT createResult = platform::DD_OK;
  if (gDirectDrawCreateEx != nullptr) {
    if (CheckResult(gDirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&mDD7), IID_IDirectDraw7,
                                        nullptr),
                    "DirectDrawCreateEx"))
      return RESULT_DD_CREATE_FAIL;
    if (CheckResult(mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&mDD)),
                    "QueryrInterface IID_IDirectDraw"))
      return RESULT_DD_CREATE_FAIL;
  } else if (gDirectDrawCreate != nullptr) {
    createResult = gDirectDrawCreate(nullptr, &mDD, nullptr);
  } else {
    // Without the library there is nothing to create the device with.
    createResult = platform::DDERR_NODIRECTDRAWSUPPORT;
  }

  if (Run3DTest(window) && mD3DTester->mResultsChanged) mApp->Test3DNotCachedHook();

  mHWnd = window;
  mWidth = mApp->mWidth;
  mHeight = mApp->mHeight;
  mFullScreenBits = mApp->mFullScreenBits;
  mIsWindowed = windowed;
  mHasOldCursorArea = false;
  // Errors from the old creation path are checked only here, after the window and sizes have been
  // recorded.
  if (CheckResult(createResult, "DirectDrawCreate")) return RESULT_DD_CREATE_FAIL;

  // A 3D draw surface lives in video memory with 3D caps, while the 2D draw surface is in system
  // memory.
  const DWORD caps3D = mIs3D ? DDSCAPS_3DDEVICE : 0;
  const DWORD drawCaps = mIs3D ? DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY
                               : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  DirectDrawClipper* clipper = nullptr;
  if (windowed) {
    mDD->SetCooperativeLevel(window, DDSCL_NORMAL);
    DDSURFACEDESC2 primary = SurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | caps3D);
    const HRESULT result = CreateSurface(&primary, &mPrimarySurface, nullptr);
    // CreateSurface reports a display depth other than 16 or 32 this way.
    if (result == platform::DDERR_INVALIDPIXELFORMAT) return RESULT_INVALID_COLORDEPTH;
    if (CheckResult(result, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;
    DDSURFACEDESC2 draw =
        SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, drawCaps, mWidth, mHeight);
    if (CheckResult(CreateSurface(&draw, &mDrawSurface, nullptr),
                    "CreateSurface Windowed DrawSurface"))
      return RESULT_SURFACE_FAIL;
    if (CheckResult(mDD->CreateClipper(0, &clipper, nullptr), "CreateClipper Windowed"))
      return RESULT_FAIL;
  } else {
    if (CheckResult(mDD->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                    "SetCooperativeLevel FullScreen"))
      return RESULT_EXCLUSIVE_FAIL;
    if (CheckResult(mDD->SetDisplayMode(static_cast<DWORD>(mWidth), static_cast<DWORD>(mHeight),
                                        static_cast<DWORD>(mFullScreenBits)),
                    "SetDisplayMode FullScreen"))
      return RESULT_DISPCHANGE_FAIL;
    DDSURFACEDESC2 primary =
        SurfaceDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                    DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | caps3D);
    primary.dwBackBufferCount = 1;
    if (CheckResult(CreateSurface(&primary, &mPrimarySurface, nullptr),
                    "CreateSurface FullScreen Primary"))
      return RESULT_SURFACE_FAIL;
    // The primary's single back buffer becomes mSecondarySurface.
    DDSCAPS back{DDSCAPS_BACKBUFFER};
    if (CheckResult(mPrimarySurface->GetAttachedSurface(&back, &mSecondarySurface),
                    "GetAttachedSurface"))
      return RESULT_SURFACE_FAIL;
    DDSURFACEDESC2 draw =
        SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, drawCaps, mWidth, mHeight);
    if (CheckResult(CreateSurface(&draw, &mDrawSurface, nullptr),
                    "CreateSurface FullScreen DrawSurface"))
      return RESULT_SURFACE_FAIL;
    if (CheckResult(mDD->CreateClipper(0, &clipper, nullptr), "CreateClipper FullScreen"))
      return RESULT_FAIL;
  }

  // The primary keeps the clipper.
  if (clipper->SetHWnd(0, window) >= 0) mPrimarySurface->SetClipper(clipper);
  // Only this reference is dropped here; a failed SetHWnd leaves the primary without a clipper.
  clipper->Release();

  DWORD hz = 0;
  const HRESULT rateResult = mDD->GetMonitorFrequency(&hz);
  // A failed query reads as 0 Hz. Rates outside 60 to 100 are clamped and flag vsync as broken,
  // and 75 Hz gives 1000 / 75 = 13 ms per frame.
  int64_t rate = rateResult < 0 ? 0 : int64_t{hz};
  if (rate < 60) {
    mApp->mVSyncBroken = true;
    rate = 60;
  } else if (rate > 100) {
    mApp->mVSyncBroken = true;
    rate = 100;
  }
  mRefreshRate = static_cast<int32_t>(rate);
  mMillisecondsPerFrame = 1000 / mRefreshRate;

  // Both cursor save surfaces are the full cursor size, in system memory. Each is wrapped in an
  // opaque DDImage so Graphics can draw into it.
  DDSURFACEDESC2 area =
      SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH,
                  DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, mCursorWidth, mCursorHeight);
  if (CheckResult(CreateSurface(&area, &mOldCursorArea, nullptr), "CreateSurface OldCursorArea"))
    return RESULT_SURFACE_FAIL;
  mOldCursorAreaImage = new DDImage(this);
  mOldCursorAreaImage->AttachSurface(mOldCursorArea);
  mOldCursorAreaImage->SetTransparency(false, false);
  if (CheckResult(CreateSurface(&area, &mNewCursorArea, nullptr), "CreateSurface NewCursorArea"))
    return RESULT_SURFACE_FAIL;
  mNewCursorAreaImage = new DDImage(this);
  mNewCursorAreaImage->AttachSurface(mNewCursorArea);
  mNewCursorAreaImage->SetTransparency(false, false);

  DDSURFACEDESC format;
  std::memset(&format, 0, sizeof format);
  format.dwSize = sizeof format;
  format.dwFlags = DDSD_PIXELFORMAT | DDSD_HEIGHT | DDSD_WIDTH;
  mPrimarySurface->GetSurfaceDesc(&format);
  const DDPIXELFORMAT& pf = format.ddpfPixelFormat;
  // Any other depth ends Init before the shifts and tables are built.
  if (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32) return RESULT_INVALID_COLORDEPTH;
  mBitsPerPixel = static_cast<int32_t>(pf.dwRGBBitCount);
  mRedMask = pf.dwRBitMask;
  mGreenMask = pf.dwGBitMask;
  mBlueMask = pf.dwBBitMask;
  SetChannel(mRedMask, mRedShift, mRedBits);
  SetChannel(mGreenMask, mGreenShift, mGreenBits);
  SetChannel(mBlueMask, mBlueShift, mBlueBits);

  // The tables need the channel widths found just above. SetVideoOnlyDraw then builds the screen
  // image on the surfaces that now exist.
  MakeSaturationTables();
  SetVideoOnlyDraw(mVideoOnlyDraw);

  if (mIs3D && !mD3DInterface->Init(this)) {
    mErrorString = "3D init error: " + gD3DLastError;
    return RESULT_3D_FAIL;
  }

  // Needs mBitsPerPixel, set above, to build the cursor's display pixels.
  PrepareCursorImage();
  mInitialized = true;
  return RESULT_OK;
}

// In a window there is no back buffer, so a display-sized video memory surface takes its place. If
// it cannot be created, drawing falls back to the draw surface; before Init there is no device,
// CreateSurface returns DDERR_GENERIC, and the flag clears. Each call replaces the screen image.
void DDInterface::SetVideoOnlyDraw(bool videoOnly) {
  ScopedCriticalSection lock(&mCritSect);
  mVideoOnlyDraw = videoOnly;
  if (mSecondarySurface == nullptr) {
    DDSURFACEDESC2 desc =
        SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_VIDEOMEMORY, mWidth, mHeight);
    if (CreateSurface(&desc, &mSecondarySurface, nullptr) < 0) mVideoOnlyDraw = false;
  }
  delete mScreenImage;
  mScreenImage = nullptr;
  DirectDrawSurface* surface = mVideoOnlyDraw ? mSecondarySurface : mDrawSurface;
  // Before the first initialisation there is nothing to draw on.
  if (surface == nullptr) return;
  mScreenImage = new DDImage(this);
  mScreenImage->AttachSurface(surface);
  mScreenImage->mHardwareOnly = mVideoOnlyDraw;
  mScreenImage->mInVideoMemory = mVideoOnlyDraw;
  mScreenImage->SetTransparency(false, false);
}

bool DDInterface::Redraw(const Rect* rect) {
  ScopedCriticalSection lock(&mCritSect);
  if (!mInitialized) return false;
  mRedrawInProgress = true;

  if (mIs3D) {
    // A failure the renderer met while drawing ends 3D; the application
    // then initialises the display again.
    if (!gD3DLastError.empty()) {
      mRedrawInProgress = false;
      mIs3D = false;
      return false;
    }
    // Ends any scene still open, so that the frame can be presented.
    if (mD3DInterface->mSceneBegun) {
      mD3DInterface->mD3DDevice->EndScene();
      mD3DInterface->mSceneBegun = false;
    }
    gD3DLastError.clear();
  }

  // The rect is in client coordinates. The destination is moved by the window's screen origin.
  const RECT source = ToRECT(rect != nullptr ? *rect : Rect(0, 0, mWidth, mHeight));
  platform::window::Point origin;
  platform::window::client_to_screen(mHWnd, &origin);
  RECT dest{source.left + origin.x, source.top + origin.y, source.right + origin.x,
            source.bottom + origin.y};
  DDBLTFX fx = BltFx();

  HRESULT result;
  const char* callName;
  if (mIsWindowed) {
    DirectDrawSurface* frame = mVideoOnlyDraw ? mSecondarySurface : mDrawSurface;
    mCursorDrawnX = mCursorX.load();
    mCursorDrawnY = mCursorY.load();
    // The cursor goes into the frame before the copy to the screen, and is erased from the draw
    // surface afterwards so the next frame's drawing starts without it.
    DrawCursor(frame, false);
    result = mPrimarySurface->Blt(&dest, frame, const_cast<RECT*>(&source), DDBLT_WAIT, &fx);
    if (!mVideoOnlyDraw && mHasOldCursorArea) {
      EraseCursor(frame, false);
      // The old area still holds what lies under the cursor on the screen.
      mHasOldCursorArea = true;
    }
    callName = "Redraw Windowed";
  } else if (mApp->mInSystemPopup) {
    // During a system popup the frame is blitted straight to the primary, with no flip and no
    // cursor.
    result = mPrimarySurface->Blt(&dest, mDrawSurface, const_cast<RECT*>(&source), DDBLT_WAIT, &fx);
    callName = "Redraw FullScreen Blt";
  } else {
    // With video-only drawing the frame is already in the back buffer.
    if (!mVideoOnlyDraw)
      mSecondarySurface->Blt(&dest, mDrawSurface, const_cast<RECT*>(&source), DDBLT_WAIT, &fx);
    mCursorDrawnX = mCursorX.load();
    mCursorDrawnY = mCursorY.load();
    DrawCursor(mSecondarySurface, true);
    result = mPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
    callName = "Redraw FullScreen Flip";
  }
  mRedrawInProgress = false;
  return !CheckResult(result, callName);
}

bool DDInterface::SetCursorImage(MemoryImage* image) {
  ScopedCriticalSection lock(&mCritSect);
  // The same image again returns false and is not prepared a second time.
  if (image == mCursorImage) return false;
  mCursorImage = image;
  PrepareCursorImage();
  return true;
}

void DDInterface::PrepareCursorImage() {
  // Display pixels need the display's format.
  if (mCursorImage == nullptr || mBitsPerPixel == 0) return;
  mCursorImage->UpdateTransparency();
  auto* surfaceImage = dynamic_cast<DDImage*>(mCursorImage);
  // An opaque surface image is copied by the blitter and needs no caches.
  if (surfaceImage != nullptr && surfaceImage->mSurface != nullptr && !mCursorImage->mHasAlpha)
    return;
  // A volatile image fetches its bits first, so the display pixels and alpha runs are built from
  // current data.
  if (mCursorImage->mVolatile) mCursorImage->GetBits();
  mCursorImage->GetDisplayPixels(this);
  mCursorImage->GetAlphaRuns();
}

// The position is stored before any lock is taken, so a redraw in progress reads it when it draws
// the cursor.
void DDInterface::SetCursorPos(int32_t x, int32_t y) {
  mCursorX = x;
  mCursorY = y;
  // The frame being presented draws the cursor at the recorded position.
  if (mRedrawInProgress) return;
  ScopedCriticalSection lock(&mCritSect);
  // If a background is saved, the cursor is moved; otherwise it is drawn fresh at the new place.
  if (mHasOldCursorArea) {
    MoveCursor(mPrimarySurface, true, x, y);
  } else {
    mCursorDrawnX = x;
    mCursorDrawnY = y;
    DrawCursor(mPrimarySurface, true);
  }
}

bool DDInterface::CursorReady() const {
  return mCursorImage != nullptr && mPrimarySurface != nullptr && mOldCursorArea != nullptr &&
         mNewCursorArea != nullptr;
}

// Fails when the primary cannot report its size. Callers then drop the saved area.
bool DDInterface::PrimaryRect(Rect& rect) {
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  if (mPrimarySurface->GetSurfaceDesc(&desc) < 0) return false;
  rect = Rect(0, 0, static_cast<int32_t>(desc.dwWidth), static_cast<int32_t>(desc.dwHeight));
  return true;
}

// Centres the cursor box on (x, y) and clips it to the display. For a 32x32 cursor at (5, 5) the
// box is (-11, -11, 32, 32) and the clipped box is (0, 0, 21, 21). The area rect is then (11,
// 11)-(32, 32) inside the save surface, and screen shifts the screen rect to screen coordinates.
DDInterface::CursorPlace DDInterface::PlaceCursor(int32_t x, int32_t y, bool screen) const {
  const Rect cursor(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
  const Rect clipped = cursor.Intersection(Rect(0, 0, mWidth, mHeight));
  const int32_t offsetX = clipped.mX - cursor.mX, offsetY = clipped.mY - cursor.mY;
  platform::window::Point origin;
  if (screen) platform::window::client_to_screen(mHWnd, &origin);
  CursorPlace place;
  place.screen =
      ToRECT(Rect(clipped.mX + origin.x, clipped.mY + origin.y, clipped.mWidth, clipped.mHeight));
  place.area = ToRECT(Rect(offsetX, offsetY, clipped.mWidth, clipped.mHeight));
  return place;
}

// Returns whether anything was saved. The retry cuts both rects by the same amount, so area and
// screen pixels still line up.
bool DDInterface::SaveCursorArea(DirectDrawSurface* surface, DirectDrawSurface* area,
                                 CursorPlace place, const Rect& primary) {
  DDBLTFX fx = BltFx();
  if (area->Blt(&place.area, surface, &place.screen, DDBLT_WAIT, &fx) >= 0) return true;
  // A window partly off the screen: save the part that is on it.
  const Rect screenRect = ToRect(place.screen);
  const Rect onPrimary = screenRect.Intersection(primary);
  const Rect areaRect = ToRect(place.area);
  RECT screenPart = ToRECT(onPrimary);
  RECT areaPart =
      ToRECT(Rect(areaRect.mX + onPrimary.mX - screenRect.mX,
                  areaRect.mY + onPrimary.mY - screenRect.mY, onPrimary.mWidth, onPrimary.mHeight));
  return area->Blt(&areaPart, surface, &screenPart, DDBLT_WAIT, &fx) >= 0;
}

void DDInterface::DrawCursor(DirectDrawSurface* surface, bool screen) {
  Rect primary;
  if (!CursorReady() || !PrimaryRect(primary)) {
    mHasOldCursorArea = false;
    return;
  }
  const int32_t x = mCursorDrawnX, y = mCursorDrawnY;
  CursorPlace place = PlaceCursor(x, y, screen);
  // The background is saved before drawing, so that EraseCursor can put it back.
  mHasOldCursorArea = SaveCursorArea(surface, mOldCursorArea, place, primary);

  const Rect cursor(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
  // Centres the image in the box: a 16-wide image in a 32-wide box starts at 8.
  const int32_t imageX = (mCursorWidth - mCursorImage->mWidth) / 2;
  const int32_t imageY = (mCursorHeight - mCursorImage->mHeight) / 2;
  // On the 2D draw surface the cursor is drawn in place. Elsewhere it is composed from the saved
  // background in the new area, then blitted to the target.
  if (surface == mDrawSurface && !mIs3D) {
    if (mScreenImage == nullptr) return;
    Graphics g(mScreenImage);
    // A larger image would reach where nothing is saved or restored.
    g.ClipRect(cursor.mX, cursor.mY, cursor.mWidth, cursor.mHeight);
    g.DrawImage(mCursorImage, cursor.mX + imageX, cursor.mY + imageY);
    return;
  }
  DDBLTFX fx = BltFx();
  mNewCursorArea->Blt(&place.area, mOldCursorArea, &place.area, DDBLT_WAIT, &fx);
  Graphics g(mNewCursorAreaImage);
  g.DrawImage(mCursorImage, imageX, imageY);
  surface->Blt(&place.screen, mNewCursorArea, &place.area, DDBLT_WAIT, &fx);
}

// Puts the saved background back at the drawn position, which leaves nothing saved.
void DDInterface::EraseCursor(DirectDrawSurface* surface, bool screen) {
  if (!mHasOldCursorArea || mPrimarySurface == nullptr || mOldCursorArea == nullptr) return;
  CursorPlace place = PlaceCursor(mCursorDrawnX, mCursorDrawnY, screen);
  DDBLTFX fx = BltFx();
  surface->Blt(&place.screen, mOldCursorArea, &place.area, DDBLT_WAIT, &fx);
  mHasOldCursorArea = false;
}

// The order of these steps keeps the cursor visible throughout, with no stale copy left behind.
// The new place's background is saved first and corrected where the boxes overlap. The old area
// gets the cursor painted over that overlap and is restored to the screen. It then takes the new
// background for the next move, before the new area gets the cursor and goes to the new place.
void DDInterface::MoveCursor(DirectDrawSurface* surface, bool screen, int32_t x, int32_t y) {
  Rect primary;
  if (!CursorReady() || !PrimaryRect(primary)) {
    mHasOldCursorArea = false;
    return;
  }
  const int32_t drawnX = mCursorDrawnX, drawnY = mCursorDrawnY;
  CursorPlace oldPlace = PlaceCursor(drawnX, drawnY, screen);
  CursorPlace newPlace = PlaceCursor(x, y, screen);
  SaveCursorArea(surface, mNewCursorArea, newPlace, primary);

  const int32_t imageX = (mCursorWidth - mCursorImage->mWidth) / 2;
  const int32_t imageY = (mCursorHeight - mCursorImage->mHeight) / 2;
  const int32_t dx = x - drawnX, dy = y - drawnY;
  const Rect whole(0, 0, mCursorWidth, mCursorHeight);
  // The new box expressed in the old area's coordinates: a move by (4, 0) of a 32x32 box overlaps
  // at (4, 0, 28, 32).
  const Rect overlap = Rect(dx, dy, mCursorWidth, mCursorHeight).Intersection(whole);
  DDBLTFX fx = BltFx();
  if (overlap.mWidth > 0 || overlap.mHeight > 0) {
    // The new save was taken from a screen that still shows the old cursor
    // there: the old area has the true background.
    RECT from = ToRECT(overlap);
    RECT to = ToRECT(Rect(overlap.mX - dx, overlap.mY - dy, overlap.mWidth, overlap.mHeight));
    mNewCursorArea->Blt(&to, mOldCursorArea, &from, DDBLT_WAIT, &fx);
    Graphics g(mOldCursorAreaImage);
    // Only where the new cursor's area lies: a larger image would leave
    // parts of itself at the old place.
    g.ClipRect(overlap.mX, overlap.mY, overlap.mWidth, overlap.mHeight);
    g.DrawImage(mCursorImage, imageX + dx, imageY + dy);
  }
  surface->Blt(&oldPlace.screen, mOldCursorArea, &oldPlace.area, DDBLT_WAIT, &fx);
  RECT all = ToRECT(whole);
  // The old area now holds the clean background of the new place, ready for the next move or
  // erase.
  mOldCursorArea->Blt(&all, mNewCursorArea, &all, DDBLT_WAIT, &fx);
  {
    Graphics g(mNewCursorAreaImage);
    g.DrawImage(mCursorImage, imageX, imageY);
  }
  surface->Blt(&newPlace.screen, mNewCursorArea, &newPlace.area, DDBLT_WAIT, &fx);
  mCursorDrawnX = x;
  mCursorDrawnY = y;
}

std::string DDInterface::ResultName(int32_t code) {
  static const char* const names[] = {"RESULT_OK",
                                      "RESULT_FAIL",
                                      "RESULT_DD_CREATE_FAIL",
                                      "RESULT_SURFACE_FAIL",
                                      "RESULT_EXCLUSIVE_FAIL",
                                      "RESULT_DISPCHANGE_FAIL",
                                      "RESULT_INVALID_COLORDEPTH"};
  // The array is indexed by code, so its order must follow the RESULT_ values. Any code outside 0
  // to RESULT_INVALID_COLORDEPTH gives RESULT_UNKNOWN.
  if (code < 0 || code > RESULT_INVALID_COLORDEPTH) return "RESULT_UNKNOWN";
  return names[code];
}

bool DDInterface::CheckResult(platform::HRESULT result, const char* callName) {
  // Returns true on failure, when the HRESULT is negative, so callers write if (CheckResult(...))
  // return.
  if (result >= 0) return false;
  mErrorString = std::string(callName) + ": " + mApp->DXErrorName(result);
  return true;
}

void DDInterface::RemoveTextures(MemoryImage* image) { mD3DInterface->RemoveTextures(image); }

platform::HRESULT DDInterface::CreateSurface(platform::ddraw::DDSURFACEDESC2* desc,
                                             platform::ddraw::DirectDrawSurface** surface,
                                             void* /*outer*/) {
  ScopedCriticalSection lock(&mCritSect);
  platform::HRESULT result;
  // With DirectDraw7 the new surface is queried for the older interface that callers use. The
  // extra reference from creation is then released.
  if (mDD7 != nullptr) {
    DirectDrawSurface7* created = nullptr;
    result = mDD7->CreateSurface(desc, &created, nullptr);
    if (result < 0) return result;
    result = created->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(surface));
    created->Release();
    if (result < 0) return result;
  } else {
    // The colour keys are not passed on, so neither is the flag that
    // would announce one.
    DDSURFACEDESC old;
    std::memset(&old, 0, sizeof old);
    old.dwSize = sizeof old;
    old.dwFlags = desc->dwFlags & ~DDSD_CKSRCBLT;
    old.dwHeight = desc->dwHeight;
    old.dwWidth = desc->dwWidth;
    old.lPitch = desc->lPitch;
    old.dwBackBufferCount = desc->dwBackBufferCount;
    old.dwRefreshRate = desc->dwRefreshRate;
    old.dwAlphaBitDepth = desc->dwAlphaBitDepth;
    old.dwReserved = desc->dwReserved;
    old.lpSurface = desc->lpSurface;
    old.ddpfPixelFormat = desc->ddpfPixelFormat;
    old.ddsCaps.dwCaps = desc->ddsCaps.dwCaps;
    if (mDD == nullptr) return platform::DDERR_GENERIC;
    result = mDD->CreateSurface(&old, surface, nullptr);
    if (result < 0) return result;
  }
  // Asked after creation, so that a new primary tests itself.
  DDSURFACEDESC format;
  std::memset(&format, 0, sizeof format);
  format.dwSize = sizeof format;
  format.dwFlags = DDSD_PIXELFORMAT;
  DirectDrawSurface* primary = mPrimarySurface != nullptr ? mPrimarySurface : *surface;
  primary->GetSurfaceDesc(&format);
  const DWORD depth = format.ddpfPixelFormat.dwRGBBitCount;
  // Whenever the display is not 16 or 32 bits, the new surface is released and the caller gets
  // DDERR_INVALIDPIXELFORMAT with a null pointer.
  if (depth != 16 && depth != 32) {
    (*surface)->Release();
    *surface = nullptr;
    return platform::DDERR_INVALIDPIXELFORMAT;
  }
  return result;
}

// The set is guarded by the critical section. Inserting an image already present changes nothing.
void DDInterface::AddDDImage(DDImage* image) {
  ScopedCriticalSection lock(&mCritSect);
  mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
  ScopedCriticalSection lock(&mCritSect);
  mDDImageSet.erase(image);
}

// Each table maps a sum of two channel values to that sum capped at the channel maximum. For 5
// bits, max is 31 and the table has 63 entries, so table[20] is 20 and table[40] is 31.
void DDInterface::MakeSaturationTables() {
  const auto make = [](std::vector<int32_t>& table, int32_t bits) {
    const int32_t max = (1 << bits) - 1;
    table.resize(static_cast<size_t>(2 * max + 1));
    for (int32_t i = 0; i <= 2 * max; ++i) table[static_cast<size_t>(i)] = i < max ? i : max;
  };
  make(mRedAddTable, mRedBits);
  make(mGreenAddTable, mGreenBits);
  make(mBlueAddTable, mBlueBits);
}

} // namespace Kit
