// The play screen in a real window: the test application, under SDL in a
// virtual X display, runs the winnable sub-level for a few hundred steps while
// an input script clicks at the chain through SDL's own queue, and ends
// cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DialogSkinFixture.h"
#include "GameFlowFixture.h"
#include "LevelTreeFixture.h"
#include "PlayApp.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "support/TempDir.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace gui_test;
namespace win = platform::window;

class PlaySmoke : public LevelTreeFixture {
protected:
  PlaySmoke() {
    hand_files_to_an_application();
  }
};

TEST_F(PlaySmoke, TheWinnableSubLevelRunsInARealWindowUnderScriptedClicks) {
  // Real time: clicks along the way, where the chain rolls in.
  std::string script = "# clicks at the chain\n";
  for (int i = 0; i < 12; ++i) {
    const int at = 600 + 400 * i;
    const int x = 130 + 40 * (i % 8);
    script += std::to_string(at) + " move " + std::to_string(x) + " 300\n";
    script += std::to_string(at + 100) + " click left " + std::to_string(x) + " " +
              std::to_string(LevelTreeFixture::play_way_y) + "\n";
  }
  dir.write("input.txt", script);
  ::setenv("GORVATH_INPUT_SCRIPT", dir.file("input.txt").c_str(), 1);

  int presses = 0;
  int steps = 0;
  {
    PlayApp app("PlaySmoke");
    app.end_step = 300;
    app.Init();
    app.impl()->translated = [&presses](const vorsk::app::MessageEntry& e) {
      presses += e.message() == win::wm_lbuttondown;
    };
    app.Start();
    app.impl()->translated = nullptr;
    steps = app.steps();
    testsupport::remove_test_config(app.impl()->config_file_path());
  }
  ::unsetenv("GORVATH_INPUT_SCRIPT");
  EXPECT_GE(steps, 300) << "ran to its last step, or the statistics";
  EXPECT_GE(presses, 3) << "the scripted clicks arrived";
}

} // namespace

int main(int argc, char** argv) {
  platform::set_backend(platform::Backend::sdl);
  testsupport::ProcessFiles files;
  ::setenv("GORVATH_REGISTRY", (files.folder() + "/registry").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", files.folder().c_str(), 1);
  testsupport::make_test_config_folder();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0) files.remove();
  return result;
}
