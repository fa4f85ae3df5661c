// The display's life on the stand-in: every result of its initialisation,
// reached by failing one platform call, with the text it leaves; the pixel
// format and refresh rate it reads; presenting frames; cleanup and the
// video-only switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Rect.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "support/DisplayWindow.h"

namespace {

using namespace platform;
using Kit::DDInterface;
using testsupport::DisplayWindow;

// Arms the fault list so that the nth call of the named operation returns code; by default the
// first call fails.
void Fail(const char* operation, HRESULT code, int nth = 1) {
  faults::inject(operation, nth, uint32_t(code));
}

TEST(DDInterfaceInit, EveryResultIsReachedNamedAndExplained) {
  // Each case breaks one platform call, then checks Init's code, its name and the error text left
  // behind.
  struct Case {
    const char* name;
    desktop::Mode mode;
    bool windowed;
    // Runs before the display is rebuilt and initialised, so the fault is already in place when
    // Init meets it.
    std::function<void()> breakIt;
    int32_t code;
    const char* codeName;
    const char* error;
  };
  const desktop::Mode rgb565 = desktop::mode_rgb565(800, 600, 60);
  const Case cases[] = {
      {"windowed", rgb565, true, [] {}, 0, "RESULT_OK", ""},
      {"full screen", rgb565, false, [] {}, 0, "RESULT_OK", ""},
      {"windowed clipper", rgb565, true, [] { Fail("ddraw.CreateClipper", DDERR_OUTOFMEMORY); }, 1,
       "RESULT_FAIL", "CreateClipper Windowed: E_OUTOFMEMORY"},
      {"full-screen clipper", rgb565, false, [] { Fail("ddraw.CreateClipper", DDERR_OUTOFMEMORY); },
       1, "RESULT_FAIL", "CreateClipper FullScreen: E_OUTOFMEMORY"},
      {"version 7 device", rgb565, true,
       [] { Fail("ddraw.DirectDrawCreateEx", DDERR_NODIRECTDRAWHW); }, 2, "RESULT_DD_CREATE_FAIL",
       "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
      {"first-version view", rgb565, true,
       [] { Fail("ddraw.QueryInterface:IID_IDirectDraw", DDERR_INVALIDOBJECT); }, 2,
       "RESULT_DD_CREATE_FAIL", "QueryrInterface IID_IDirectDraw: DDERR_INVALIDOBJECT"},
      {"first-version device", rgb565, true,
       [] {
         // With the version 7 entry gone, Init falls back to the first-version entry, whose
         // failure is then injected.
         headless::remove_export("ddraw.dll", "DirectDrawCreateEx");
         Fail("ddraw.DirectDrawCreate", DDERR_NODIRECTDRAWHW);
       },
       2, "RESULT_DD_CREATE_FAIL", "DirectDrawCreate: DDERR_NODIRECTDRAWHW"},
      {"no library", rgb565, true, [] { headless::remove_module("ddraw.dll"); }, 2,
       "RESULT_DD_CREATE_FAIL", "DirectDrawCreate: DDERR_NODIRECTDRAWSUPPORT"},
      {"windowed primary", rgb565, true,
       [] { Fail("ddraw.CreateSurface:PRIMARYSURFACE", DDERR_OUTOFMEMORY); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface Windowed Primary: E_OUTOFMEMORY"},
      {"windowed draw surface", rgb565, true,
       [] { Fail("ddraw.CreateSurface:OFFSCREENPLAIN", DDERR_OUTOFMEMORY); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface Windowed DrawSurface: E_OUTOFMEMORY"},
      {"full-screen primary", rgb565, false,
       [] { Fail("ddraw.CreateSurface:PRIMARYSURFACE", DDERR_OUTOFVIDEOMEMORY); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface FullScreen Primary: DDERR_OUTOFVIDEOMEMORY"},
      {"back buffer", rgb565, false, [] { Fail("ddraw.GetAttachedSurface", DDERR_NOTFOUND); }, 3,
       "RESULT_SURFACE_FAIL", "GetAttachedSurface: DDERR_NOTFOUND"},
      {"full-screen draw surface", rgb565, false,
       [] { Fail("ddraw.CreateSurface:OFFSCREENPLAIN", DDERR_OUTOFMEMORY); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface FullScreen DrawSurface: E_OUTOFMEMORY"},
      {"old cursor area", rgb565, true,
       [] { Fail("ddraw.CreateSurface:OFFSCREENPLAIN", DDERR_OUTOFMEMORY, 2); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface OldCursorArea: E_OUTOFMEMORY"},
      {"new cursor area", rgb565, false,
       [] { Fail("ddraw.CreateSurface:OFFSCREENPLAIN", DDERR_OUTOFMEMORY, 3); }, 3,
       "RESULT_SURFACE_FAIL", "CreateSurface NewCursorArea: E_OUTOFMEMORY"},
      {"exclusive mode", rgb565, false,
       [] { Fail("ddraw.SetCooperativeLevel:EXCLUSIVE", DDERR_EXCLUSIVEMODEALREADYSET); }, 4,
       "RESULT_EXCLUSIVE_FAIL", "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
      {"display mode", rgb565, false, [] { Fail("ddraw.SetDisplayMode", DDERR_INVALIDMODE); }, 5,
       "RESULT_DISPCHANGE_FAIL", "SetDisplayMode FullScreen: DDERR_INVALIDMODE"},
      // The depth is the application's message; the last error stays.
      {"24-bit desktop", desktop::Mode{800, 600, 24, 0xFF0000, 0xFF00, 0xFF, 60}, true, [] {}, 6,
       "RESULT_INVALID_COLORDEPTH", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window and desktop for each case, so no fault or mode leaks into the next one.
    DisplayWindow window(c.mode, 0, 0, 320, 240);
    c.breakIt();
    window.RemakeDisplay();
    DDInterface& display = window.display();
    // For success and the depth case the expected text is put in first, so the check proves that
    // Init leaves it alone ("before" survives); for the failing cases it starts empty, so the text
    // must come from Init.
    display.mErrorString = c.code == 0 || c.code == 6 ? c.error : "";
    const int32_t code = display.Init(window.handle, c.windowed);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.codeName, DDInterface::ResultName(code));
    EXPECT_EQ(c.error, display.mErrorString);
    // Only a successful Init marks the display initialised and gives it a screen image.
    EXPECT_EQ(code == 0, display.mInitialized);
    EXPECT_EQ(code == 0, display.GetScreenImage() != nullptr);

    // Mended, the same display starts afresh.
    faults::clear();
    // Exports are restored before the display is rebuilt, so the rebuilt display can find them.
    headless::restore_exports();
    // The 24-bit desktop is set back to RGB565, since Init refuses that depth.
    if (c.code == 6) headless::set_desktop_mode(desktop::mode_rgb565(800, 600, 60));
    window.RemakeDisplay();
    // The same window, once mended, initialises and presents again.
    EXPECT_EQ(0, window.display().Init(window.handle, c.windowed));
    EXPECT_TRUE(window.display().Redraw(nullptr));
  }
}

// A second Init on a live display must release the first one's objects and not add to them.
TEST(DDInterfaceInit, TwoInitialisationsLeaveOneSetOfSurfaces) {
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    DisplayWindow window(desktop::mode_xrgb8888(800, 600, 60), 0, 0, 320, 240);
    // Full screen also asks for 32 bits, the same depth as the desktop.
    window.app.mFullScreenBits = 32;
    DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, windowed));
    const headless::DDrawLiveObjects first = headless::ddraw_live_objects();
    // The screen image and the two cursor-area images.
    EXPECT_EQ(3u, display.mDDImageSet.size());
    ASSERT_EQ(0, display.Init(window.handle, windowed));
    const headless::DDrawLiveObjects second = headless::ddraw_live_objects();
    // After the second Init there is exactly one device, and the surface and clipper counts match
    // the first Init's.
    EXPECT_EQ(1, second.devices);
    EXPECT_EQ(first.surfaces, second.surfaces);
    EXPECT_EQ(first.clippers, second.clippers);
    EXPECT_EQ(1, second.clippers) << "the primary keeps the clipper";
    EXPECT_EQ(3u, display.mDDImageSet.size());
    // The second Init never calls an object it has already released.
    EXPECT_EQ(0, headless::ddraw_calls_on_released_objects());
    display.Cleanup();
    // Cleanup releases every object, and afterwards there is no screen image and Redraw fails.
    EXPECT_EQ(0, headless::ddraw_live_objects().total());
    EXPECT_EQ(nullptr, display.GetScreenImage());
    EXPECT_FALSE(display.Redraw(nullptr)) << "after a cleanup";
  }
}

// The shifts, widths and masks must match the desktop's layout.
TEST(DDInterfaceInit, ThePixelFormatAndSaturationTablesComeFromThePrimary) {
  struct Case {
    const char* name;
    desktop::Mode mode;
    int32_t bits;
    int32_t shifts[3], widths[3];
    // Each table size is 2 * max + 1 for the channel's largest value: 5 bits give max 31 and size
    // 63, 6 bits give 127, 8 bits give 511.
    size_t tables[3];
  };
  const Case cases[] = {
      {"RGB565", desktop::mode_rgb565(800, 600, 60), 16, {11, 5, 0}, {5, 6, 5}, {63, 127, 63}},
      {"RGB555", testsupport::Rgb555Mode(800, 600, 60), 16, {10, 5, 0}, {5, 5, 5}, {63, 63, 63}},
      {"XRGB8888",
       desktop::mode_xrgb8888(800, 600, 60),
       32,
       {16, 8, 0},
       {8, 8, 8},
       {511, 511, 511}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayWindow window(c.mode, 0, 0, 64, 48);
    DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, true));
    EXPECT_EQ(c.bits, display.mBitsPerPixel);
    EXPECT_EQ(c.mode.red_mask, display.mRedMask);
    EXPECT_EQ(c.mode.green_mask, display.mGreenMask);
    EXPECT_EQ(c.mode.blue_mask, display.mBlueMask);
    EXPECT_EQ((std::vector<int32_t>{c.shifts[0], c.shifts[1], c.shifts[2]}),
              (std::vector<int32_t>{display.mRedShift, display.mGreenShift, display.mBlueShift}));
    EXPECT_EQ((std::vector<int32_t>{c.widths[0], c.widths[1], c.widths[2]}),
              (std::vector<int32_t>{display.mRedBits, display.mGreenBits, display.mBlueBits}));
    const std::vector<int32_t>* tables[] = {&display.mRedAddTable, &display.mGreenAddTable,
                                            &display.mBlueAddTable};
    for (int n = 0; n < 3; ++n) {
      const std::vector<int32_t>& table = *tables[n];
      ASSERT_EQ(c.tables[n], table.size());
      // max is the channel's largest value, e.g. 31 for 5 bits.
      const int32_t max = int32_t(table.size() / 2);
      // Entries up to max hold their own index, and from max on they stay at max; so for red in
      // RGB565, table[30] is 30 and table[62] is 31, and a sum of two channel values is clamped.
      EXPECT_EQ(max - 1, table[size_t(max - 1)]);
      EXPECT_EQ(max, table[size_t(max)]);
      EXPECT_EQ(max, table.back());
    }
  }
}

TEST(DDInterfaceInit, TheRefreshRateIsHeldTo60To100Hz) {
  struct Case {
    int desktopHz;
    bool callFails;
    int32_t rate, period;
    bool vsyncBroken;
  };
  // Rates under 60 or unknown become 60, and rates over 100 become 100, each marking vsync as
  // broken; rates 60 to 100 are kept. The period is 1000 / rate rounded down: 75 Hz gives 13.
  const Case cases[] = {
      {0, false, 60, 16, true},   {59, false, 60, 16, true},    {60, false, 60, 16, false},
      {75, false, 75, 13, false}, {100, false, 100, 10, false}, {120, false, 100, 10, true},
      {75, true, 60, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktopHz << " Hz" << (c.callFails ? ", unknown" : ""));
    DisplayWindow window(desktop::mode_xrgb8888(800, 600, c.desktopHz), 0, 0, 64, 48);
    // The monitor-frequency call is made to fail, so the rate comes back as unknown.
    if (c.callFails) Fail("ddraw.GetMonitorFrequency", DDERR_UNSUPPORTED);
    DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, true));
    EXPECT_EQ(c.rate, display.mRefreshRate);
    // The period is atomic, so it is read with load().
    EXPECT_EQ(c.period, display.mMillisecondsPerFrame.load());
    EXPECT_EQ(c.vsyncBroken, window.app.mVSyncBroken);
  }
}

TEST(DDInterfaceInit, WithoutTheVersion7EntryTheFirstVersionDeviceServes) {
  DisplayWindow window(desktop::mode_rgb565(800, 600, 60), 0, 0, 64, 48);
  headless::remove_export("ddraw.dll", "DirectDrawCreateEx");
  window.RemakeDisplay();
  DDInterface& display = window.display();
  ASSERT_EQ(0, display.Init(window.handle, true));
  // Only the first-version interface is set; drawing and presenting still work through it.
  EXPECT_EQ(nullptr, display.mDD7);
  ASSERT_NE(nullptr, display.mDD);
  Kit::DDImage* screen = display.GetScreenImage();
  ASSERT_NE(nullptr, screen);
  screen->FillRect(Kit::Rect(0, 0, 64, 48), Kit::Color(255, 0, 0, 255), Kit::DrawMode::Normal);
  ASSERT_TRUE(display.Redraw(nullptr));
  const ddraw::ScreenCapture shown =
      headless::read_screen(headless::ScreenPart::client_area, window.handle);
  ASSERT_EQ(64, shown.width);
  // Pure red in RGB565 is 0xF800: five red bits at shift 11. The capture returns raw desktop
  // pixels.
  EXPECT_EQ(0xF800u, shown.at(0, 0));
  EXPECT_EQ(0xF800u, shown.at(63, 47));
}

// The recorded calls with the given method name, in the order they were made.
std::vector<headless::DDrawCall> CallsOf(const std::string& method) {
  std::vector<headless::DDrawCall> out;
  for (const headless::DDrawCall& call : headless::ddraw_calls())
    if (call.method == method) out.push_back(call);
  return out;
}

TEST(DDInterfaceRedraw, PresentsTheRectAtTheWindowsClientOrigin) {
  DisplayWindow window(desktop::mode_xrgb8888(800, 600, 60), 40, 30, 320, 240);
  DDInterface& display = window.display();
  // Redraw fails while the display has no surfaces.
  EXPECT_FALSE(display.Redraw(nullptr)) << "before the first initialisation";
  ASSERT_EQ(0, display.Init(window.handle, true));
  struct Case {
    const char* name;
    const Kit::Rect* rect;
    const char* dest;
    const char* source;
  };
  const Kit::Rect part(10, 20, 100, 50);
  // Destinations are the rect moved by the client origin (40, 30): the part (10, 20, 100, 50),
  // taken as x, y, width, height, becomes source (10, 20, 110, 70) and destination (50, 50, 150,
  // 100).
  const Case cases[] = {
      {"whole", nullptr, "(40,30,360,270)", "(0,0,320,240), 0x1000000"},
      {"part", &part, "(50,50,150,100)", "(10,20,110,70), 0x1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::record_ddraw_calls(true);
    headless::clear_ddraw_calls();
    EXPECT_TRUE(display.Redraw(c.rect));
    headless::record_ddraw_calls(false);
    const std::vector<headless::DDrawCall> blts = CallsOf("Blt");
    // Without a cursor image there is only the present blit.
    ASSERT_EQ(1u, blts.size()) << "no cursor image, so no cursor blits";
    const std::string& arguments = blts[0].arguments;
    // The destination opens the argument text, and the source with its flags closes it.
    EXPECT_EQ(0u, arguments.find(c.dest)) << arguments;
    const std::string source = std::string(", ") + c.source;
    EXPECT_EQ(arguments.size() - source.size(), arguments.rfind(source)) << arguments;
  }
}

TEST(DDInterfaceRedraw, ALostSurfaceFailsUntilTheDisplayIsMadeAgain) {
  struct Case {
    const char* name;
    bool windowed, popup;
    const char* operation;
    const char* error;
  };
  // Windowed loses the surface at the primary Blt and full screen at the Flip; under a system
  // pop-up full screen uses Blt instead, and the error text names which call failed.
  const Case cases[] = {
      {"windowed", true, false, "ddraw.Blt:PRIMARYSURFACE", "Redraw Windowed: DDERR_SURFACELOST"},
      {"full screen", false, false, "ddraw.Flip", "Redraw FullScreen Flip: DDERR_SURFACELOST"},
      {"full screen under a system pop-up", false, true, "ddraw.Blt:PRIMARYSURFACE",
       "Redraw FullScreen Blt: DDERR_SURFACELOST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayWindow window(desktop::mode_rgb565(800, 600, 60), 0, 0, 320, 240);
    window.app.mInSystemPopup = c.popup;
    DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, c.windowed));
    ASSERT_TRUE(display.Redraw(nullptr));
    Fail(c.operation, DDERR_SURFACELOST);
    EXPECT_FALSE(display.Redraw(nullptr));
    EXPECT_EQ(c.error, display.mErrorString);
    // The in-progress flag is cleared even when the present fails.
    EXPECT_FALSE(display.mRedrawInProgress);
    faults::clear();
    // After a surface is lost, Redraw keeps failing with the faults gone, until Init makes the
    // display again.
    EXPECT_FALSE(display.Redraw(nullptr)) << "lost until made again";
    ASSERT_EQ(0, display.Init(window.handle, c.windowed));
    EXPECT_TRUE(display.Redraw(nullptr));
  }
}

TEST(DDInterfaceRedraw, AFullScreenFrameIsFlippedToTheFront) {
  DisplayWindow window(desktop::mode_xrgb8888(800, 600, 60), 0, 0, 320, 240);
  // The desktop is 32-bit, but full screen asks for 16 bits, so Init changes the display mode.
  window.app.mFullScreenBits = 16;
  DDInterface& display = window.display();
  ASSERT_EQ(0, display.Init(window.handle, false));
  EXPECT_EQ(16, display.mBitsPerPixel) << "the mode asked for";
  display.GetScreenImage()->FillRect(Kit::Rect(0, 0, 320, 240), Kit::Color(0, 0, 255, 255),
                                     Kit::DrawMode::Normal);
  ASSERT_TRUE(display.Redraw(nullptr));
  const ddraw::ScreenCapture front = headless::read_screen(headless::ScreenPart::front_buffer);
  ASSERT_EQ(320, front.width);
  // Blue in RGB565 is 0x001F, read from the front buffer after the flip.
  EXPECT_EQ(0x001Fu, front.at(0, 0));
  EXPECT_EQ(0x001Fu, front.at(319, 239));
}

TEST(DDInterfaceVideoOnly, TheScreenImageMovesToTheVideoMemorySurfaceWhenThereIsOne) {
  for (const bool videoMemory : {true, false}) {
    SCOPED_TRACE(videoMemory ? "video memory" : "video memory short");
    DisplayWindow window(desktop::mode_xrgb8888(800, 600, 60), 0, 0, 320, 240);
    // A zero budget leaves no video memory, so there is no secondary surface and the video-only
    // switch has no effect.
    if (!videoMemory) headless::set_video_memory_budget(0);
    DDInterface& display = window.display();
    ASSERT_EQ(0, display.Init(window.handle, true));
    EXPECT_EQ(videoMemory, display.mSecondarySurface != nullptr);
    display.SetVideoOnlyDraw(true);
    EXPECT_EQ(videoMemory, display.mVideoOnlyDraw);
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(nullptr, screen);
    // With video memory the screen image moves to the secondary surface; otherwise it stays on the
    // draw surface.
    EXPECT_EQ(videoMemory ? display.mSecondarySurface : display.mDrawSurface, screen->mSurface);
    EXPECT_EQ(videoMemory, screen->mHardwareOnly);
    EXPECT_EQ(videoMemory, screen->mInVideoMemory);
    EXPECT_TRUE(screen->mForced && !screen->mHasTrans && !screen->mHasAlpha);
    // The set stays at three images, so the new screen image replaces the old one rather than
    // adding to it.
    EXPECT_EQ(3u, display.mDDImageSet.size()) << "the old screen image is gone";
    EXPECT_TRUE(display.Redraw(nullptr));
    // Switching back puts the screen image on the draw surface again.
    display.SetVideoOnlyDraw(false);
    EXPECT_EQ(display.mDrawSurface, display.GetScreenImage()->mSurface);
    // The budget is global, so it is set back to 256 MiB for the next round.
    headless::set_video_memory_budget(256ull << 20);
  }
}

} // namespace
