#pragma once
// The starts of the walk-through, as input written into a Walk.
#include "e2e/Walk.h"

namespace e2e {

// The first start on the shipped data: the logos skipped, Ann made, the main
// menu's actions (options with volumes, credits, results cleared, trophy
// room, help, players Bob made and Ann removed, the exit dialog); the
// window's close and OK end it.
void first_start(Walk& w);

// A restart keeping Bob: the campaign map and its statistics, the help before
// the first game, shots, the in-game dialogs (break, its options, pause,
// focus loss, F2 and F3), leaving through the break (autosaved), results and
// trophy room after play, the exit dialog.
void second_start(Walk& w);

// Another restart: the saved game continued (paused on arrival), left again.
void third_start(Walk& w);

// The walk-through's program plays the sub-levels (the scripted player at
// the mouse, GORVATH_AUTOPLAY "win"): on the shipped data, Ann made, sub-level
// 1-1 started from the map (the help ticked away) and won, its statistics,
// the map with 1-2 next, the trophy room after the win.
void won_start(Walk& w);

// A restart keeping Ann, played to lose (goal "lose"): a new run from the
// continue dialog, every life of 1-1 lost (the lose-life dialog answered by
// its button, Enter and Escape), the mission failed, restarted and failed
// again, then quit; results and trophy room after the recorded result.
void lost_start(Walk& w);

} // namespace e2e
