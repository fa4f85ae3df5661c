// The real game on saves behind links that lead nowhere it can read: a loop
// of links, a chain longer than the system follows, a copy aside that is the
// save itself. What lies behind them is never written over unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "GameHarness.h"
#include "e2e/Walk.h"
#include "platform/files.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::GameRun;
using testsupport::at_step;
using testsupport::read_file;

std::string click(e2e::Spot s) { return "click left " + std::to_string(s.x) + " " + std::to_string(s.y); }

// A key skips the logos; the main menu stays until the run ends.
const std::string skip_logos = "200 key space";
constexpr int past_the_menu = 300;

// What a link holds; empty when the path is no link.
std::string link_text(const std::string& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error)) ? fs::read_symlink(path, error).string()
                                                         : std::string();
}

// Every save of a run folder whose players are Ann and Bob, Bob the last.
struct AnnAndBob {
  AnnAndBob() {
    game.script({skip_logos, at_step(100, "text Ann"), at_step(105, "key enter")});
    game.stop_after_step(150);
    if (game.run().exit_code != 0) return;
    game.script({skip_logos, at_step(40, click(e2e::at::logoff)), at_step(50, click(e2e::at::select_new)),
                 at_step(60, "text Bob"), at_step(70, click(e2e::at::new_ok))});
    game.stop_after_step(150);
    ready = game.run().exit_code == 0;
  }
  GameHarness game;
  bool ready = false;
};

// Each save behind links the system gives up on, as the game would find it
// after a copy from elsewhere went wrong: told as a file that cannot be read,
// and the links and the file at their end are as they were after the exit.
TEST(GameApp, ASaveBehindALinkLoopOrAnOverlongChainIsHeldAndNeverReplaced) {
  AnnAndBob made;
  ASSERT_TRUE(made.ready);
  const std::string profiles = made.game.read("saves/profiles.dat");
  ASSERT_NE(profiles.find("Ann"), std::string::npos);
  ASSERT_NE(profiles.find("Bob"), std::string::npos);
  const struct {
    const char* file;
    const char* caption;
    bool absolute; // the game names it by its full path
  } files[] = {
      {"saves/profiles.dat", "Players", false},
      {"saves/stats.dat", "Statistics", false},
      {"config/Zelvar.cfg.xml", "Configuration", true},
  };
  const std::string unfollowed =
      platform::files::format_message(platform::files::error_cant_resolve_filename);
  for (const auto& f : files) {
    for (const int chain : {0, 50}) { // 0: a loop of two links
      SCOPED_TRACE(std::string(f.file) + (chain ? ", a chain of 50 links" : ", a loop of links"));
      GameHarness game;
      for (const auto& other : files) {
        fs::create_directories(fs::path(game.file(other.file)).parent_path());
        fs::copy_file(made.game.file(other.file), game.file(other.file),
                      fs::copy_options::overwrite_existing);
      }
      testsupport::TempDir elsewhere;
      const std::string good = made.game.read(f.file);
      const std::string path = game.file(f.file);
      fs::remove(path);
      // link name → what it holds, the save's own place last.
      std::vector<std::pair<std::string, std::string>> links;
      if (chain == 0) {
        links = {{elsewhere.file("loop"), path}, {path, elsewhere.file("loop")}};
      } else {
        elsewhere.write("kept", good);
        std::string to = "kept";
        for (int n = 1; n < chain; ++n) {
          links.emplace_back(elsewhere.file("link" + std::to_string(n)), to);
          to = "link" + std::to_string(n);
        }
        links.emplace_back(path, elsewhere.file(to));
      }
      for (const auto& link : links) ASSERT_EQ(::symlink(link.second.c_str(), link.first.c_str()), 0);

      game.script({skip_logos});
      game.stop_after_step(past_the_menu);
      const GameRun run = game.run();
      EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
      const std::string named = f.absolute ? path : "./" + std::string(f.file);
      EXPECT_TRUE(box_says(run, f.caption, "\"" + named + "\" cannot be read: " + unfollowed)) << run.output;
      EXPECT_TRUE(box_says(run, f.caption, "It is left untouched")) << run.output;
      for (const auto& link : links) EXPECT_EQ(link_text(link.first), link.second) << link.first;
      if (chain != 0) {
        EXPECT_EQ(elsewhere.read("kept"), good) << "the file at the end of the chain";
        if (std::string(f.caption) == "Players") {
          EXPECT_NE(elsewhere.read("kept").find("Ann"), std::string::npos);
          EXPECT_NE(elsewhere.read("kept").find("Bob"), std::string::npos);
        }
      }
      // Nothing written beside the links instead, nor copied aside.
      for (const std::string& folder : {elsewhere.path(), fs::path(path).parent_path().string()})
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
          const std::string name = e.path().filename().string();
          EXPECT_EQ(name.find(".tmp"), std::string::npos) << e.path();
          EXPECT_EQ(name.find(".damaged"), std::string::npos) << e.path();
        }
    }
  }
}

// The texts of the language the settings name, behind a loop of links: the
// language has no texts the game can read, and the default one is used, as
// for a language whose file is missing.
TEST(GameApp, ALanguageWhoseTextsLieBehindALinkLoopFallsBackToTheDefault) {
  GameHarness game;
  game.set_config("app/@lang", "xx");
  game.replace_data_file("xx.xml", "");
  fs::remove(game.file("data/xx.xml"));
  ASSERT_EQ(::symlink("xx.xml", game.file("data/xx.xml").c_str()), 0);
  game.script({skip_logos});
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  ASSERT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_NE(run.log.find("section app, attribute lang: \"xx\" has no texts (data/xx.xml cannot be read: " +
                         platform::files::format_message(platform::files::error_cant_resolve_filename) +
                         "); en is used"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("Cannot open skin file"), std::string::npos) << run.log;
  EXPECT_NE(game.read("config/Zelvar.cfg.xml").find("lang=\"en\""), std::string::npos);
}

// A damaged players file whose ".damaged" name is a link back to it: that
// name holds no copy, whatever bytes it shows. The damage is copied aside for
// real (or the file held), and the exit leaves it somewhere on the disk.
TEST(GameApp, ACopyAsideThatIsTheDamagedFileItselfIsNoCopy) {
  AnnAndBob made;
  ASSERT_TRUE(made.ready);
  GameHarness& game = made.game;
  const std::string whole = game.read("saves/profiles.dat");
  const std::string damaged = whole.substr(0, whole.size() / 2);
  std::ofstream(game.file("saves/profiles.dat"), std::ios::binary | std::ios::trunc) << damaged;
  ASSERT_EQ(::symlink("profiles.dat", game.file("saves/profiles.dat.damaged").c_str()), 0);
  game.script({skip_logos});
  game.stop_after_step(past_the_menu);
  const GameRun run = game.run();
  EXPECT_EQ(run.exit_code, 0) << run.output << run.log;
  EXPECT_TRUE(box_says(run, "Players", "\"./saves/profiles.dat\" is damaged")) << run.output;
  EXPECT_FALSE(box_says(run, "Players", "kept as \"./saves/profiles.dat.damaged\"")) << run.output;
  EXPECT_EQ(link_text(game.file("saves/profiles.dat.damaged")), "profiles.dat");
  // The damaged bytes in a file of their own, wherever they were kept.
  std::vector<std::string> holding;
  for (const fs::directory_entry& e : fs::directory_iterator(game.file("saves")))
    if (e.is_regular_file() && !e.is_symlink() && read_file(e.path().string()) == damaged)
      holding.push_back(e.path().filename().string());
  ASSERT_FALSE(holding.empty()) << "the damage is lost";
  // Held in its place, or kept under the name the box gives.
  EXPECT_TRUE(holding[0] == "profiles.dat" ||
              box_says(run, "Players", "kept as \"./saves/" + holding[0] + "\""))
      << holding[0] << "\n" << run.output;
}

} // namespace
