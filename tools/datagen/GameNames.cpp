/*
 * Fixed name tables: the 24 medals with their tooltip titles, the spellings of the eight ball
 * colours, and the bonus word.
 */
#include "datagen/GameNames.h"

namespace datagen {

// The position in this array is the medal kind, so reordering entries changes which medal each
// name and title belong to.
const std::array<MedalName, 24> kMedals = {{
    {"consume_red", "Red buster"},
    {"consume_grey", "Grey buster"},
    {"consume_white", "White buster"},
    {"chain", "Chain maker"},
    {"knock_gorvath_red", "Red knocker"},
    {"knock_gorvath_grey", "Grey knocker"},
    {"knock_gorvath_white", "White knocker"},
    {"sniper_shot_grey", "Grey sniper"},
    {"sniper_shot_red", "Red sniper"},
    {"sniper_shot_white", "White sniper"},
    {"indirect", "Trick shot"},
    {"combo", "Combo master"},
    {"jewels", "Jeweller"},
    {"gorvaths_destroying_sublevel", "Creature hunter"},
    {"gorvaths_destroying_global", "Creature slayer"},
    {"gorvaths_back_home", "Shepherd"},
    {"play_time", "Veteran"},
    {"completing_sublevels", "Explorer"},
    {"catching_bonuses", "Collector"},
    {"quick_complete_sublevels", "Speedster"},
    {"game_complete", "Champion"},
    {"game_complete_without_continues", "Iron will"},
    {"game_complete_without_lost_life", "Flawless"},
    {"prize_place", "Prize winner"},
}};

// Index i holds ball colour i + 1: "red" is colour 1 and "white" is colour 8.
const std::array<const char*, 8> kBallColors = {"red", "green", "blue", "yellow",
                                                "black", "grey", "purple", "white"};

const char* const kBonusWord = "EXTRA";

} // namespace datagen
