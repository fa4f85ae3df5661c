// The campaign map on the game's screen stack over a small catalogue of
// three levels of 2, 1 and 3 sub-levels: what each player state opens,
// selects and lights, the clicks before and after a run started, single
// mode, the debug opening of every level, tooltips and record holders, the
// first start's resets, start at once, a double click on the selected
// sub-level, the statistics, and catalogues the profile does not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "DialogSkinFixture.h"
#include "LevelTreeFixture.h"
#include "gui/CampaignButtons.h"
#include "gui/CampaignScreen.h"
#include "gui/GameScreen.h"
#include "gui/ScreenSystem.h"
#include "gui/StatsScreen.h"
#include "platform/messages.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/gui/Tooltip.h"
#include "vorsk/screens/ScreenSystem.h"

namespace vorsk::zv::core {
// Lets GoogleTest print a GameStage through to_text() in failure messages; it sits in the type's
// namespace so argument-dependent lookup finds it.
void PrintTo(const GameStage& stage, std::ostream* out) { *out << stage.to_text(); }
} // namespace vorsk::zv::core

namespace {

using namespace gui_test;
using core::GameStage;

// The search resumes after the inserted text, so a replacement that contains what is not replaced
// again; id="S11" becomes id="S32" once.
std::string replace_all(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The file must contain mark, or the insert at npos throws.
void insert_before_last(const testsupport::TempDir& dir, const std::string& file,
                        const std::string& mark, const std::string& text) {
  std::string content = dir.read(file);
  content.insert(content.rfind(mark), text);
  dir.write(file, content);
}

// Sub-level (l, s) sits at (100 + 100 l + 30 s, 300), 20 × 20.
int sub_x(int l, int s) { return 100 + 100 * l + 30 * s; }
constexpr int sub_y = 300;

class CampaignMap : public LevelTreeFixture {
protected:
  CampaignMap() {
    // Level data and skins are written before the skin singleton is destroyed and loaded again, so
    // the new resource manager reads this class's files; the controller is set on the system only
    // after reopen() and the help flag.
    add_third_level();
    write_dialog_skin(dir);
    write_map_skin();
    vorsk::app::Skin::destroy_instance();
    resources = std::make_unique<vorsk::app::ResourceManager>(&app);
    vorsk::app::Skin::create_and_load(resources.get(), "Common");
    system = std::make_unique<gui::ScreenSystem>(app.mWidgetManager, resources.get(),
                                                 profiles.get(), nullptr);
    cell.reset(new TestController(system.get(), profiles.get()));
    reopen();
    // The help before a start has tests of its own.
    player().set_show_help(false);
    system->set_controller(cell);
  }
  // The controller, built with a pointer to the system, is released before the system, and the
  // configuration is reset last.
  ~CampaignMap() override {
    cell.reset();
    system.reset();
    reset_config();
  }

  // Level 3: three copies of the first sub-level under ids of their own.
  void add_third_level() {
    const std::string root = "data/levels-xml/";
    dir.write(root + "l3/level_description.xml",
              "<zv><level id=\"L3\"><sub-levels sub-level0-file=\"s1.xml\" "
              "sub-level1-file=\"s2.xml\" sub-level2-file=\"s3.xml\"/></level></zv>\n");
    // The text of l1/s1.xml is kept from the first call, so a later call still works after the
    // empty-catalogue test has removed l1.
    if (first_sub_level.empty()) first_sub_level = dir.read(root + "l1/s1.xml");
    // Each copy gets its own id, S31 to S33, so statistics keyed by id stay apart.
    for (int s = 1; s <= 3; ++s)
      dir.write(root + "l3/s" + std::to_string(s) + ".xml",
                replace_all(first_sub_level, "id=\"S11\"", "id=\"S3" + std::to_string(s) + "\""));
  }

  void write_map_skin() {
    std::string map =
        "<campaign position=\"0 0\" dimensions=\"800 600\">"
        "<start type=\"large\" text_path=\"ok\" position=\"600 540\"/>"
        "<back type=\"large\" text_path=\"ok\" position=\"40 540\"/>"
        "<stats type=\"large\" text_path=\"ok\" position=\"320 540\"/>"
        "<sublevel-button><tooltip><border left=\"2\" top=\"2\" right=\"2\""
        " bottom=\"2\"/><text color=\"0 0 0\"/></tooltip>";
    // Three sub-level slots are written for every level, even ones with fewer sub-levels;
    // stage1-2, for example, sits at (260, 300).
    for (int l = 0; l < 3; ++l)
      for (int s = 0; s < 3; ++s)
        map += "<stage" + std::to_string(l) + "-" + std::to_string(s) + " position=\"" +
               std::to_string(sub_x(l, s)) + " " + std::to_string(sub_y) +
               "\" dimensions=\"20 20\"/>";
    map += "</sublevel-button><level-button>";
    // Level buttons are 60 × 60 at x 100, 200 and 300, y 200, above the sub-level row.
    for (int l = 0; l < 3; ++l)
      map += "<stage" + std::to_string(l) + " position=\"" + std::to_string(100 + 100 * l) +
             " 200\" dimensions=\"60 60\"/>";
    map += "</level-button></campaign>\n";
    insert_before_last(dir, "Skin.xml", "</menu>", map);
    // "Yours" and "Best" start the two tooltip lines, as in "Yours 120\nBest 500 (Bob)".
    insert_before_last(dir, "en.xml", "</menu>",
                       "<campaign><your>Yours</your><best>Best</best></campaign>\n");
    insert_before_last(dir, "resources.xml", "</Resources>",
                       "<Font id=\"menu/campaign/sublevel-button/tooltip/font\""
                       " path=\"letters.txt\"/>\n");
  }

  gui::SessionControllerBase& controller() { return *cell; }
  void write_autosave() {
    // The start test checks that this file is deleted, so it is written and confirmed first.
    const std::filesystem::path path = session->autosave_path();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "saved";
    ASSERT_TRUE(std::filesystem::exists(path));
  }
  void step() { system->update(); }

  // The map made by its show function and pushed over the bottom screen.
  gui::CampaignScreen& open_map(bool start_at_once = false, bool run_started = false) {
    // The bottom screen is pushed once and kept for all later openings, so popping a map always
    // returns to it.
    if (!bottom) {
      bottom = std::make_unique<vorsk::app::BasicScreen>(system.get(), "");
      system->push_screen(bottom.get());
    }
    gui::CampaignScreen* map = controller().show_campaign_screen(start_at_once, run_started);
    // One step applies the queued push so the map is on top when returned.
    system->push_screen(map);
    step();
    return *map;
  }
  // Player state before the map is opened.
  void set_player(int mode, unsigned max_level, GameStage stage) {
    player().mode = mode;
    player().max_level = max_level;
    player().stage() = stage;
  }

  // Per level: reached, lit, selected ('-' when not), then per sub-level:
  // open, selected, a tooltip.
  static std::string describe(const gui::CampaignScreen& map) {
    std::string text;
    for (int l = 0; l < map.level_count(); ++l) {
      const gui::LevelButton& level = *map.level_button(l);
      if (l > 0) text += ' ';
      text += level.is_reached() ? 'r' : '-';
      text += level.is_lit() ? 'l' : '-';
      text += level.is_selected() ? 's' : '-';
      text += ':';
      for (int s = 0; s < map.sub_level_count(l); ++s) {
        const gui::SubLevelButton& sub = *map.sub_level_button(l, s);
        if (s > 0) text += ',';
        text += sub.is_open() ? 'o' : '-';
        text += sub.is_selected() ? 's' : '-';
        text += sub.tooltip() ? 't' : '-';
      }
    }
    return text;
  }

  int game_screens_in_stack() const {
    int n = 0;
    for (const vorsk::screens::Screen* s : system->stack())
      if (dynamic_cast<const gui::GameScreen*>(s) != nullptr) ++n;
    return n;
  }
  bool game_push_queued() const {
    // Looks at the pending commands, so a start is seen before the step that performs the push.
    for (const vorsk::screens::ScreenCommand& c : system->commands())
      if (c.kind == vorsk::screens::ScreenCommand::push &&
          dynamic_cast<gui::GameScreen*>(c.screen) != nullptr)
        return true;
    return false;
  }
  void message(std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam = 0) {
    system->impl()->translate_message(msg, wparam, lparam);
  }
  void move_to(int x, int y) {
    // The shift is done on unsigned values; (115, 310) gives 310 × 65536 + 115 = 20316275.
    message(platform::window::wm_mousemove, 0,
            static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 16) |
                                      static_cast<std::uint32_t>(x)));
  }
  void click() {
    // A press with wparam 1 and a release with 0 make one click at the last move_to position.
    message(platform::window::wm_lbuttondown, 1);
    message(platform::window::wm_lbuttonup, 0);
  }

  std::unique_ptr<gui::ScreenSystem> system;
  std::unique_ptr<vorsk::app::BasicScreen> bottom;
  std::string first_sub_level;
};

struct MapCase {
  const char* what;
  int mode;
  unsigned max_level;
  GameStage stage;
  bool run_started;
  std::string map;
  GameStage selected;
};

TEST_F(CampaignMap, EachPlayerStateOpensSelectsAndLightsItsPartOfTheMap) {
  // Before a run the selection is the first sub-level of max_level whatever the stored stage, so
  // "level 1 reached" with stage 2-2 selects 1-0; "reached beyond" brings max_level 7 down to the
  // last level, 2, and "a negative stage" during a run falls back to 0-0.
  const MapCase cases[] = {
      {"a fresh player", 0, 0, {0, 0}, false, "r-s:os-,--- ---:--- ---:---,---,---", {0, 0}},
      {"level 2 reached", 0, 2, {0, 0}, false, "r--:o-t,o-t r--:o-t r-s:os-,---,---", {2, 0}},
      {"level 1 reached", 0, 1, {2, 2}, false, "r--:o-t,o-t r-s:os- ---:---,---,---", {1, 0}},
      {"a run at 3-2", 0, 2, {2, 1}, true, "rl-:o-t,o-t rl-:o-t rls:o-t,os-,---", {2, 1}},
      {"a run at 1-2", 0, 0, {0, 1}, true, "rls:o-t,os- -l-:--- -l-:---,---,---", {0, 1}},
      {"single mode", 1, 0, {1, 0}, false, "rl-:o-t,o-t rls:ost rl-:o-t,o-t,o-t", {1, 0}},
      {"single mode, run", 1, 0, {2, 2}, true, "rl-:o-t,o-t rl-:o-t rls:o-t,o-t,ost", {2, 2}},
      // Profiles from a larger catalogue or damaged: onto the last level or sub-level.
      {"reached beyond", 0, 7, {0, 0}, false, "r--:o-t,o-t r--:o-t r-s:os-,---,---", {2, 0}},
      {"a run beyond", 0, 9, {9, 9}, true, "rl-:o-t,o-t rl-:o-t rls:o-t,o-t,os-", {2, 2}},
      {"a sub-level beyond", 0, 1, {1, 4}, true, "rl-:o-t,o-t rls:os- -l-:---,---,---", {1, 0}},
      {"a negative stage", 0, 0, {-3, -1}, true, "rls:os-,--- -l-:--- -l-:---,---,---", {0, 0}},
      {"single beyond", 1, 0, {1, 5}, false, "rl-:o-t,o-t rls:ost rl-:o-t,o-t,o-t", {1, 0}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.what);
    set_player(c.mode, c.max_level, c.stage);
    gui::CampaignScreen& map = open_map(false, c.run_started);
    ASSERT_EQ(3, map.level_count());
    EXPECT_EQ(c.map, describe(map));
    EXPECT_EQ(c.selected, map.selected());
    EXPECT_TRUE(map.start_button().is_enabled());
    // Popping and stepping after each case lets the next case open a fresh map over the same
    // bottom screen.
    system->pop_screen();
    step();
  }
}

TEST_F(CampaignMap, ClicksFollowTheModeAndWhetherTheRunStarted) {
  struct Click {
    bool on_level;
    int level;
    int sub_level;
    GameStage selected; // afterwards
  };
  struct Case {
    const char* what;
    int mode;
    unsigned max_level;
    GameStage stage;
    bool run_started;
    std::vector<Click> clicks;
  };
  // In the second case level 2 is reached, so a level click moves to 2-0, while sub-level 2-2, not
  // open, changes nothing; clicks at level 5 and at 7-7 lie outside the catalogue and are ignored.
  const Case cases[] = {
      {"fresh: nothing beyond level 1",
       0,
       0,
       {0, 0},
       false,
       {{true, 1, 0, {0, 0}}, {false, 1, 0, {0, 0}}, {false, 0, 1, {0, 0}}}},
      {"before the run: earlier levels and reached ones",
       0,
       2,
       {0, 0},
       false,
       {{false, 0, 1, {0, 0}},
        {true, 2, 0, {2, 0}},
        {false, 2, 2, {2, 0}},
        {true, 1, 0, {1, 0}},
        {false, 2, 1, {1, 0}},
        {true, 5, 0, {1, 0}},
        {false, 7, 7, {1, 0}}}},
      {"after the run started: no level changes",
       0,
       2,
       {2, 1},
       true,
       {{true, 0, 0, {2, 1}}, {false, 0, 0, {2, 1}}, {false, 1, 0, {2, 1}}}},
      {"single mode: any sub-level, no level clicks",
       1,
       0,
       {0, 0},
       false,
       {{true, 2, 0, {0, 0}}, {false, 2, 2, {2, 2}}, {false, 1, 0, {1, 0}}, {false, 3, 0, {1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_player(c.mode, c.max_level, c.stage);
    gui::CampaignScreen& map = open_map(false, c.run_started);
    for (const Click& k : c.clicks) {
      SCOPED_TRACE(::testing::Message()
                   << (k.on_level ? "level " : "sub-level ") << k.level << "-" << k.sub_level);
      if (k.on_level)
        map.on_level_click(k.level);
      else
        map.on_sub_level_click(k.level, k.sub_level);
      EXPECT_EQ(k.selected, map.selected());
      // None of these clicks is on the selected sub-level, and none queues a game push.
      EXPECT_FALSE(game_push_queued());
    }
    system->pop_screen();
    step();
  }
}

TEST_F(CampaignMap, ClickingTheSelectedSubLevelStartsLikeStart) {
  struct Case {
    int mode;
    GameStage stage;
  };
  for (const Case& c : {Case{0, {0, 0}}, Case{1, {2, 1}}}) {
    SCOPED_TRACE(c.mode);
    set_player(c.mode, 0, c.stage);
    gui::CampaignScreen& map = open_map();
    // In mode 1 the stage 2-1 is selected on opening, so this click hits the selection and starts
    // the game at once.
    map.on_sub_level_click(c.stage.level(), c.stage.sub_level());
    EXPECT_TRUE(game_push_queued());
    EXPECT_TRUE(map.run_started());
    EXPECT_EQ(c.stage, player().stage());
    EXPECT_EQ(c.stage, map.selected());
    system->pop_screen();
    step();
  }
}

TEST_F(CampaignMap, OpenAllLevelsMovesAFreshCampaignToTheLastLevelAndCountsEverySubLevelPlayed) {
  set_config("debug/@open_all_levels", true);
  gui::CampaignScreen& map = open_map();
  // With debug/@open_all_levels a fresh player ends at the first sub-level of the last level, with
  // max_level 2.
  EXPECT_EQ(GameStage(2, 0), player().stage());
  EXPECT_EQ(2u, player().max_level);
  EXPECT_EQ("r--:o-t,o-t r--:o-t r-s:os-,---,---", describe(map));
  for (const char* key : {"S11", "S12", "S21", "S31", "S32", "S33"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(player().sub_level_statistics(key).has_data());
    // The listed sub-levels, S32 and S33 among them though not open on the map, are counted with
    // 3600 in both the player's and the session's statistics.
    EXPECT_FLOAT_EQ(3600.0f, player().sub_level_statistics(key).time_expend().value);
    EXPECT_FLOAT_EQ(3600.0f, session->sub_level_statistics(key).time_expend().value);
  }
  // Every refresh again adds nothing.
  system->pop_screen();
  step();
  open_map();
  EXPECT_FLOAT_EQ(3600.0f, session->sub_level_statistics("S21").time_expend().value);

  // A run under way keeps its stage.
  system->pop_screen();
  step();
  set_player(0, 2, GameStage(0, 1));
  gui::CampaignScreen& run = open_map(false, true);
  EXPECT_EQ(GameStage(0, 1), player().stage());
  EXPECT_EQ(GameStage(0, 1), run.selected());
}

TEST_F(CampaignMap, TheTooltipShowsThePlayersAndTheBestScoreWithItsHolder) {
  player().sub_level_statistics("S12").score().value = 120;
  core::SubLevelStatistics& best = session->sub_level_statistics("S12");
  best.score().value = 500;
  best.score().name = "Bob";
  set_player(0, 1, GameStage(0, 0));
  gui::CampaignScreen& map = open_map();
  // The player's own score, then the session's best with its holder's name in brackets; level 1 is
  // reached, so level 0's sub-levels carry tooltips.
  EXPECT_EQ("Yours 120\nBest 500 (Bob)", map.tooltip_text(0, 1));
  auto tooltip =
      std::dynamic_pointer_cast<vorsk::app::TextTooltip>(map.sub_level_button(0, 1)->tooltip());
  ASSERT_TRUE(tooltip);
  EXPECT_EQ("Yours 120\nBest 500 (Bob)", tooltip->text());
  // A record without data still shows its zeros.
  EXPECT_EQ("Yours 0\nBest 0 ()", map.tooltip_text(2, 2));
  EXPECT_FALSE(map.sub_level_button(2, 2)->tooltip()) << "not played before the selection";
  // A level beyond the catalogue gives an empty text.
  EXPECT_EQ("", map.tooltip_text(3, 0));
  // Choosing level 0 again takes the tooltips of level 1 away.
  map.on_sub_level_click(0, 1);
  EXPECT_FALSE(map.sub_level_button(0, 1)->tooltip());
}

TEST_F(CampaignMap, TheRecordHolderIsFoundByTheExactName) {
  struct Case {
    const char* name;
    bool has_data;
    bool holder;
  };
  // Only the exact name with data counts as holder: a change of case, a trailing space, a longer
  // name or an empty one fail, and the same name without data fails too.
  const Case cases[] = {
      {"Ann", true, true},   {"ann", true, false}, {"Ann ", true, false},
      {"Anna", true, false}, {"", true, false},    {"Ann", false, false},
  };
  gui::CampaignScreen& map = open_map();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::SubLevelStatistics& best = session->sub_level_statistics("S21");
    best.reset();
    best.score().value = 900;
    best.score().name = c.name;
    // update_time gives the record its data here; reset() first clears the previous case's.
    if (c.has_data) best.update_time(1.0f);
    EXPECT_EQ(c.holder, map.is_record_holder(1, 0));
  }
  // Level 1 has one sub-level, so sub-level 1 and level -1 lie outside it and hold no record.
  EXPECT_FALSE(map.is_record_holder(1, 1));
  EXPECT_FALSE(map.is_record_holder(-1, 0));
}

TEST_F(CampaignMap, TheFirstStartResetsTheRunAndALaterStartKeepsIt) {
  struct Case {
    const char* what;
    unsigned max_level;
    GameStage stage;
    bool run_started;
    bool flag_after;
    std::int32_t counter_after;
    bool run_flags_after;
  };
  // Each case starts with the campaign flag set, the medal run's counter at 2 with flags cleared
  // and an autosave present; the two first starts clear the flag and counter, only the start at
  // 1-1 sets no_life_lost and no_continue, and a run under way keeps all three.
  const Case cases[] = {
      {"first start at 1-1", 0, {0, 0}, false, false, 0, true},
      {"first start at 3-1", 2, {0, 0}, false, false, 0, false},
      {"a run under way", 2, {2, 1}, true, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_player(0, c.max_level, c.stage);
    player().set_campaign_flag(true);
    core::MedalRun& run = player().medal_runs[0];
    run.reset();
    run.add_counter0();
    run.add_counter0();
    run.clear_flags();
    write_autosave();
    gui::CampaignScreen& map = open_map(false, c.run_started);
    const GameStage selected = map.selected();
    map.on_start();
    // Starting removes the autosave in every case and stores the selected stage in the profile.
    EXPECT_FALSE(std::filesystem::exists(session->autosave_path()));
    EXPECT_EQ(selected, player().stage());
    EXPECT_TRUE(map.run_started());
    EXPECT_EQ(c.flag_after, player().campaign_flag());
    EXPECT_EQ(c.counter_after, run.counter0());
    EXPECT_EQ(c.run_flags_after, run.no_life_lost());
    EXPECT_EQ(c.run_flags_after, run.no_continue());
    EXPECT_TRUE(game_push_queued());
    system->pop_screen();
    step();
  }
}

TEST_F(CampaignMap, StartAtOncePushesTheGameScreenTheFirstTimeTheMapIsOnTop) {
  set_player(0, 1, GameStage(1, 0));
  gui::CampaignScreen& map = open_map(true, true);
  // The flag is consumed when the map first comes on top, and the game push is already queued.
  EXPECT_FALSE(map.start_at_once());
  EXPECT_TRUE(game_push_queued());
  step();
  ASSERT_NE(nullptr, dynamic_cast<gui::GameScreen*>(system->top_screen()));
  EXPECT_EQ(controller().screen(gui::SessionControllerBase::game_screen_slot),
            system->top_screen());
  // Back from the game: the map shows the run and pushes nothing more.
  system->pop_screen();
  step();
  EXPECT_EQ(&map, system->top_screen());
  EXPECT_FALSE(game_push_queued());
  // With max_level 1 and stage 1-0, all three levels are lit, levels 0 and 1 are reached and 1-0
  // is selected.
  EXPECT_EQ("rl-:o-t,o-t rls:os- -l-:---,---,---", describe(map));
}

TEST_F(CampaignMap, ADoubleClickOnTheSelectedSubLevelLeavesOneGameScreenOnTop) {
  gui::CampaignScreen& map = open_map();
  ASSERT_EQ(GameStage(0, 0), map.selected());
  move_to(sub_x(0, 0) + 10, sub_y + 10);
  // Two clicks before one step: both land on the selected sub-level, yet only one GameScreen
  // reaches the stack.
  click();
  click();
  step();
  EXPECT_EQ(1, game_screens_in_stack());
  EXPECT_EQ(controller().screen(gui::SessionControllerBase::game_screen_slot),
            system->top_screen());
  step(); // the game screen's first step
  EXPECT_EQ(1, game_screens_in_stack());
}

TEST_F(CampaignMap, EscapeAndBackReturnToTheScreenBelow) {
  open_map();
  // Twice in one step: only the map goes.
  message(platform::window::wm_keydown, 27);
  message(platform::window::wm_keyup, 27, static_cast<std::int32_t>(3u << 30));
  message(platform::window::wm_keydown, 27);
  step();
  EXPECT_EQ(bottom.get(), system->top_screen());
  gui::CampaignScreen& map = open_map();
  const vorsk::app::Point back = map.back_button().absolute_position();
  // The back button is clicked 5 pixels inside its absolute corner.
  move_to(back.x + 5, back.y + 5);
  click();
  step();
  EXPECT_EQ(bottom.get(), system->top_screen());
}

TEST_F(CampaignMap, StatisticsShowThePlayersAndTheGameWideRecordsUntilAnswered) {
  player().best_statistics.chain_num().value = 7;
  // update_time gives each record data, as in the record-holder test, before the map is opened.
  player().best_statistics.update_time(1.0f);
  session->statistics().chain_num().value = 42;
  session->statistics().update_time(1.0f);
  gui::CampaignScreen& map = open_map();
  const vorsk::app::Point stats = map.stats_button().absolute_position();
  move_to(stats.x + 5, stats.y + 5);
  click();
  step();
  auto* screen = dynamic_cast<gui::StatsScreen*>(system->top_screen());
  ASSERT_NE(nullptr, screen);
  EXPECT_TRUE(screen->is_modal());
  bool mine = false, best = false;
  // The table is searched for the player's 7 and the session's 42 as separate lines.
  for (const gui::StatsScreen::Line& line : screen->table()) {
    mine = mine || line.text == "7";
    best = best || line.text == "42";
  }
  EXPECT_TRUE(mine);
  EXPECT_TRUE(best);
  // Answering OK removes the modal statistics screen after one step, and the map is on top again.
  screen->on_button(gui::StatsScreen::ok_button);
  step();
  EXPECT_EQ(&map, system->top_screen());
}

TEST_F(CampaignMap, AnEmptyCatalogueOrALevelWithoutSubLevelsCannotStart) {
  std::filesystem::remove_all(dir.file("data/levels-xml/l1"));
  std::filesystem::remove_all(dir.file("data/levels-xml/l2"));
  std::filesystem::remove_all(dir.file("data/levels-xml/l3"));
  // With all three level folders removed the catalogue is empty; the open-all option and a started
  // run still give no levels, a disabled start, and clicks that push nothing.
  reopen();
  set_config("debug/@open_all_levels", true);
  gui::CampaignScreen& empty = open_map(false, true);
  EXPECT_EQ(0, empty.level_count());
  EXPECT_FALSE(empty.start_button().is_enabled());
  empty.on_start();
  empty.on_sub_level_click(0, 0);
  empty.on_level_click(0);
  EXPECT_FALSE(game_push_queued());
  system->pop_screen();
  step();
  reset_config();

  // A level naming no sub-level file, first in the catalogue.
  dir.write("data/levels-xml/l0/level_description.xml",
            "<zv><level id=\"L0\"><sub-levels/></level></zv>\n");
  // l1 and l2 stay removed; add_third_level rebuilds l3 from the kept text, so the catalogue holds
  // the bare l0 and l3, two levels.
  add_third_level();
  reopen();
  gui::CampaignScreen& bare = open_map();
  ASSERT_EQ(2, bare.level_count());
  EXPECT_EQ(0, bare.sub_level_count(0));
  // With no sub-level in the first level the selection is invalid, so start is disabled and
  // on_start pushes nothing.
  EXPECT_FALSE(bare.selection_valid());
  EXPECT_FALSE(bare.start_button().is_enabled());
  bare.on_start();
  EXPECT_FALSE(game_push_queued());
}

} // namespace
