// The debugging aids: the debug keys, the overlay in the frame's corner, the
// video statistics and the questions about hardware acceleration at the end.
#include "framework/app/AppBase.h"

#include "framework/app/DebugOverlay.h"
#include "framework/app/ModVal.h"
#include "framework/app/PerfReport.h"
#include "framework/app/StringUtils.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace Kit {

namespace {

namespace win = platform::window;

// Pairs a pixel-format code with the label printed for it in the video statistics. ShowVideoStats
// walks this table by index, and its counters are arrays indexed the same way, so the table's
// order is the order of the report's lines.
struct TextureFormatName {
  int32_t code;
  const char* name;
};
// Exactly four entries: formatCount and formatBytes in ShowVideoStats are sized 4 and both loops
// there run to 4. Adding a format means changing all three places.
constexpr TextureFormatName kTextureFormats[] = {{TEXTURE_FORMAT_A8R8G8B8, "A8R8G8B8"},
                                                 {TEXTURE_FORMAT_A4R4G4B4, "A4R4G4B4"},
                                                 {TEXTURE_FORMAT_R5G6B5, "R5G6B5"},
                                                 {TEXTURE_FORMAT_PALETTE8, "Palette8"}};

} // namespace

// True only when a tester exists and recorded no failure reason. A warning alone still counts as
// recommended here, as "Supported" does in ShowVideoStats. AskAboutHardwareAcceleration asks for
// no warning as well.
bool AppBase::Is3DAccelerationRecommended() const {
  if (mDDInterface == nullptr || mDDInterface->mD3DTester == nullptr) return false;
  return mDDInterface->mD3DTester->mFailureReason.empty();
}

// Modifier state comes from the widget manager's key table, not from the message. Only F8, F10 and
// F11 return true. R, F2, F3 and every other key return false, whatever they did.
bool AppBase::DebugKeyDown(int key) {
  const bool shift = mWidgetManager->IsKeyDown(win::vk_shift);
  const bool ctrl = mWidgetManager->IsKeyDown(win::vk_control);
  const bool alt = mWidgetManager->IsKeyDown(win::vk_menu);
  switch (key) {
    case 'R':
      // Only Alt+R reparses. When the reparse reports failure, every entry in the widget manager's
      // key-down table is cleared.
      if (!alt) return false;
      // The confirmation sound is a file of another system; nothing is heard here.
      if (!ModVal::Instance().Reparse())
        for (bool& down : mWidgetManager->mKeyDown) down = false;
      return false;
    case win::vk_f2:
      // The first F2 restarts frame timing and starts the report. The second ends it, shows the
      // results in a modal box, then restarts frame timing once the box returns.
      if (!PerfReport::IsRunning()) {
        RestartFrameTiming();
        PerfReport::Begin();
      } else {
        PerfReport::End();
        MessageBox(PerfReport::Build(), "Perf Results", 0);
        RestartFrameTiming();
      }
      return false;
    case win::vk_f3:
      // Shift+F3 forces the overlay on and flips the mode between 0 (frame rate) and 1 (mouse
      // coordinates). A plain F3 toggles the overlay. Every widget is marked dirty so the next
      // frame repaints the whole screen, including the corner the overlay covered.
      if (shift) {
        mShowFPS = true;
        mShowFPSMode = (mShowFPSMode + 1) % 2;
      } else {
        mShowFPS = !mShowFPS;
      }
      mWidgetManager->MarkAllDirty();
      if (mShowFPS) {
        // Created on first use; its rate counter is reset each time the overlay comes on.
        if (mStatsOverlay == nullptr) mStatsOverlay = new DebugOverlay(this);
        mStatsOverlay->ResetFrameRate();
      }
      return false;
    case win::vk_f8:
      if (shift) {
        // Shift+F8 flips 3D. The box reports the state read back after the switch, not the one
        // requested.
        if (mDDInterface != nullptr) Set3DAcceleration(!mDDInterface->mIs3D, true);
        MessageBox(StrFormat("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", 0);
      } else {
        ShowVideoStats();
      }
      return true;
    case win::vk_f10:
      if (ctrl) {
        // Ctrl+F10 gives 1.0 only when the multiplier is exactly 0.25; any other value, 1.5 after
        // a '+' for instance, becomes 0.25. Shift+F10 leaves step mode and restarts timing; a
        // plain F10 enters step mode 1.
        mUpdateMultiplier = mUpdateMultiplier == 0.25 ? 1.0 : 0.25;
      } else if (shift) {
        mStepMode = 0;
        RestartFrameTiming();
      } else {
        mStepMode = 1;
      }
      return true;
    case win::vk_f11:
      if (shift)
        DumpImages();
      else
        TakeScreenshot();
      return true;
    default:
      return false;
  }
}

void AppBase::RefreshDebugOverlay() {
  if (!mShowFPS || mDDInterface == nullptr) return;
  if (mStatsOverlay == nullptr) mStatsOverlay = new DebugOverlay(this);
  // The rate counts every redraw while the overlay is on, whichever it shows.
  const int32_t rate = mStatsOverlay->CountFrame();
  // Mode 0 shows the frame rate. Any other mode shows the last mouse position the widget manager
  // saw.
  if (mShowFPSMode == 0)
    mStatsOverlay->SetText(StrFormat("FPS: %d", rate));
  else
    mStatsOverlay->SetText(
        StrFormat("%d,%d", mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY));
  // The demo's time-left overlay exists only during playback.
  if (!mPlayingDemo) return;

  // The time left rolls at the demo's pace: once a second of its own time.
  if (mDemoTimeOverlay == nullptr) mDemoTimeOverlay = new DebugOverlay(this);
  const uint32_t now = platform::time::tick_count();
  // With an image already made, it refreshes at most once per 1000/mUpdateMultiplier ms of real
  // time. For example, a multiplier of 2 refreshes every 500 ms and 0.5 every 2000 ms. A
  // multiplier of zero or less never refreshes once an image exists.
  if (mDemoTimeOverlay->GetImage() != nullptr &&
      (mUpdateMultiplier <= 0 || (now - mDemoTimeRefreshTick) < 1000.0 / mUpdateMultiplier))
    return;
  mDemoTimeRefreshTick = now;
  // Past the recorded end (the replay may run on) it stays at zero.
  const int64_t left = std::max<int64_t>(0, int64_t(mDemoLength) - mUpdateCount);
  // For example, with mDemoLength 6000, mUpdateCount 1000 and mFrameTime 10: 5000 updates are
  // left, 50000 ms, 50 s, shown as "00:00:50".
  const int64_t seconds = left * mFrameTime / 1000;
  mDemoTimeOverlay->SetText(StrFormat("%02d:%02d:%02d", int(seconds / 3600),
                                      int(seconds / 60 % 60), int(seconds % 60)));
}

void AppBase::DrawDebugOverlay() {
  if (!mShowFPS || mStatsOverlay == nullptr || mStatsOverlay->GetImage() == nullptr) return;
  DDImage* image = mStatsOverlay->GetImage();
  Graphics g(mDDInterface->GetScreenImage());
  // The stats image sits 10 px in from the bottom-right corner. The time image is stacked above it
  // with a 5 px gap. For example, with a height of 600 and images 20 px high, the stats image goes
  // at y=570 and the time image at y=545.
  g.DrawImage(image, mWidth - image->mWidth - 10, mHeight - image->mHeight - 10);
  if (!mPlayingDemo || mDemoTimeOverlay == nullptr) return;
  DDImage* time = mDemoTimeOverlay->GetImage();
  if (time == nullptr) return;
  g.DrawImage(time, mWidth - time->mWidth - 10, mHeight - image->mHeight - time->mHeight - 15);
}

void AppBase::ShowVideoStats() {
  const bool is3D = Is3DAccelerated();
  const D3DTester* tester = mDDInterface != nullptr ? mDDInterface->mD3DTester.get() : nullptr;
  const char* verdict = "Unsupported";
  if (tester != nullptr && tester->mFailureReason.empty())
    verdict = tester->mWarning.empty() ? "Recommended" : "Supported";
  std::string text =
      StrFormat("3D-Mode is %s (3D is %s on this system)\r\n\r\n", is3D ? "On" : "Off", verdict);

  // A negative result from the video memory query reports both figures as zero. Used memory is
  // total minus available, shown in KB with comma grouping.
  platform::ddraw::DWORD total = 0, available = 0;
  if (mDDInterface != nullptr && mDDInterface->mDD7 != nullptr) {
    platform::ddraw::DDSCAPS2 caps{};
    caps.dwCaps = platform::ddraw::DDSCAPS_VIDEOMEMORY;
    if (mDDInterface->mDD7->GetAvailableVidMem(&caps, &total, &available) < 0)
      total = available = 0;
  }
  text += StrFormat("Video Memory: %s/%s KB\r\n\r\n",
                    CommaSeparate(static_cast<int>((total - available) / 1024)).c_str(),
                    CommaSeparate(static_cast<int>(total / 1024)).c_str());

  int textureBytes = 0;
  int formatCount[4] = {}, formatBytes[4] = {};
  // The display interface's critical section is held across the walk of mMemoryImageSet. Without
  // an interface, the set is walked unlocked.
  if (mDDInterface != nullptr) mDDInterface->mCritSect.enter();
  for (MemoryImage* image : mMemoryImageSet) {
    const TextureData* data = image->mTextureData;
    if (data == nullptr) continue;
    textureBytes += data->mTexMemSize;
    for (int i = 0; i < 4; ++i) {
      // A format outside the table still adds to the texture total but to no per-format line. The
      // per-format KB can therefore sum to less than the total.
      if (data->mPixelFormat != kTextureFormats[i].code) continue;
      ++formatCount[i]; // an image's textures count as one, as in the image report
      formatBytes[i] += data->mTexMemSize;
    }
  }
  if (mDDInterface != nullptr) mDDInterface->mCritSect.leave();
  text += StrFormat("Texture Memory: %s KB\r\n", CommaSeparate(textureBytes / 1024).c_str());
  for (int i = 0; i < 4; ++i)
    text += StrFormat("%s: %d - %s KB\r\n", kTextureFormats[i].name, formatCount[i],
                      CommaSeparate(formatBytes[i] / 1024).c_str());
  MessageBox(text, "Video Stats", 0);
}

void AppBase::AskAboutHardwareAcceleration() {
  if (mDDInterface == nullptr) return;
  const std::string title = mDialogTitlePrefix + " Hardware Acceleration Confirmation";
  // After a user change, the current mode is saved without asking when a stored Is3D value already
  // exists or the tester found neither failure nor warning. Otherwise only a session with 3D on
  // asks. With 3D off, control falls through to the render-target question.
  if (mUserChanged3DSetting) {
    int32_t stored = 0;
    const D3DTester* tester = mDDInterface->mD3DTester.get();
    const bool recommended =
        tester != nullptr && tester->mFailureReason.empty() && tester->mWarning.empty();
    if (RegistryReadInteger("Is3D", &stored) || recommended) {
      RegistryWriteInteger("Is3D", mDDInterface->mIs3D ? 1 : 0);
    } else if (mDDInterface->mIs3D) {
      // A screen saver asks nothing: nobody is there to answer.
      if (mIsScreenSaver) return;
      const int answer = win::message_box(
          mHWnd,
          "Hardware Acceleration was switched on during this session.\r\nIf this resulted in "
          "slower performance, it should be switched off.\r\nWould you like to keep Hardware "
          "Acceleration switched on?",
          title.c_str(), win::mb_iconquestion | win::mb_yesno);
      // "No" only clears mIs3D; nothing is written, so the registry still holds no Is3D value.
      mDDInterface->mIs3D = answer == win::idyes;
      if (answer == win::idyes) RegistryWriteInteger("Is3D", 1);
      return;
    }
  }
  // Also reached when the user never changed the setting. Only a "No" writes 0; a "Yes" leaves
  // whatever is stored.
  if (gD3DRenderTargetFailed && !mIsScreenSaver) {
    const int answer = win::message_box(
        mHWnd,
        "Hardware Acceleration may not have been working correctly during this session.\r\nIf "
        "you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\nWould "
        "you like to keep Hardware Acceleration switched on?",
        title.c_str(), win::mb_iconquestion | win::mb_yesno);
    if (answer == win::idno) RegistryWriteInteger("Is3D", 0);
  }
}

} // namespace Kit
