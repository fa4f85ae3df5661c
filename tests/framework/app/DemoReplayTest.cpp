// A recorded session replayed: the same updates, drawn frames and answers from
// outside, despite other live input, another clock and a changed machine.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/app/DebugOverlay.h"
#include "framework/app/HTTPTransfer.h"
#include "framework/app/MTRand.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/headless/clipboard_control.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace win = platform::window;
namespace hl = platform::headless;

// Draws a square whose colour and place follow the application's state, and
// marks where the widget manager's own input left the pointer and how many
// characters and presses it gave (drawn at the next frame, not an update).
class StateWidget : public Kit::Widget {
public:
  void Draw(Kit::Graphics* g) override {
    g->SetColor(Kit::Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Kit::Color(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    g->FillRect(int(x % 200), int(y % 150), 20, 20);
    g->SetColor(Kit::Color(255, 255, 255));
    g->FillRect(pointerX, pointerY, 3, 3);
    g->FillRect(0, mHeight - 4, 4 * (typed + pressed), 4);
  }
  bool AcceptsFocus() override { return true; }
  void MouseMoved(int32_t mx, int32_t my) override {
    pointerX = mx;
    pointerY = my;
    MarkDirty();
  }
  void MousePressed(int32_t mx, int32_t my, int32_t button, int32_t clickCount) override {
    Kit::Widget::MousePressed(mx, my, button, clickCount);
    ++pressed;
    MarkDirty();
  }
  void KeyChar(char) override {
    ++typed;
    MarkDirty();
  }
  uint32_t colour = 0;
  int32_t x = 0, y = 0;
  int32_t pointerX = 0, pointerY = 0;
  int typed = 0, pressed = 0;
};

// Takes its input as the layer above will: from the queue live while not
// playing, from the replay hook while playing. Every update folds its input,
// the C library's numbers, the framework generator's seed and a clock seed
// taken once into its state.
class ReplayApp : public Kit::AppBase {
public:
  ReplayApp(const std::string& regKey) {
    mProdName = "DemoReplay" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    mRegKey = regKey;
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
  }
  bool ChangeDirHook(const std::string&) override { return true; }
  void InitHook() override {
    widget.Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(&widget);
    mWidgetManager->SetFocus(&widget);
    if (withCursorImage) {
      // An arrow of the program's own that custom cursors would draw.
      cursorImage = std::make_unique<Kit::MemoryImage>();
      cursorImage->Create(12, 12);
      uint32_t* bits = cursorImage->GetBits();
      for (int i = 0; i < 12 * 12; ++i) bits[i] = (i % 12) <= (i / 12) ? 0xFFFF00FFu : 0u;
      cursorImage->BitsChanged();
      SetCursorImage(0, cursorImage.get());
    }
  }
  ~ReplayApp() override {
    mWidgetManager->RemoveWidget(&widget);
    if (cursorImage) SetCursorImage(0, nullptr);
    cursorImage.reset();
  }
  bool Redraw() override {
    const bool presented = AppBase::Redraw();
    if (afterRedraw) afterRedraw(*this);
    return presented;
  }

  bool ProcessDeferredMessages(bool singleMessage) override {
    if (!mPlayingDemo && !mDeferredMessages.empty()) {
      const win::Message& m = mDeferredMessages.front();
      if (IsInput(m.message)) queue.push_back({m.message, m.wparam, m.lparam});
    }
    return AppBase::ProcessDeferredMessages(singleMessage);
  }
  void DemoMessageReplayed(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    if (IsInput(message)) queue.push_back({message, wparam, lparam});
  }
  static bool IsInput(uint32_t m) {
    return (m >= win::wm_keydown && m <= win::wm_syschar) ||
           (m >= win::wm_mousemove && m <= win::wm_mousewheel);
  }

  void UpdateFrame() override {
    AppBase::UpdateFrame();
    uint64_t h = state;
    auto fold = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const Input& in : queue) {
      fold(in.message);
      fold(in.wparam);
      fold(uint64_t(in.lparam));
      inputs.push_back(in);
      if (in.message == win::wm_mousemove) {
        widget.x = int16_t(in.lparam & 0xFFFF);
        widget.y = int16_t(uint32_t(in.lparam) >> 16);
      }
    }
    queue.clear();
    fold(uint32_t(platform::crt::rand()));
    fold(Kit::TheMTRand().mMT[mUpdateCount % Kit::MTRand::kStateSize]);
    if (mUpdateCount == 5) {
      long clockSeed = long(platform::time::tick_count());
      SyncDemoLong(clockSeed);
      fold(uint64_t(clockSeed));
    }
    if (onUpdate) onUpdate(*this, mUpdateCount);
    state = h;
    widget.colour = uint32_t(h);
    widget.MarkDirty();
    trace[mUpdateCount] = h;
    if (mUpdateCount % 25 == 0) {
      // The frame as drawn after this update.
      mWidgetManager->MarkAllDirty();
      mWidgetManager->DrawScreen();
      const Kit::MemoryImage* screen = mWidgetManager->mImage;
      const uint32_t* bits = const_cast<Kit::MemoryImage*>(screen)->GetBits();
      frames[mUpdateCount].assign(bits, bits + screen->mWidth * screen->mHeight);
    }
    if (mDemoMute) mutedUpdates++;
    clockAt[mUpdateCount] = hl::virtual_clock_ns();
  }

  struct Input {
    uint32_t message;
    win::WParam wparam;
    win::LParam lparam;
    bool operator==(const Input& o) const {
      return message == o.message && wparam == o.wparam && lparam == o.lparam;
    }
  };
  StateWidget widget;
  std::vector<Input> queue, inputs;
  uint64_t state = 14695981039346656037ull;
  std::map<int, uint64_t> trace;
  std::map<int, std::vector<uint32_t>> frames;
  std::function<void(ReplayApp&, int)> onUpdate;
  // After each redraw: input given here arrives while the loop waits for its
  // next update, after the frame.
  std::function<void(ReplayApp&)> afterRedraw;
  bool withCursorImage = false;
  std::unique_ptr<Kit::MemoryImage> cursorImage;
  int mutedUpdates = 0;
  std::map<int, uint64_t> clockAt;
};

class DemoReplay : public ::testing::Test {
protected:
  DemoReplay() {
    hl::reset_windows();
    platform::faults::clear();
    hl::use_registry_file(dir.file("registry"));
    hl::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
  }
  ~DemoReplay() override {
    hl::reset_windows();
    hl::reset_desktop_mode();
    hl::use_registry_file("");
  }
  // Where a client position lies on the desktop.
  static win::Point OnDesktop(const ReplayApp& app, int x, int y) {
    win::Point p{x, y};
    win::client_to_screen(app.mHWnd, &p);
    return p;
  }
  // The scripted session: keys (with Alt and a held repeat), characters,
  // moves small and large, clicks, the wheel, the clipboard, a file, a
  // transfer and a close.
  void Record(const std::string& demo, ReplayApp& app, testsupport::LoopbackHttpServer& server) {
    app.HandleCommandLineParam("-record", "");
    app.HandleCommandLineParam("-demofile", demo);
    hl::set_system_clipboard("clipped at recording");
    dir.write("level.txt", "recorded level");
    Kit::HTTPTransfer transfer;
    app.onUpdate = [&](ReplayApp& a, int update) {
      switch (update) {
        case 3: hl::move_pointer(OnDesktop(a, 10, 10).x, OnDesktop(a, 10, 10).y); break;
        case 8: hl::press_key('A', "a"); break;
        case 9: hl::press_key('A', "a"); break; // held: a repeat
        case 10: hl::release_key('A'); break;
        case 12: hl::move_pointer(OnDesktop(a, 41, 40).x, OnDesktop(a, 41, 40).y); break;
        case 14: hl::move_pointer(OnDesktop(a, 72, 8).x, OnDesktop(a, 72, 8).y); break;
        case 16: hl::press_button(win::MouseButton::left); break;
        case 17: hl::release_button(win::MouseButton::left); break;
        case 20: hl::press_key(win::vk_menu); break;
        case 21: hl::press_key('X', "x"); break; // a character under Alt
        case 22: hl::release_key('X'); break;
        case 23: hl::release_key(win::vk_menu); break;
        case 26: hl::turn_wheel(-2 * win::wheel_delta); break;
        case 30: a.state ^= std::hash<std::string>()(a.GetClipboard()); break;
        case 40: {
          Kit::Buffer file;
          a.state ^= a.ReadBufferFromFile(dir.file("level.txt"), file) ? file.GetDataLen() : 99;
          break;
        }
        case 45: transfer.Start(server.url("/news"), "GET /news HTTP/1.1\r\n\r\n"); break;
        case 140: hl::close_by_user(a.mHWnd); break;
        default: break;
      }
      if (update >= 45) a.state = a.state * 31 + uint64_t(transfer.GetResult());
      if (update >= 45 && transfer.GetResult() == Kit::TransferDone)
        a.state ^= std::hash<std::string>()(transfer.GetContent());
      // The worker thread runs in real time; give it some while the clock stands.
      if (update >= 45 && update < 120 && transfer.GetResult() == Kit::TransferInProgress)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    app.Init();
    app.Start();
  }
  void Play(const std::string& demo, ReplayApp& app, bool fastForward) {
    // Another machine: other settings, clipboard, file and no server.
    app.RegistryWriteInteger("MusicVolume", 3);
    app.HandleCommandLineParam("-play", "");
    app.HandleCommandLineParam("-demofile", demo);
    hl::set_system_clipboard("something else");
    dir.write("level.txt", "a level edited since");
    Kit::HTTPTransfer transfer;
    app.onUpdate = [&](ReplayApp& a, int update) {
      switch (update) {
        case 2:
          if (fastForward) hl::type_text("0");
          break;
        case 4: hl::press_key('Q', "q"); break; // live input: dropped
        case 11: hl::move_pointer(OnDesktop(a, 200, 100).x, OnDesktop(a, 200, 100).y); break;
        case 15: hl::press_button(win::MouseButton::right); break;
        case 19: hl::release_button(win::MouseButton::right); break;
        case 30: a.state ^= std::hash<std::string>()(a.GetClipboard()); break;
        case 40: {
          Kit::Buffer file;
          a.state ^= a.ReadBufferFromFile(dir.file("level.txt"), file) ? file.GetDataLen() : 99;
          break;
        }
        case 45: transfer.Start("http://127.0.0.1:1/news", "GET /news HTTP/1.1\r\n\r\n"); break;
        default: break;
      }
      if (update >= 45) a.state = a.state * 31 + uint64_t(transfer.GetResult());
      if (update >= 45 && transfer.GetResult() == Kit::TransferDone)
        a.state ^= std::hash<std::string>()(transfer.GetContent());
    };
    app.Init();
    app.Start();
  }

  testsupport::TempDir dir;
};

TEST_F(DemoReplay, AReplayReproducesTheRecordedFrames) {
  const std::string demo = dir.file("session.dmo");
  std::map<int, uint64_t> recorded;
  std::map<int, std::vector<uint32_t>> recordedFrames;
  std::vector<ReplayApp::Input> recordedInputs;
  {
    testsupport::LoopbackHttpServer server;
    server.script({testsupport::LoopbackHttpServer::Reply::with_length("headline")});
    hl::set_virtual_clock_ns(5'000'000'000ull);
    ReplayApp app("DemoReplayTest");
    Record(demo, app, server);
    recorded = app.trace;
    recordedFrames = app.frames;
    recordedInputs = app.inputs;
    EXPECT_EQ(140, app.mUpdateCount);
  }
  ASSERT_TRUE(dir.exists("session.dmo"));
  ASSERT_GT(recordedInputs.size(), 10u);

  hl::reset_windows();
  hl::set_virtual_clock_ns(77'000'000'000ull);
  ReplayApp app("DemoReplayTest");
  Play(demo, app, false);
  EXPECT_TRUE(app.mShutdown);
  EXPECT_EQ(recorded, app.trace);
  EXPECT_EQ(recordedFrames.size(), app.frames.size());
  EXPECT_TRUE(recordedFrames == app.frames);
  // The hook saw each input as the live queue had it: SYS forms and a
  // character under Alt, the repeat bit, positions, buttons and the wheel.
  ASSERT_EQ(1, std::count_if(recordedInputs.begin(), recordedInputs.end(),
                             [](const ReplayApp::Input& in) { return in.message == win::wm_syschar; }));
  ASSERT_EQ(recordedInputs.size(), app.inputs.size());
  for (std::size_t i = 0; i < recordedInputs.size(); ++i)
    EXPECT_TRUE(recordedInputs[i] == app.inputs[i])
        << i << ": " << std::hex << recordedInputs[i].message << " " << recordedInputs[i].wparam
        << " " << recordedInputs[i].lparam << " / " << app.inputs[i].message << " "
        << app.inputs[i].wparam << " " << app.inputs[i].lparam;
  EXPECT_EQ(0, app.mutedUpdates);
}

TEST_F(DemoReplay, FastForwardEndsOnTheSameFrameMuted) {
  const std::string demo = dir.file("session.dmo");
  std::map<int, uint64_t> recorded;
  {
    testsupport::LoopbackHttpServer server;
    server.script({testsupport::LoopbackHttpServer::Reply::with_length("headline")});
    hl::set_virtual_clock_ns(5'000'000'000ull);
    ReplayApp app("DemoReplayTest");
    Record(demo, app, server);
    recorded = app.trace;
  }
  hl::reset_windows();
  hl::set_virtual_clock_ns(9'000'000'000ull);
  ReplayApp app("DemoReplayTest");
  Play(demo, app, true);
  EXPECT_EQ(recorded, app.trace);
  EXPECT_GT(app.mutedUpdates, 100);
  EXPECT_FALSE(app.mDemoMute);
  // Without waiting for the clock: the updates after the key ran at once.
  ASSERT_TRUE(app.clockAt.count(10) && app.clockAt.count(139));
  EXPECT_LT(app.clockAt[139] - app.clockAt[10], 50'000'000ull);
}

// The overlay counts the demo's time down from its recorded end, rolling once
// a second of the demo's own pace, and sits above the rate in the corner.
TEST_F(DemoReplay, TheOverlayShowsTheTimeLeftOfTheDemo) {
  const std::string demo = dir.file("quiet.dmo");
  const int closeAt = 350;
  int length = 0;
  {
    hl::set_virtual_clock_ns(5'000'000'000ull);
    ReplayApp app("DemoReplayTest");
    app.HandleCommandLineParam("-record", "");
    app.HandleCommandLineParam("-demofile", demo);
    app.onUpdate = [&](ReplayApp& a, int update) {
      if (update == closeAt) hl::close_by_user(a.mHWnd);
    };
    app.Init();
    app.Start();
    length = app.mUpdateCount;
  }
  ASSERT_GE(length, closeAt);
  auto clock = [](int updatesLeft) {
    const int s = updatesLeft * 10 / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return std::string(text);
  };

  struct Case {
    double speed;
    int minGap; // updates between two refreshes: a second of demo time at any speed
  };
  for (const Case c : {Case{1.0, 100}, Case{2.0, 100}}) {
    SCOPED_TRACE(c.speed);
    hl::reset_windows();
    hl::set_virtual_clock_ns(9'000'000'000ull);
    ReplayApp app("DemoReplayTest");
    app.HandleCommandLineParam("-play", "");
    app.HandleCommandLineParam("-demofile", demo);
    app.mShowFPS = true;
    std::vector<std::pair<int, std::string>> shown; // (update seen, text)
    bool placed = false;
    app.onUpdate = [&](ReplayApp& a, int update) {
      if (update == 1) a.mUpdateMultiplier = c.speed;
      if (a.mDemoTimeOverlay == nullptr || a.mDemoTimeOverlay->GetImage() == nullptr) return;
      const std::string text = a.mDemoTimeOverlay->GetText();
      // The last redraw ran after the previous update.
      if (shown.empty() || shown.back().second != text) shown.emplace_back(update - 1, text);
      if (placed || update % 25 == 0) return;
      // Above the rate, five rows clear of it: the image's own pixels.
      const Kit::DDImage* rate = a.mStatsOverlay->GetImage();
      Kit::DDImage* time = a.mDemoTimeOverlay->GetImage();
      const auto screen = platform::headless::read_screen(
          platform::headless::ScreenPart::client_area, a.mHWnd);
      const int left = a.mWidth - time->mWidth - 10;
      const int top = a.mHeight - rate->mHeight - time->mHeight - 15;
      const uint32_t* bits = time->GetBits();
      int white = 0, differ = 0;
      for (int y = 0; y < time->mHeight; ++y)
        for (int x = 0; x < time->mWidth; ++x) {
          const uint32_t p = screen.argb(left + x, top + y) & 0xFFFFFF;
          differ += p != (bits[y * time->mWidth + x] & 0xFFFFFF);
          white += (p & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) >= 0xC0 && (p >> 16) >= 0xC0;
        }
      EXPECT_EQ(0, differ);
      EXPECT_GT(white, 5);
      // The widget's background stays black in the gap and above.
      for (int y : {top - 1, top + time->mHeight, top + time->mHeight + 4})
        for (int x = left; x < left + time->mWidth; ++x)
          EXPECT_EQ(0u, screen.argb(x, y) & 0xFFFFFF) << x << "," << y;
      placed = true;
    };
    app.Init();
    app.Start();
    EXPECT_TRUE(placed);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(clock(length - shown.front().first), shown.front().second);
    for (std::size_t i = 1; i < shown.size(); ++i) {
      EXPECT_GE(shown[i].first - shown[i - 1].first, c.minGap - 1) << shown[i].second;
      EXPECT_LE(shown[i].first - shown[i - 1].first, c.minGap + 1) << shown[i].second;
      EXPECT_EQ(clock(length - shown[i].first), shown[i].second);
    }
  }
  // Recording shows no time left.
  hl::reset_windows();
  ReplayApp app("DemoReplayTest");
  app.HandleCommandLineParam("-record", "");
  app.HandleCommandLineParam("-demofile", dir.file("other.dmo"));
  app.mShowFPS = true;
  app.onUpdate = [&](ReplayApp& a, int update) {
    if (update == 30) hl::close_by_user(a.mHWnd);
  };
  app.Init();
  app.Start();
  EXPECT_EQ(nullptr, app.mDemoTimeOverlay);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

// Every presented frame of a replay is the recorded one: the pointer moved,
// clicked and typed, given both right after an update and while the loop
// waits after a frame, with a cursor image the recording did not draw (its
// custom cursors are off).
TEST_F(DemoReplay, PointerAndKeysReplayToThePresentedFramesOneByOne) {
  const std::string demo = dir.file("pointer.dmo");
  auto session = [&](bool play, const std::string& digests) {
    hl::reset_windows();
    hl::set_virtual_clock_ns(play ? 31'000'000'000ull : 5'000'000'000ull);
    hl::set_frame_digest_file(digests);
    ReplayApp app("DemoReplayTest");
    app.withCursorImage = true;
    app.HandleCommandLineParam(play ? "-play" : "-record", "");
    app.HandleCommandLineParam("-demofile", demo);
    auto at = [&](int x, int y) { return OnDesktop(app, x, y); };
    int frame = 0; // outlives the block: the redraw hook counts with it
    if (!play) {
      app.onUpdate = [&](ReplayApp& a, int update) {
        switch (update) {
          case 5: hl::move_pointer(at(30, 40).x, at(30, 40).y); break;
          case 9: hl::press_button(win::MouseButton::left); break;
          case 10: hl::release_button(win::MouseButton::left); break;
          case 14: hl::type_text("ab"); break;
          case 90: hl::close_by_user(a.mHWnd); break;
          default: break;
        }
      };
      app.afterRedraw = [&](ReplayApp&) {
        switch (++frame) {
          case 12: hl::move_pointer(at(61, 22).x, at(61, 22).y); break;
          case 14: hl::press_button(win::MouseButton::left); break;
          case 15: hl::release_button(win::MouseButton::left); break;
          case 18: hl::type_text("c"); break;
          case 21: hl::move_pointer(at(140, 90).x, at(140, 90).y); break;
          default: break;
        }
      };
    } else {
      app.onUpdate = [&](ReplayApp&, int update) {
        // Live input while the demo plays is dropped.
        if (update == 20) hl::move_pointer(at(5, 5).x, at(5, 5).y);
      };
    }
    app.Init();
    app.Start();
    hl::set_frame_digest_file("");
    return std::make_pair(app.widget.typed, app.widget.pressed);
  };
  const auto recorded = session(false, dir.file("recorded.txt"));
  EXPECT_EQ(std::make_pair(3, 2), recorded);
  const auto played = session(true, dir.file("played.txt"));
  EXPECT_EQ(recorded, played);

  const std::vector<std::string> want = Lines(dir.read("recorded.txt")),
                                 got = Lines(dir.read("played.txt"));
  ASSERT_GT(want.size(), 25u);
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    ASSERT_EQ(want[i], got[i]) << "the first frame that differs";
  EXPECT_EQ(want.size(), got.size());
}

// A demo whose last record is a click's release: the program still gets the
// release at its update and runs on to where the recording ended.
TEST_F(DemoReplay, TheReleaseOfTheLastClickReachesTheProgram) {
  const std::string demo = dir.file("click.dmo");
  auto session = [&](bool play) {
    hl::reset_windows();
    hl::set_virtual_clock_ns(5'000'000'000ull);
    // No registry key: the end writes nothing after the click.
    ReplayApp app("");
    app.HandleCommandLineParam(play ? "-play" : "-record", "");
    app.HandleCommandLineParam("-demofile", demo);
    app.onUpdate = [&](ReplayApp& a, int update) {
      if (!play && update == 8) hl::move_pointer(OnDesktop(a, 30, 30).x, OnDesktop(a, 30, 30).y);
      if (!play && update == 12) hl::press_button(win::MouseButton::left);
      if (!play && update == 15) hl::release_button(win::MouseButton::left);
      if (update == 60) a.Shutdown();
    };
    // A replay that stood still would never get there.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
      for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!done) app.Shutdown();
    });
    app.Init();
    app.Start();
    done = true;
    watchdog.join();
    return std::make_pair(app.inputs, app.mUpdateCount);
  };
  const auto recorded = session(false);
  ASSERT_FALSE(recorded.first.empty());
  EXPECT_EQ(uint32_t(win::wm_lbuttonup), recorded.first.back().message);
  const auto played = session(true);
  EXPECT_EQ(recorded.second, played.second);
  ASSERT_EQ(recorded.first.size(), played.first.size());
  for (std::size_t i = 0; i < recorded.first.size(); ++i)
    EXPECT_TRUE(recorded.first[i] == played.first[i]) << i;
}

} // namespace
