// One fixed step and one whole redraw of two animated menu pages of the real
// game, headless at 800 x 600 in 32 bits, on the generated data: the trophy
// room with every medal shown and a medal's tooltip open, and the help page
// with its looping spots and its emitter's rising sparks.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "framework/widgets/WidgetManager.h"
#include "gui/GameApp.h"
#include "gui/BasicScreen.h"
#include "gui/HelpScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TrophyRoomMedalControl.h"
#include "gui/TrophyScreen.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "support/BuiltProgram.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ScreenSystem_Impl_.h"

namespace {

namespace fs = std::filesystem;
namespace gui = vorsk::zv::gui;
namespace core = vorsk::zv::core;

class BenchApp : public vorsk::zv::GameApp {
public:
  BenchApp() { mCmdLineParsed = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
};

// A run folder of its own: the generated data linked, the shipped
// configuration copied, so that nothing the game writes lands in the build.
struct RunFolder {
  RunFolder() {
    char name[] = "/tmp/bench_zv_gui_menus-XXXXXX";
    path = ::mkdtemp(name);
    const fs::path game = testsupport::built_program(GAME_FOLDER);
    fs::create_directory(path / "data");
    for (const fs::directory_entry& e : fs::directory_iterator(game / "data"))
      fs::create_symlink(e.path(), path / "data" / e.path().filename());
    fs::create_directory(path / "config");
    fs::copy_file(game / "config" / "Zelvar.cfg.xml", path / "config" / "Zelvar.cfg.xml");
    previous = fs::current_path();
    fs::current_path(path);
    // Never the user's registry or instance locks.
    ::setenv("GORVATH_REGISTRY", (previous / "bench_zv_gui_menus.registry").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    platform::set_backend(platform::Backend::headless);
  }
  ~RunFolder() {
    platform::registry::flush_if_changed();
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path, previous;
};

struct Game {
  Game() : app(std::make_unique<BenchApp>()) {
    app->Init();
    system = app->game_screen_system();
    system->update();
    controller = system->controller().get();
    auto profile = boost::shared_ptr<core::Profile>(new core::Profile("Ann"));
    app->profiles().add(profile);
    controller->session()->login(profile);
    // The logos go: the page is measured over an empty stack.
    system->update();
    system->pop_screen();
    system->update();
  }
  ~Game() { app.reset(); }

  void hover(int x, int y) {
    namespace win = platform::window;
    const std::int32_t at = static_cast<std::int32_t>((std::uint32_t(y) << 16) | std::uint32_t(x));
    system->impl()->translate_message(win::wm_mousemove, 0, at);
    system->impl()->translate_message(win::wm_mousehover, 0, at);
  }
  // The fixed step, then the whole screen drawn again.
  void frame() {
    system->update();
    app->mWidgetManager->MarkAllDirty();
    app->mWidgetManager->DrawScreen();
  }

  RunFolder folder;
  std::unique_ptr<BenchApp> app;
  gui::ScreenSystem* system = nullptr;
  gui::SessionControllerBase* controller = nullptr;
};

void BM_TrophyRoomEveryMedalWithTooltip(benchmark::State& state) {
  Game game;
  vorsk::app::ConfigStore::instance().set_bool("debug/@show_all_medals", true);
  vorsk::app::ConfigStore::instance().refresh_values();
  gui::TrophyScreen* screen = game.controller->show_trophy_screen();
  game.system->push_screen(screen);
  game.system->update();
  const auto& medal = *screen->medals()[3 * 7 + 1];
  const vorsk::app::Point at = medal.absolute_position();
  game.hover(at.x + medal.size().width / 2, at.y + medal.size().height / 2);
  game.frame();
  if (!game.system->tooltip()) state.SkipWithError("no tooltip shown");
  for (auto _ : state) game.frame();
  vorsk::app::ConfigStore::instance().set_bool("debug/@show_all_medals", false);
  vorsk::app::ConfigStore::instance().refresh_values();
}
BENCHMARK(BM_TrophyRoomEveryMedalWithTooltip)->Unit(benchmark::kMicrosecond);

void BM_HelpPageWithItsEmitters(benchmark::State& state) {
  Game game;
  gui::HelpScreen* screen = game.controller->show_help_screen();
  game.system->push_modal_screen(screen);
  // A second in, every emitter is full and spots are being replaced.
  for (int i = 0; i < 32; ++i) game.frame();
  for (auto _ : state) game.frame();
  std::size_t spots = 0;
  for (const auto& e : screen->emitters()) spots += e.second.size();
  state.counters["spots"] = double(spots);
}
BENCHMARK(BM_HelpPageWithItsEmitters)->Unit(benchmark::kMicrosecond);

// The breakdown: the step alone, the redraw alone.
void BM_HelpPageStepOnly(benchmark::State& state) {
  Game game;
  game.system->push_modal_screen(game.controller->show_help_screen());
  for (int i = 0; i < 32; ++i) game.frame();
  for (auto _ : state) game.system->update();
}
BENCHMARK(BM_HelpPageStepOnly)->Unit(benchmark::kMicrosecond);

void BM_HelpPageRedrawOnly(benchmark::State& state) {
  Game game;
  game.system->push_modal_screen(game.controller->show_help_screen());
  for (int i = 0; i < 32; ++i) game.frame();
  for (auto _ : state) {
    game.app->mWidgetManager->MarkAllDirty();
    game.app->mWidgetManager->DrawScreen();
  }
}
BENCHMARK(BM_HelpPageRedrawOnly)->Unit(benchmark::kMicrosecond);

// The same page without its animations, for comparison.
void BM_HelpPageStillRedraw(benchmark::State& state) {
  Game game;
  gui::BasicModalScreen page(game.system, "menu/help");
  game.system->push_modal_screen(&page);
  for (int i = 0; i < 32; ++i) game.frame();
  for (auto _ : state) {
    game.app->mWidgetManager->MarkAllDirty();
    game.app->mWidgetManager->DrawScreen();
  }
  game.system->pop_screen();
  game.system->update();
}
BENCHMARK(BM_HelpPageStillRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
