/*
 * Wraps a GDI font as a Font. It is created at a point size converted to pixels with the measuring
 * window's vertical DPI, and its ascent and height are read once. Each string width is measured
 * again through a DC borrowed from that window. Drawing goes through a DirectDraw surface's DC: a
 * locked image is unlocked for GDI, pending 3D work on the screen image is flushed first, and the
 * lock is taken again afterward. Each instance owns its HFONT, and a copy makes its own from the
 * same description.
 */
#include "framework/graphics/SysFont.h"

#include <cstring>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace gdi = platform::gdi;

namespace {

// The application's window, which its display was made for; the screen's DC
// until there is one (both measure at 96 logical pixels per inch).
gdi::HWND MeasuringWindow(AppBase* app) {
  return app != nullptr && app->mDDInterface != nullptr ? app->mDDInterface->mHWnd : nullptr;
}

} // namespace

SysFont::SysFont(AppBase* app, const std::string& faceName, int32_t pointSize, int32_t charSet,
                 bool bold, bool italic, bool underline)
    : mApp(app) {
  const gdi::HWND window = MeasuringWindow(app);
  gdi::HDC dc = gdi::GetDC(window);
  // Points to pixels: 12 pt at 96 pixels per inch is MulDiv(12, 96, 72) = 16, rounded.
  const int pixelHeight = gdi::MulDiv(pointSize, gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 72);
  // A negative height asks GDI for that character height rather than that cell height.
  mHFont = gdi::CreateFontA(-pixelHeight, 0, 0, 0, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, italic,
                            underline, 0, static_cast<gdi::UINT>(charSet), gdi::OUT_TT_PRECIS,
                            gdi::CLIP_DEFAULT_PRECIS, gdi::ANTIALIASED_QUALITY, 0,
                            faceName.c_str());
  gdi::HGDIOBJ previous = gdi::SelectObject(dc, mHFont);
  gdi::TEXTMETRICA metrics{};
  gdi::GetTextMetricsA(dc, &metrics);
  // The DC's previous object goes back before the DC is released, so the font is not left selected
  // in a borrowed DC.
  gdi::SelectObject(dc, previous);
  gdi::ReleaseDC(window, dc);
  mAscent = metrics.tmAscent;
  mHeight = metrics.tmHeight;
}

SysFont::SysFont(const SysFont& other) : Font(other), mApp(other.mApp) {
  gdi::LOGFONTA description{};
  gdi::GetObjectA(other.mHFont, sizeof description, &description);
  // A new handle from the same description, so each instance deletes only its own handle in the
  // destructor.
  mHFont = gdi::CreateFontIndirectA(&description);
}

SysFont::~SysFont() { gdi::DeleteObject(mHFont); }

Font* SysFont::Duplicate() { return new SysFont(*this); }

int32_t SysFont::StringWidth(const std::string& text) {
  const gdi::HWND window = MeasuringWindow(mApp);
  gdi::HDC dc = gdi::GetDC(window);
  gdi::HGDIOBJ previous = gdi::SelectObject(dc, mHFont);
  gdi::RECT rect{0, 0, 0, 0};
  // DrawTextExA takes a writable buffer, so the text is copied with a terminator. DT_CALCRECT only
  // measures, widening rect from 0 so that right is the width, and DT_NOPREFIX keeps '&' as text.
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\0');
  gdi::DrawTextExA(dc, bytes.data(), static_cast<int>(text.size()), &rect,
                   gdi::DT_CALCRECT | gdi::DT_NOPREFIX, nullptr);
  gdi::SelectObject(dc, previous);
  gdi::ReleaseDC(window, dc);
  return rect.right;
}

void SysFont::DrawString(Graphics* g, int32_t x, int32_t y, const std::string& text,
                         const Color& color, const Rect& clipRect) {
  auto* image = dynamic_cast<DDImage*>(g->mDestImage);
  if (image == nullptr) return;
  if (image->mSurface == nullptr) image->CreateSurface();
  if (image->mSurface == nullptr) return;
  platform::ddraw::DirectDrawSurface* surface = image->mSurface;
  const bool wasLocked = image->mLockDepth > 0;
  // DirectDraw gives no DC for a locked surface; the lock is taken again at the end.
  if (wasLocked) surface->Unlock(nullptr);

  // Under 3D the renderer draws the screen image: what it has pending must
  // reach the surface before GDI writes there.
  if (mApp != nullptr && mApp->mWidgetManager != nullptr &&
      g->mDestImage == mApp->mWidgetManager->mImage && mApp->Is3DAccelerated() &&
      mApp->mDDInterface->mD3DInterface != nullptr)
    mApp->mDDInterface->mD3DInterface->Flush();

  gdi::HDC dc = nullptr;
  if (surface->GetDC(&dc) == platform::DD_OK) {
    gdi::HGDIOBJ previous = gdi::SelectObject(dc, mHFont);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::IntersectClipRect(dc, clipRect.mX, clipRect.mY, clipRect.mX + clipRect.mWidth,
                           clipRect.mY + clipRect.mHeight);
    // COLORREF is 0x00BBGGRR: red 255, green 128, blue 0 gives 0x000080FF.
    gdi::SetTextColor(dc, static_cast<gdi::COLORREF>((color.mRed & 0xFF) |
                                                      (color.mGreen & 0xFF) << 8 |
                                                      (color.mBlue & 0xFF) << 16));
    const int column = static_cast<int>(x + static_cast<double>(g->mTransX));
    // y is the baseline and TextOutA takes the top: y 100, ascent 13 and no translation give row
    // 88. The translation is added as a double, then truncated.
    const int row = static_cast<int>((y - mAscent + 1) + static_cast<double>(g->mTransY));
    gdi::TextOutA(dc, column, row, text.data(), static_cast<int>(text.size()));
    gdi::SelectObject(dc, previous);
    surface->ReleaseDC(dc);
    // GDI wrote to the surface, so the image's memory copies are out of date.
    image->FreeMemoryCopies();
  }

  if (wasLocked &&
      surface->Lock(nullptr, &image->mLockDescription, platform::ddraw::DDLOCK_WAIT, nullptr) !=
          platform::DD_OK) {
    // Left unlocked rather than holding an address that is no longer valid.
    image->mLockDepth = 0;
    std::memset(&image->mLockDescription, 0, sizeof image->mLockDescription);
  }
}

} // namespace Kit
