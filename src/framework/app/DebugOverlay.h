#pragma once

#include <cstdint>
#include <string>

#include "framework/app/PerfTimer.h"

namespace Kit {

class AppBase;
class DDImage;
class SysFont;

// A small black label of the display with one line of white text, drawn
// into the corner of each presented frame while the debug overlay is on.
class DebugOverlay {
public:
  explicit DebugOverlay(AppBase* app);
  ~DebugOverlay();
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  // The image and its font are made on the first call.
  void SetText(const std::string& text);
  DDImage* GetImage() const { return mImage; }
  const std::string& GetText() const { return mText; }

  // Counts one frame; the rate is taken again once a second has passed.
  int32_t CountFrame();
  // The rate becomes 0 and counting starts again.
  void ResetFrameRate();

private:
  AppBase* mApp;
  SysFont* mFont = nullptr;
  DDImage* mImage = nullptr;
  std::string mText;
  PerfTimer mRateTimer;
  bool mRateStarted = false;
  int32_t mFrames = 0;
  int32_t mFrameRate = 0;
};

} // namespace Kit
