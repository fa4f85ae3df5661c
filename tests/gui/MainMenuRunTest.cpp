// The real game as a player meets it, headless and scripted: a first start
// asks for a name, Play reaches the map, Start begins a game; the next start
// logs the same player in without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "vorsk/XmlAttributeDocument.h"

namespace {

using testsupport::GameHarness;
using testsupport::GameRun;

// "<ms> click left x y" on the middle of a skin section's box; a text
// button takes its size from its style.
std::string click_on(const vorsk::XmlAttributeDocument& skin, const std::string& path, int step) {
  int x = 0, y = 0, w = 0, h = 0;
  std::sscanf(skin.get_string(path + "/@position").c_str(), "%d %d", &x, &y);
  std::string size = skin.get_string(path + "/@dimensions");
  if (size.empty()) size = skin.get_string("buttons/" + skin.get_string(path + "/@type") + "/@dimensions");
  std::sscanf(size.c_str(), "%d %d", &w, &h);
  return std::to_string(GameHarness::time_of_step(step)) + " click left " + std::to_string(x + w / 2) +
         " " + std::to_string(y + h / 2);
}

std::vector<std::string> commands(const GameRun& run) {
  std::vector<std::string> out;
  for (const std::string& line : run.trace) {
    const testsupport::TraceLine t = testsupport::parse_trace_line(line);
    out.push_back(t.command + " " + t.screen);
  }
  return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MainMenuRun, ANewPlayerReachesTheMapAndAGameAndIsLoggedInSilentlyNextTime) {
  GameHarness game;
  vorsk::XmlAttributeDocument skin;
  ASSERT_TRUE(skin.load(game.file("data/skin.xml")));
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  // Typed as a player would, in UTF-8: two Cyrillic letters and the
  // characters a configuration file must escape.
  game.script({
      at(400) + " text \xD0\xAF\xD0\xBD<&\"",
      at(405) + " key enter",
      click_on(skin, "main/play", 420),
      at(440) + " screenshot map.png",
      click_on(skin, "campaign/start", 450),
      // The help comes first for a new player; it closes on Escape.
      at(460) + " key escape",
  });
  game.stop_after_step(480);
  // Hundreds of drawn steps take long under the sanitizers.
  const GameRun first = game.run();
  ASSERT_EQ(first.exit_code, 0) << first.log;
  const std::vector<std::string> flow = commands(first);
  const std::vector<std::string> expected = {"push MainMenuScreen", "modal NewPlayerScreen",
                                             "pop NewPlayerScreen", "push CampaignScreen",
                                             "modal HelpScreen",    "pop HelpScreen",
                                             "push GameScreen"};
  auto it = flow.begin();
  for (const std::string& e : expected) {
    it = std::find(it, flow.end(), e);
    ASSERT_NE(it, flow.end()) << e << " in order, in\n" << first.log;
  }
  EXPECT_TRUE(game.exists("map.png"));
  EXPECT_TRUE(game.exists("saves/profiles.dat"));
  const std::string config = game.read("config/Zelvar.cfg.xml");
  EXPECT_NE(config.find("last_logged=\"\xDF\xED&lt;&amp;&quot;\""), std::string::npos) << config;

  game.script({});
  game.stop_after_step(420);
  const GameRun second = game.run();
  ASSERT_EQ(second.exit_code, 0) << second.log;
  const std::vector<std::string> again = commands(second);
  EXPECT_TRUE(has(again, "push MainMenuScreen")) << second.log;
  EXPECT_FALSE(has(again, "modal NewPlayerScreen")) << second.log;
  EXPECT_FALSE(has(again, "modal SelectPlayerScreen")) << second.log;
  // The whole configuration survived the name: the keys after it are there.
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("volume=\"50\""), std::string::npos);
}

// Yo and yo are letters of a name like any other: typed in the name box
// they are kept, written as the code page's bytes, and the next start logs
// the same player in.
TEST(MainMenuRun, ANameWithYoIsKeptAsTypedAndLogsInNextTime) {
  GameHarness game;
  auto at = [](int step) { return std::to_string(GameHarness::time_of_step(step)); };
  game.script({at(400) + u8" text Пётр Ёлкин", at(405) + " key enter"});
  game.stop_after_step(420);
  const GameRun first = game.run();
  ASSERT_EQ(first.exit_code, 0) << first.log;
  ASSERT_TRUE(has(commands(first), "pop NewPlayerScreen")) << first.log;
  // Пётр Ёлкин in windows-1251.
  const std::string name = "\xCF\xB8\xF2\xF0 \xA8\xEB\xEA\xE8\xED";
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"" + name + "\""), std::string::npos)
      << game.read("config/Zelvar.cfg.xml");
  EXPECT_NE(game.read("saves/profiles.dat").find(name), std::string::npos);

  game.script({});
  game.stop_after_step(420);
  const GameRun second = game.run();
  ASSERT_EQ(second.exit_code, 0) << second.log;
  EXPECT_TRUE(has(commands(second), "push MainMenuScreen")) << second.log;
  EXPECT_FALSE(has(commands(second), "modal NewPlayerScreen")) << second.log;
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("last_logged=\"" + name + "\""), std::string::npos);
}

} // namespace
