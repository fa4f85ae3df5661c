// The walk-through's first start recorded as a demo, and the demo played in
// a copy of the folder as it was before that start, with no live input: every
// presented frame the same, frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Sessions.h"
#include "e2e/Walk.h"
#include "gui/GameHarness.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(WalkThroughDemo, TheFirstStartRecordedPlaysBackToTheSameFrames) {
  // Two fresh folders: the second is the first as it was before the start.
  GameHarness live, replay;
  live.arguments({"-demofile=walk.dmo", "-record"});
  live.set_environment("GORVATH_FRAME_DIGESTS", live.file("frames.txt"));
  e2e::Walk walk(live);
  e2e::first_start(walk);
  const GameRun recorded = walk.run(false);
  e2e::expect_clean_run(live, recorded, walk, "recorded start");
  ASSERT_TRUE(live.exists("walk.dmo"));

  std::filesystem::copy_file(live.file("walk.dmo"), replay.file("walk.dmo"));
  replay.arguments({"-demofile=walk.dmo", "-play"});
  replay.set_environment("GORVATH_FRAME_DIGESTS", replay.file("frames.txt"));
  const GameRun played = replay.run(120000);
  EXPECT_EQ(played.exit_code, 0) << played.output;
  EXPECT_EQ(played.trace, recorded.trace);

  const std::vector<std::string> want = lines_of(live.read("frames.txt")),
                                 got = lines_of(replay.read("frames.txt"));
  ASSERT_GT(want.size(), 200u) << "the start presented its frames";
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "the first frame that differs";
  EXPECT_EQ(got.size(), want.size());
  // The replay wrote what the recorded start wrote.
  EXPECT_EQ(replay.read("config/Zelvar.cfg.xml"), live.read("config/Zelvar.cfg.xml"));
  EXPECT_EQ(replay.read("saves/profiles.dat"), live.read("saves/profiles.dat"));
}

} // namespace
