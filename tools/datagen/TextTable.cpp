// The text table, "data/en.xml": every text the menus, dialogs and the game
// show, in English.
#include <string>

#include "datagen/DataSet.h"
#include "datagen/GameNames.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

// One flat entry, handed unchanged to data.text as key and English text.
struct Pair {
  const char* key;
  const char* text;
};

// Placeholders such as %name% and %stage% are kept verbatim in the text; nothing here substitutes
// them. bonus_word takes its text from kBonusWord rather than a literal.
const Pair kTexts[] = {
    {"window_name", "Gorvath"},
    {"main/welcome", "Welcome, %name%!"},
    {"bonus_word", kBonusWord},
    {"bonuses/wild_ball", "Wild ball"},
    {"bonuses/slowing", "Slow down"},
    {"bonuses/go_back", "Go back"},
    {"bonuses/stop", "Stop"},
    {"bonuses/bomb", "Bomb"},
    {"bonuses/lightning", "Lightning"},
    {"bonuses/ColorBomb", "Colour bomb"},
    {"bonuses/PullIn", "Pull in"},
    {"bonuses/Intensifier", "Intensifier"},
    {"bonuses/Progress", "Progress"},
    {"bonuses/aiming_hit", "Aiming hit"},
    {"bonuses/SequenceAcceleration", "Speed up"},
    {"points/chain", "Chain"},
    {"points/combo", "Combo"},
    {"points/indirect", "Indirect"},
    {"points/sniper_shot", "Sniper shot!"},
    {"points/high-speed", "High speed"},
    {"buttons/ok", "OK"},
    {"buttons/cancel", "Cancel"},
    {"buttons/back", "Back"},
    {"buttons/start", "Start"},
    {"buttons/stats", "Statistics"},
    {"buttons/campaign", "Campaign"},
    {"buttons/single", "Single"},
    {"buttons/load", "Load game"},
    {"buttons/new-game", "New game"},
    {"buttons/new-player", "New player"},
    {"buttons/remove", "Remove"},
    {"buttons/continue", "Continue"},
    {"buttons/options", "Options"},
    {"buttons/exit", "Exit"},
    {"buttons/restart", "Restart"},
    {"buttons/quit", "Quit"},
    {"buttons/clear", "Clear"},
    {"buttons/credits", "Credits"},
    {"buttons/menu", "Menu"},
    {"campaign/your", "Your score:"},
    {"campaign/best", "Best:"},
    {"continue-saved-game/score", "Score:"},
    {"continue-saved-game/stage", "Stage:"},
    {"stats-screen/statistics", "Your statistics"},
    {"stats-screen/type", "Statistic"},
    {"stats-screen/your", "Yours"},
    {"stats-screen/best", "Best"},
    {"stats-screen/score", "Score"},
    {"stats-screen/chains_number", "Chains"},
    {"stats-screen/combos_number", "Combos"},
    {"stats-screen/indirect_number", "Indirect hits"},
    {"stats-screen/sniper_number", "Sniper shots"},
    {"stats-screen/coins_number", "Coins"},
    {"stats-screen/words_number", "Words"},
    {"stats-screen/chain_max", "Longest chain"},
    {"stats-screen/combo_max", "Best combo"},
    {"stats-screen/indirect_max", "Best indirect"},
    {"stats-screen/lifes_expend", "Lives lost"},
    {"stats-screen/time_expend", "Time"},
    {"mission-complete/game-stage-complete", "Stage %stage% complete!"},
    {"mission-complete/game-stage", "Reached at stage %stage%"},
    {"game/interface/stage", "Stage %stage%"},
    {"best-results/default/player1", "Mira"},
    {"best-results/default/player2", "Tomas"},
    {"best-results/default/player3", "Ilse"},
    {"best-results/default/player4", "Brann"},
    {"best-results/default/player5", "Kesi"},
    // Always replaced before they show; present so no key shows by mistake.
    {"campaign/sublevel-button/tooltip/text", ""},
    {"mission-complete/tooltip/text", ""},
    {"trophy-room/tooltip/text", ""},
};

// A dialog's heading and body, set as the title and text attributes of the element at section.
struct Dialog {
  const char* section;
  const char* title;
  const char* text;
};

// Each section gets one element carrying both attributes, written in this order.
const Dialog kDialogs[] = {
    {"select-gamemode", "Game mode", "Choose how to play."},
    {"continue-saved-game", "Continue?", "You have a game in progress."},
    {"confirm-remove-player", "Remove player", "This player and all progress will be deleted:"},
    {"confirm-close-game", "Quit", "Do you really want to quit?"},
    {"confirm-remove-results", "Clear results", "Reset the table of best results?"},
    {"game-break", "Break", "The game is paused."},
    {"game-pause", "Pause", "Click or press Space to continue."},
    {"lose-life", "Life lost", "The balls reached the end."},
    {"mission-failed", "Mission failed", "No lives left."},
};

// What earns each medal, for the tooltip of one not yet held.
const char* const kFeats[24] = {
    "consume a big red group",
    "consume a big grey group",
    "consume a big white group",
    "make a long chain",
    "knock a creature with red balls",
    "knock a creature with grey balls",
    "knock a creature with white balls",
    "make grey sniper shots",
    "make red sniper shots",
    "make white sniper shots",
    "hit with indirect shots",
    "make combos",
    "collect jewels",
    "destroy creatures in one sub-level",
    "destroy creatures",
    "send creatures back home",
    "play for a long time",
    "complete sub-levels",
    "catch bonuses",
    "complete sub-levels quickly",
    "complete the game",
    "complete the game without continues",
    "complete the game without losing a life",
    "hold a place in the best results",
};

// The play-time medal's norms (the skin's "play_time/norm" times, in
// seconds, are these in minutes).
constexpr int kPlayTimeNormMinutes[3] = {30, 120, 300};

// For each medal kind in kMedals and each of three grades, sets exist and not_exist on
// trophy-room/medals/<name><grade>; the key's grade counts from 0 while the title counts from 1.
// Example: play_time at grade 1 gives key play_time1, a title ending in grade 2, and a not_exist
// text asking for 120 minutes.
void medal_texts(DataSet& data) {
  // kFeats[kind] is read for every kind but play_time and prize_place, so those kinds must lie
  // below 24 and follow kFeats' order.
  for (std::size_t kind = 0; kind < kMedals.size(); ++kind) {
    for (int grade = 0; grade < 3; ++grade) {
      const std::string name = kMedals[kind].name;
      const std::string title = std::string(kMedals[kind].title) + ", grade " + std::to_string(grade + 1);
      std::string exist, missing;
      // These two medals are matched by name; every other kind falls through to the index test.
      if (name == "play_time") {
        // The target is the grade's norm; the player's own times are what
        // the placeholders give.
        exist = title + ". Played %time% minutes.";
        missing = title + ": play " + std::to_string(kPlayTimeNormMinutes[grade]) +
                  " minutes in one sitting. So far: %curtime% minutes.";
      } else if (name == "prize_place") {
        exist = "Place " + std::to_string(grade + 1) + " is held by %name%.";
        missing = "Place " + std::to_string(grade + 1) + " is held by %name%. Beat that score!";
      } else if (kind >= 20) {
        exist = title + ".";
        missing = title + ": " + kFeats[kind] + ".";
      } else {
        exist = title + ". Your best: %count%.";
        missing = title + ": " + kFeats[kind] + ". Your best: %count%.";
      }
      XmlElement& e = data.texts().at("trophy-room/medals/" + name + std::to_string(grade));
      e.set("exist", exist).set("not_exist", missing);
    }
  }
}

void texts(DataSet& data) {
  // Flat texts go through data.text; dialogs and medals set attributes straight on the texts()
  // element tree.
  for (const Pair& p : kTexts) data.text(p.key, p.text);
  for (const Dialog& d : kDialogs) data.texts().at(d.section).set("title", d.title).set("text", d.text);
  medal_texts(data);
}

} // namespace

// Order 200 runs after the fonts at 100 and before the skin, art, sounds and levels.
DATAGEN_STEP(200, "texts", texts);

} // namespace datagen
