// What the player is told of failed saves: once for the same file failing the
// same way, once for a full disk, whichever file meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/LevelResult.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "InProcessGame.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TellPlayer.h"
#include "platform/files.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"

namespace {

using namespace vorsk::zv;

const std::string disk_full = "There is not enough space on the disk.";

class SaveFailuresOfTheRun : public testsupport::InProcessGame {};

// The players and the best results meet the full disk in turn: one box,
// naming the first file and saying that nothing can be saved.
TEST_F(SaveFailuresOfTheRun, AFullDiskIsToldOnceWhicheverFileMeetsIt) {
  ASSERT_TRUE(system->controller());
  core::Session* session = system->controller()->session();
  ASSERT_NE(session, nullptr);
  // The game names its save folder both ways.
  for (const char* folder : {"saves", "./saves"})
    platform::faults::inject_under("create_file", folder, platform::files::error_disk_full);
  platform::headless::clear_message_box_log();
  const core::ResultEntry result(
      "Ann", boost::shared_ptr<core::LevelResultI>(new core::ScoreLevelResult(100, core::GameStage())));
  app->profiles().try_save();
  session->add_game_result(result);
  session->clear_results();
  app->profiles().try_save();
  platform::faults::clear();
  auto boxes = platform::headless::message_box_log();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Players");
  EXPECT_NE(boxes[0].text.find("\"./saves/profiles.dat\": " + disk_full), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Nothing can be saved while the disk is full."), std::string::npos)
      << boxes[0].text;

  // Another failure of the best results is news.
  std::filesystem::create_directories(game.file("saves/results.bin.tmp"));
  session->add_game_result(result);
  boxes = platform::headless::message_box_log();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Best results");
  EXPECT_NE(boxes[1].text.find("\"saves/results.bin\": Access is denied."), std::string::npos) << boxes[1].text;
}

} // namespace
