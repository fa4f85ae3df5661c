// A start recorded as a demo, and the demo played in a copy of the folder as
// it was before that start, with no live input: every presented frame the
// same, frame by frame, and the replay runs to the recorded end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Sessions.h"
#include "e2e/Walk.h"
#include "gui/GameHarness.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;
namespace at = e2e::at;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The frames' images in order, each run of equal ones as one.
std::vector<std::string> images_of(const std::vector<std::string>& frames) {
  std::vector<std::string> out;
  for (const std::string& frame : frames) {
    const std::string image = frame.substr(frame.find(' ') + 1);
    if (out.empty() || out.back() != image) out.push_back(image);
  }
  return out;
}

enum class Frames {
  same,        // frame by frame
  same_images, // the same images in the same order, each shown as often or not
};

// Records the start `play` walks through in a fresh folder, then replays it in
// another fresh folder.
void expect_replays_as_recorded(const std::function<void(e2e::Walk&)>& play, Frames frames) {
  GameHarness live, replay;
  live.arguments({"-demofile=walk.dmo", "-record"});
  live.set_environment("GORVATH_FRAME_DIGESTS", live.file("frames.txt"));
  e2e::Walk walk(live);
  play(walk);
  const GameRun recorded = walk.run(false);
  e2e::expect_clean_run(live, recorded, walk, "recorded start");
  ASSERT_TRUE(live.exists("walk.dmo"));

  std::filesystem::copy_file(live.file("walk.dmo"), replay.file("walk.dmo"));
  replay.arguments({"-demofile=walk.dmo", "-play"});
  replay.set_environment("GORVATH_FRAME_DIGESTS", replay.file("frames.txt"));
  // A replay that stops short says why on the debugger's output.
  replay.set_environment("GORVATH_DEBUG_OUTPUT", "1");
  const GameRun played = replay.run(120000);
  EXPECT_EQ(played.exit_code, 0) << played.output;
  EXPECT_EQ(played.output.find("Demo replay ends"), std::string::npos) << played.output;
  EXPECT_EQ(played.trace, recorded.trace);

  const std::vector<std::string> want = lines_of(live.read("frames.txt")),
                                 got = lines_of(replay.read("frames.txt"));
  ASSERT_GT(want.size(), 50u) << "the start presented its frames";
  if (frames == Frames::same) {
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
      ASSERT_EQ(got[i], want[i]) << "the first frame that differs";
    EXPECT_EQ(got.size(), want.size());
  } else {
    EXPECT_EQ(images_of(got), images_of(want));
  }
  // The replay wrote what the recorded start wrote.
  EXPECT_EQ(replay.read("config/Zelvar.cfg.xml"), live.read("config/Zelvar.cfg.xml"));
  EXPECT_EQ(replay.read("saves/profiles.dat"), live.read("saves/profiles.dat"));
}

TEST(WalkThroughDemo, TheFirstStartRecordedPlaysBackToTheSameFrames) {
  expect_replays_as_recorded([](e2e::Walk& walk) { e2e::first_start(walk); }, Frames::same);
}

// Alt+Enter switches the screen mode in the window procedure and is no input
// the demo records: the name dialog under it must not take its Enter either,
// or the recording makes a player (and records the player's id) where the
// replay makes none. The replay switches where the recording did, though its
// frames around a switch are paced by the update count, not the clock.
TEST(WalkThroughDemo, AScreenModeSwitchedWithAltEnterOnTheNameDialogPlaysBack) {
  expect_replays_as_recorded([](e2e::Walk& walk) {
    walk.through_logos()
        .checkpoint("new-player", {"MainMenuScreen", "NewPlayerScreen"})
        .text("Ann")
        .key("alt+enter", 10)
        .key("alt+enter", 10)
        .key("enter", 6)
        .checkpoint("welcome-ann", {"MainMenuScreen"})
        .close()
        .checkpoint("close-asked", {"MainMenuScreen", "ConfirmCloseGameScreen"})
        .click(at::dialog_ok);
  }, Frames::same_images);
}

} // namespace
