// The software cursor on the headless desktop: drawn into every presented
// frame, moved between frames straight on the screen, by the main thread or
// by another one, and never leaving a trace where it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ScopedCriticalSection.h"
#include "platform/headless/ddraw_control.h"
#include "support/DirectDraw.h"
#include "support/DisplayWindow.h"
#include "support/ScreenReference.h"

namespace {

using namespace platform;
using Kit::DDInterface;
using testsupport::DisplayWindow;

constexpr int kWidth = 160, kHeight = 120;

// A cursor picture: opaque colours with a see-through frame two pixels wide.
uint32_t CursorPixel(int x, int y, int size) {
  if (x < 2 || y < 2 || x >= size - 2 || y >= size - 2) return 0;
  return 0xFF000000u | uint32_t(0x20 + x * 3) << 16 | uint32_t(0x90 - y) << 8 | 0xC0u;
}

std::unique_ptr<Kit::MemoryImage> MakeCursor(Kit::AppBase& app, int size) {
  std::vector<uint32_t> pixels(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[size_t(y) * size + x] = CursorPixel(x, y, size);
  auto image = std::make_unique<Kit::MemoryImage>(&app);
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

// The picture drawn the widget manager's way into the screen image.
void DrawFrame(DDInterface& display) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = testsupport::Picture(x, y);
  Kit::DDImage background(&display);
  background.SetBits(pixels.data(), kWidth, kHeight, true);
  Kit::DDImage* screen = display.GetScreenImage();
  ASSERT_TRUE(screen->LockSurface());
  Kit::Graphics g(screen);
  g.DrawImage(&background, 0, 0);
  screen->UnlockSurface();
}

// The frame with a cursor of that size centred at (cx, cy), cut to its 64 x 64
// area; no cursor when size is 0.
testsupport::ClientReference FrameWithCursor(const desktop::Mode& mode, int cx, int cy, int size) {
  return [=](int x, int y) {
    const int left = cx - 32, top = cy - 32;
    const int imageX = left + (64 - size) / 2, imageY = top + (64 - size) / 2;
    const bool inArea = x >= left && y >= top && x < left + 64 && y < top + 64;
    const bool inImage = x >= imageX && y >= imageY && x < imageX + size && y < imageY + size;
    if (size > 0 && inArea && inImage) {
      const uint32_t p = CursorPixel(x - imageX, y - imageY, size);
      if (p != 0) return testsupport::InLayout(p, mode);
    }
    return testsupport::InLayout(testsupport::Picture(x, y), mode);
  };
}

struct Placement {
  const char* name;
  int x, y; // the client area's origin on the 800 x 600 desktop
};

const Placement kPlacements[] = {
    {"on the desktop", 100, 50},
    {"off the top left", -20, -10},
    {"off the bottom right", 700, 540},
};

class CursorOnScreen : public ::testing::Test {
protected:
  void Show(const desktop::Mode& mode, const Placement& at) {
    mode_ = mode;
    at_ = at;
    window_ = std::make_unique<DisplayWindow>(mode, at.x, at.y, kWidth, kHeight);
    ASSERT_EQ(0, display().Init(window_->handle, true));
    // Earlier windows' pictures stay on the desktop outside this one.
    ddraw::DirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(DD_OK, display().mPrimarySurface->QueryInterface(ddraw::IID_IDirectDrawSurface7,
                                                               reinterpret_cast<void**>(&primary)));
    desktop_ = testsupport::read_pixels(primary);
    primary->Release();
    DrawFrame(display());
  }
  void TearDown() override { Close(); }
  // The cursor image goes before the application it registered with.
  void Close() {
    cursor_.reset();
    window_.reset();
  }

  DDInterface& display() { return window_->display(); }

  // Mismatching desktop pixels with the cursor of that size at (cx, cy).
  int Mismatches(int cx, int cy, int size, std::string* where) {
    return testsupport::ScreenMismatches(at_.x, at_.y, kWidth, kHeight,
                                         FrameWithCursor(mode_, cx, cy, size), where, &desktop_);
  }

  desktop::Mode mode_;
  Placement at_{};
  std::unique_ptr<DisplayWindow> window_;
  std::unique_ptr<Kit::MemoryImage> cursor_;
  std::vector<uint32_t> desktop_;
};

TEST_F(CursorOnScreen, FollowsMovesBetweenFramesWithoutTrails) {
  struct Step {
    bool redraw;
    int x, y;
  };
  // By (10, 0), by (100, 100), small steps, into the corners and half out.
  const Step steps[] = {{false, 80, 60},   {false, 90, 60},  {true, 90, 60},    {false, 3, 4},
                        {false, 0, 0},     {true, 0, 0},     {false, 100, 100}, {false, -10, 5},
                        {false, 159, 119}, {true, 170, 130}, {false, 40, 40},   {false, 47, 33}};
  const desktop::Mode modes[] = {desktop::mode_rgb565(800, 600, 60),
                                 desktop::mode_xrgb8888(800, 600, 60)};
  for (const desktop::Mode& mode : modes) {
    for (const Placement& at : kPlacements) {
      SCOPED_TRACE(testing::Message() << mode.bits_per_pixel << " bits, " << at.name);
      Show(mode, at);
      ASSERT_TRUE(display().Redraw(nullptr));
      std::string where;
      EXPECT_EQ(0, Mismatches(0, 0, 0, &where)) << where;
      cursor_ = MakeCursor(window_->app, 32);
      EXPECT_TRUE(display().SetCursorImage(cursor_.get()));
      for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << (step.redraw ? "frame at " : "move to ") << step.x << ", " << step.y);
        if (step.redraw) {
          display().mCursorX = step.x;
          display().mCursorY = step.y;
          ASSERT_TRUE(display().Redraw(nullptr));
        } else {
          display().SetCursorPos(step.x, step.y);
        }
        where.clear();
        EXPECT_EQ(0, Mismatches(step.x, step.y, 32, &where)) << where;
      }
      // The frame itself never keeps the cursor.
      display().SetCursorImage(nullptr);
      ASSERT_TRUE(display().Redraw(nullptr));
      where.clear();
      EXPECT_EQ(0, Mismatches(0, 0, 0, &where)) << where;
      Close();
    }
  }
}

// Bigger images are cut to the cursor's 64 x 64 area wherever they are drawn,
// so that nothing outside the saved area is left behind.
TEST_F(CursorOnScreen, ImagesLargerThanTheAreaAreCutToIt) {
  for (const int size : {64, 65, 100}) {
    SCOPED_TRACE(size);
    Show(desktop::mode_xrgb8888(800, 600, 60), kPlacements[0]);
    cursor_ = MakeCursor(window_->app, size);
    display().SetCursorImage(cursor_.get());
    const int path[][2] = {{80, 60}, {85, 62}, {120, 100}, {118, 97}, {60, 60}};
    for (const auto& p : path) {
      display().mCursorX = p[0];
      display().mCursorY = p[1];
      ASSERT_TRUE(display().Redraw(nullptr));
      std::string where;
      EXPECT_EQ(0, Mismatches(p[0], p[1], size, &where)) << "frame " << p[0] << ", " << where;
      display().SetCursorPos(p[0] + 7, p[1] - 5);
      EXPECT_EQ(0, Mismatches(p[0] + 7, p[1] - 5, size, &where))
          << "move " << p[0] << ", " << where;
    }
    Close();
  }
}

// A cursor at (0, 0) covers a quarter of its area: only that part is saved,
// drawn and restored, and a window hanging off the desktop saves the part that
// is on it.
TEST_F(CursorOnScreen, SavesOnlyThePartOnTheClientAreaAndTheDesktop) {
  struct Case {
    const char* name;
    Placement at;
    int x, y;
    const char* firstSave;
    HRESULT firstResult;
    const char* secondSave; // null when the first succeeds
  };
  const Case cases[] = {
      {"corner", {"", 100, 50}, 0, 0, "(32,32,64,64), ?, (100,50,132,82)", DD_OK, nullptr},
      {"inside", {"", 100, 50}, 50, 40, "(0,0,64,64), ?, (118,58,182,122)", DD_OK, nullptr},
      {"window off the desktop",
       {"", -20, -10},
       5,
       5,
       "(27,27,64,64), ?, (-20,-10,17,27)",
       DDERR_INVALIDRECT,
       "(47,37,64,64), ?, (0,0,17,27)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(desktop::mode_rgb565(800, 600, 60), c.at);
    ASSERT_TRUE(display().Redraw(nullptr));
    cursor_ = MakeCursor(window_->app, 32);
    display().SetCursorImage(cursor_.get());
    headless::record_ddraw_calls(true);
    headless::clear_ddraw_calls();
    display().SetCursorPos(c.x, c.y);
    headless::record_ddraw_calls(false);
    std::vector<headless::DDrawCall> blts;
    for (const headless::DDrawCall& call : headless::ddraw_calls())
      if (call.method == "Blt") blts.push_back(call);
    ASSERT_GE(blts.size(), 2u);
    // Surface labels vary; the rectangles tell the story.
    const auto shape = [](std::string arguments) {
      const size_t from = arguments.find(", surface ");
      const size_t to = arguments.find(", (", from + 1);
      arguments.replace(from, to - from, ", ?");
      return arguments.substr(0, arguments.rfind(", 0x"));
    };
    EXPECT_EQ(c.firstSave, shape(blts[0].arguments));
    EXPECT_EQ(c.firstResult, blts[0].result);
    if (c.secondSave != nullptr) {
      EXPECT_EQ(c.secondSave, shape(blts[1].arguments));
      EXPECT_EQ(DD_OK, blts[1].result);
    }
    EXPECT_TRUE(display().mHasOldCursorArea);
    std::string where;
    EXPECT_EQ(0, Mismatches(c.x, c.y, 32, &where)) << where;
    display().SetCursorPos(c.x + 40, c.y + 30);
    EXPECT_EQ(0, Mismatches(c.x + 40, c.y + 30, 32, &where)) << where;
    Close();
  }
}

TEST_F(CursorOnScreen, ChangingTheImageSaysWhetherItChangedAndNullSwitchesTheCursorOff) {
  Show(desktop::mode_rgb565(800, 600, 60), kPlacements[0]);
  cursor_ = MakeCursor(window_->app, 32);
  EXPECT_TRUE(display().SetCursorImage(cursor_.get()));
  EXPECT_FALSE(display().SetCursorImage(cursor_.get()));
  EXPECT_NE(nullptr, cursor_->mNativeAlpha) << "caches made on the calling thread";
  EXPECT_NE(nullptr, cursor_->mRLAlpha);
  display().mCursorX = 30;
  display().mCursorY = 30;
  ASSERT_TRUE(display().Redraw(nullptr));
  std::string where;
  EXPECT_EQ(0, Mismatches(30, 30, 32, &where)) << where;
  EXPECT_TRUE(display().SetCursorImage(nullptr));
  ASSERT_TRUE(display().Redraw(nullptr));
  EXPECT_EQ(0, Mismatches(0, 0, 0, &where)) << where;
  display().SetCursorPos(60, 60);
  EXPECT_FALSE(display().mHasOldCursorArea);
  EXPECT_EQ(0, Mismatches(0, 0, 0, &where)) << where;
}

// While a frame is presented the cursor thread only records where the
// pointer is: it never waits for the lock the frame holds.
TEST_F(CursorOnScreen, AMoveDuringAFrameIsOnlyRecorded) {
  Show(desktop::mode_rgb565(800, 600, 60), kPlacements[0]);
  cursor_ = MakeCursor(window_->app, 32);
  display().SetCursorImage(cursor_.get());
  ASSERT_TRUE(display().Redraw(nullptr));
  display().SetCursorPos(20, 20);
  display().mRedrawInProgress = true;
  std::atomic<bool> done{false};
  {
    Kit::ScopedCriticalSection frame(&display().mCritSect);
    std::thread cursorThread([&] {
      display().SetCursorPos(70, 50);
      done = true;
    });
    for (int i = 0; i < 2000 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(done) << "waited for the frame's lock";
    cursorThread.join();
  }
  display().mRedrawInProgress = false;
  EXPECT_EQ(70, display().mCursorX.load());
  EXPECT_EQ(50, display().mCursorY.load());
  EXPECT_EQ(20, display().mCursorDrawnX.load());
  std::string where;
  EXPECT_EQ(0, Mismatches(20, 20, 32, &where)) << where;
  ASSERT_TRUE(display().Redraw(nullptr));
  EXPECT_EQ(0, Mismatches(70, 50, 32, &where)) << "the next frame draws it there: " << where;
}

TEST_F(CursorOnScreen, MovesFromAnotherThreadDuringAThousandFramesLeaveNoTrace) {
  Show(desktop::mode_xrgb8888(800, 600, 60), kPlacements[1]);
  cursor_ = MakeCursor(window_->app, 32);
  display().SetCursorImage(cursor_.get());
  std::atomic<bool> stop{false};
  std::atomic<int> moves{0};
  std::thread cursorThread([&] {
    for (int i = 0; !stop; ++i) {
      display().SetCursorPos((i * 7) % (kWidth + 40) - 20, (i * 5) % (kHeight + 30) - 15);
      ++moves;
      std::this_thread::yield();
    }
  });
  int failed = 0;
  for (int frame = 0; frame < 1000; ++frame) failed += !display().Redraw(nullptr);
  stop = true;
  cursorThread.join();
  EXPECT_EQ(0, failed);
  EXPECT_GT(moves.load(), 0);
  // A move that landed while a frame was being presented is only recorded:
  // the next frame shows it.
  std::string where;
  const int x = display().mCursorX, y = display().mCursorY;
  ASSERT_TRUE(display().Redraw(nullptr));
  EXPECT_EQ(0, Mismatches(x, y, 32, &where)) << where;
  display().SetCursorPos(80, 60);
  EXPECT_EQ(0, Mismatches(80, 60, 32, &where)) << where;
}

} // namespace
