/*
 * Keeps a label image, made on first use, and a frame-rate counter for one AppBase. SetText
 * redraws the label, and CountFrame turns the frames counted over each elapsed second into a rate.
 */
#include "framework/app/DebugOverlay.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"

#include <cmath>

namespace Kit {

DebugOverlay::DebugOverlay(AppBase* app) : mApp(app) {}

DebugOverlay::~DebugOverlay() {
  delete mImage;
  delete mFont;
}

void DebugOverlay::SetText(const std::string& text) {
  // Without a display interface nothing is made and the text is not stored.
  if (mApp->mDDInterface == nullptr) return;
  if (mFont == nullptr) mFont = new SysFont(mApp, "Tahoma", 8);
  if (mImage == nullptr) {
    mImage = new DDImage(mApp->mDDInterface);
    // The label is a fixed 50 pixels wide; its height is the font's height plus 4 pixels.
    mImage->Create(50, mFont->GetHeight() + 4);
  }
  // Drawn every time: a display made again keeps no surface pixels.
  mText = text;
  Graphics g(mImage);
  g.SetColor(Color(0, 0, 0));
  g.FillRect(0, 0, mImage->mWidth, mImage->mHeight);
  g.SetFont(mFont);
  g.SetColor(Color(255, 255, 255));
  g.DrawString(text, 2, mFont->GetAscent());
}

int32_t DebugOverlay::CountFrame() {
  if (!mRateStarted) ResetFrameRate();
  ++mFrames;
  const double elapsed = mRateTimer.GetDuration();
  if (elapsed >= 1000.0) {
    // Example: 90 frames over 1500 ms gives lround(60.0) = 60.
    mFrameRate = static_cast<int32_t>(std::lround(mFrames * 1000.0 / elapsed));
    mFrames = 0;
    mRateTimer.Start();
  }
  return mFrameRate;
}

void DebugOverlay::ResetFrameRate() {
  mRateStarted = true;
  mFrames = 0;
  mFrameRate = 0;
  mRateTimer.Start();
}

} // namespace Kit
