#pragma once
// The generated data set of this build, read as the game reads it: the test
// runs in the run folder with the configuration at its defaults, so the
// catalogue, graphics settings, way files and records are found where the
// game finds them. Games are played on the real game desktop in a run
// folder of the test's own that links the data set.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/Levels.h"
#include "support/BuiltProgram.h"
#include "support/DesktopGame.h"
#include "support/TempDir.h"
#include "vorsk/XmlAttributeDocument.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/math/Point2.h"

namespace levelstest {

namespace core = vorsk::zv::core;
using Point = vorsk::math::Point2<float>;

// The play screen's fixed step.
constexpr float step_dt = testsupport::DesktopGame::step_dt;

inline std::string game_folder() { return testsupport::built_program(GAME_FOLDER); }

// "14 10" -> (14, 10); (0, 0) unless exactly two integers, as the play screen reads it.
inline Point skin_offset(const std::string& text) {
  int x = 0, y = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%d %d %c", &x, &y, &rest) != 2) return Point(0, 0);
  return Point(static_cast<float>(x), static_cast<float>(y));
}

class CampaignTest : public ::testing::Test {
protected:
  CampaignTest() : cwd_(game_folder()) {
    vorsk::app::ConfigStore::instance().load_file(files_.file("no-such-config.xml"));
    vorsk::app::ConfigStore::instance().refresh_values();
  }

  // The catalogue, read once per test.
  core::Levels& levels() {
    if (!levels_) levels_ = std::make_unique<core::Levels>("data/levels-xml");
    return *levels_;
  }

  // Every sub-level in play order, with its position.
  struct Entry {
    unsigned level;
    unsigned sub_level;
    const core::SubLevelDescriptor* descriptor;
    std::string name() const {
      return descriptor->id() + " (" + std::to_string(level + 1) + "-" +
             std::to_string(sub_level + 1) + ")";
    }
  };
  std::vector<Entry> sub_levels() {
    std::vector<Entry> all;
    for (unsigned l = 0; l < levels().size(); ++l)
      for (unsigned s = 0; s < levels().get(l).sub_level_count(); ++s)
        all.push_back({l, s, &levels().get(l).get(s)});
    return all;
  }

  // The desktop over the data set, made on first use.
  testsupport::DesktopGame& desktop_game() {
    if (!desktop_game_) {
      testsupport::prepare_run_folder(run_folder_.path(), game_folder(), false);
      desktop_game_ = std::make_unique<testsupport::DesktopGame>(
          run_folder_.path(), testsupport::DesktopGame::Options{});
    }
    return *desktop_game_;
  }
  static core::GameStage stage_of(const Entry& e) {
    return core::GameStage(static_cast<std::int32_t>(e.level), static_cast<std::int32_t>(e.sub_level));
  }

  // The skin's background shift, where the play screen puts the background.
  Point background_shift() {
    vorsk::XmlAttributeDocument skin;
    skin.load("data/Skin.xml");
    return skin_offset(skin.get_string("game/background_shift/@offset"));
  }

private:
  testsupport::TempDir files_;
  testsupport::TempDir run_folder_;
  testsupport::ScopedCurrentDir cwd_;
  std::unique_ptr<core::Levels> levels_;
  std::unique_ptr<testsupport::DesktopGame> desktop_game_;
};

} // namespace levelstest
