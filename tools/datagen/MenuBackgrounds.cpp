// The menus' full-screen backgrounds. Image buttons have no captions of their
// own, so every label that is not a text of the table is baked in here.
#include <cmath>
#include <string>

#include "datagen/ArtStyle.h"
#include "datagen/DataSet.h"
#include "datagen/GameNames.h"
#include "datagen/MenuLayout.h"
#include "datagen/Rng.h"
#include "datagen/Step.h"
#include "datagen/Typefaces.h"

namespace datagen {

namespace {

using namespace palette;

// Draws the text twice, first one pixel right and down in translucent black, then in kText at the
// given point, so the dark copy shows as a drop shadow; the order matters because the second draw
// covers the first.
void label(Canvas& c, int x, int baseline, const std::string& text, int size = 20, Face face = Face::Bold) {
  Typefaces::get().draw_text(c, face, size, x + 1, baseline + 1, text, rgba(0, 0, 0, 130));
  Typefaces::get().draw_text(c, face, size, x, baseline, text, kText);
}

// Centres on x = 400, half of the 800-wide screen; the last argument grows with the size (16 gives
// 24, 17 gives 25), and the credits and help pages pass text with line breaks through here.
void centered(Canvas& c, int baseline, const std::string& text, int size = 16, Face face = Face::Regular,
              Rgba color = kText) {
  Typefaces::get().draw_centered(c, face, size, 400, baseline, text, color, size + size / 2);
}

void main_menu(DataSet& data) {
  Canvas c = backdrop(1, "");
  // A fixed seed, so the ball colours come out the same on every run.
  Rng rng(11);
  const Rgba colors[] = {rgba(220, 50, 50), rgba(60, 170, 70), rgba(60, 110, 230), rgba(235, 205, 60),
                         rgba(150, 70, 200)};
  // A ring of balls around the title.
  for (int k = 0; k < 26; ++k) {
    // The angle steps one full turn over 26 balls; cos and sin place them on an ellipse centred at
    // (400, 74) with radii 330 and 44, so ball 13 (a = π) sits at x 70, y 74.
    const double a = k * 6.2831853 / 26;
    c.sphere(400 + std::cos(a) * 330, 74 + std::sin(a) * 44, 11, colors[rng.range(0, 4)], -2.3);
  }
  Typefaces& t = Typefaces::get();
  // The title is drawn first three pixels right and down in translucent black, then in gold over
  // it, giving a shadow.
  t.draw_centered(c, Face::Bold, 56, 403, 97, "Gorvath", rgba(0, 0, 0, 150));
  t.draw_centered(c, Face::Bold, 56, 400, 94, "Gorvath", kGold);
  // The panel spans x 250–550 and y 158–558, which encloses the seven main buttons the skin places
  // at x 280–520, y 176–546.
  c.draw(panel(300, 400), 250, 158);
  data.image("menu/main/background", "menu/main/background.png", c);
}

void loading(DataSet& data) {
  Canvas c = backdrop(2, "Gorvath");
  centered(c, 370, "Loading…", 24, Face::Bold, kGold);
  data.image("menu/loading/background", "menu/loading/background.png", c);
}

void players(DataSet& data) {
  Canvas select = backdrop(3, "Choose a player");
  // A darkened rectangle 12 px around the list and its scroll bar: x from 228, width 300 + 20 + 24
  // = 344, height 312.
  select.round_rect(kPlayerList.x - 12, kPlayerList.y - 12, kPlayerList.w + kScrollBarW + 24, kPlayerList.h + 24,
                    16, rgba(0, 0, 0, 70));
  data.image("menu/select-player/background", "menu/select-player/background.png", select);

  // A dialog like the others: the title where theirs is, then the prompt.
  Canvas add = panel(kDialogW, kDialogH, true);
  Typefaces& t = Typefaces::get();
  // Baseline is top plus ascent, so the title's top sits at kDialogTitleY (22), where the skin
  // puts standard dialog titles; the prompt at kNameLabelY (78) stays above the edit box at y 134.
  t.draw_centered(add, Face::Bold, 24, kDialogW / 2, kDialogTitleY + t.ascent(Face::Bold, 24), "New player",
                  rgba(255, 230, 150));
  t.draw_centered(add, Face::Regular, 18, kDialogW / 2, kNameLabelY + t.ascent(Face::Regular, 18),
                  "Enter your name", kText);
  data.image("menu/new-player/background", "menu/new-player/background.png", add);
}

void options(DataSet& data) {
  Canvas c = backdrop(5, "Options");
  // The panel covers x 120–680, y 130–450, around the bars and check boxes at x 400–660, y
  // 170–420.
  c.draw(panel(560, 320), 120, 130);
  const struct {
    const char* text;
    Box box;
  } labels[] = {{"Music", kMusicBar},
                {"Sound", kSoundBar},
                {"Full screen", kFullScreenCheck},
                {"3-D acceleration", kAccelerationCheck},
                {"Custom cursors", kCustomCursorsCheck}};
  // Baseline is the control's vertical centre plus 7: kMusicBar (y 170, h 28) gives 191, a check
  // box at y 290 gives 312; labels start at x 180, left of the controls at x 400.
  for (const auto& l : labels) label(c, kOptionsLabelX, l.box.y + l.box.h / 2 + 7, l.text);
  data.image("menu/options/background", "menu/options/background.png", c);
}

void credits(DataSet& data) {
  Canvas c = backdrop(6, "Credits");
  c.draw(panel(600, 390), 100, 120);
  centered(c, 170, "Gorvath", 28, Face::Bold, kGold);
  centered(c, 210, "A game by Vorsk Works, published by Orvanel", 18);
  centered(c, 262, "Lettering", 18, Face::Bold, kGold);
  centered(c, 290, "DejaVu Sans and DejaVu Sans Bold, from the DejaVu fonts", 16);
  centered(c, 342, "Built with", 18, Face::Bold, kGold);
  centered(c, 370,
           "SDL2, zlib, libpng, libjpeg, Tremor, libmpg123, libxmp,\n"
           "FreeType and fontconfig",
           16);
  centered(c, 450, "Art, sounds and music are made by the game's own generator.", 14);
  data.image("menu/credits/background", "menu/credits/background.png", c);
}

void statistics(DataSet& data) {
  Canvas c = backdrop(7, "");
  // kStatsPanel's height is 176 + 12 × 26 + 18 − 60 = 446, so the panel runs from y 60 to 506, 18
  // px below the last row.
  c.draw(panel(kStatsPanel.w, kStatsPanel.h), kStatsPanel.x, kStatsPanel.y);
  // A one-pixel rule above the table from x 170, width 590 + 60 − 180 + 20 = 490, ending at x 660.
  c.fill_rect(kStatsNameX - 10, kStatsTableY - 6, kStatsColumn2 + 60 - kStatsNameX + 20, 1, rgba(150, 170, 235, 150));
  // Tints rows 0, 2, …, 10: six bands of kStatsRowH each, the first at y 176.
  for (int row = 0; row < kStatsRows; row += 2)
    c.fill_rect(kStatsNameX - 10, kStatsTableY + row * kStatsRowH, kStatsColumn2 + 60 - kStatsNameX + 20, kStatsRowH,
                rgba(255, 255, 255, 14));
  // Saved under "mission-complete", the skin section that positions the table from these same
  // constants.
  data.image("menu/mission-complete/background", "menu/mission-complete/background.png", c);
}

void results(DataSet& data) {
  Canvas c = backdrop(8, "Best results");
  c.draw(panel(kResultsPanel.w, kResultsPanel.h), kResultsPanel.x, kResultsPanel.y);
  // Ranks right-aligned, so that "10." lines up with "9.".
  Typefaces& t = Typefaces::get();
  // Row k's baseline is this value plus k × kResultsStep, the same top and step the skin gives the
  // name and score columns.
  const int baseline = kResultsTop + t.ascent(Face::Regular, 20);
  for (int k = 0; k < kResultsRows; ++k) {
    const std::string rank = std::to_string(k + 1) + ".";
    // Each rank's x is the right edge 244 minus its width measured at bold 22, the size label
    // draws it with, so "10." and "9." end together before the names at x 260.
    label(c, kResultsRankRight - t.text_width(Face::Bold, 22, rank), baseline + k * kResultsStep, rank, 22);
  }
  data.image("menu/best-results/background", "menu/best-results/background.png", c);
}

void trophy_room(DataSet& data) {
  Canvas c = backdrop(9, "Trophy room");
  for (std::size_t kind = 0; kind < kMedals.size(); ++kind) {
    // Six kinds per column: kind 7 falls in column 1, row 1, at x 40 + 184 = 224, y 104 + 66 =
    // 170, the same formula the skin uses to place the medals.
    const int col = int(kind) / 6, row = int(kind) % 6;
    const int x = kTrophyLeft + col * kTrophyColumnW, y = kTrophyTop + row * kTrophyRowH;
    // Empty places under the medals, and the medal's title below them.
    for (int g = 0; g < 3; ++g) c.disc(x + g * (kMedalSize + 4) + 20, y + 20, 19, rgba(0, 0, 0, 80));
    // The title's baseline is 13 px below the bottom of the medal boxes.
    Typefaces::get().draw_text(c, Face::Regular, 11, x, y + kMedalSize + 13, kMedals[kind].title,
                               rgba(200, 205, 225));
  }
  data.image("menu/trophy-room/background", "menu/trophy-room/background.png", c);
}

void help(DataSet& data) {
  Canvas c = backdrop(10, "How to play");
  c.draw(panel(640, 340), 80, 112);
  const char* lines =
      "Chains of coloured balls roll along the ways towards the end.\n"
      "Slide the shooter along its rail with the mouse and click to fire.\n"
      "Three or more balls of one colour that touch are destroyed.\n"
      "Catch falling bonuses and letters with the shooter:\n"
      "bombs, lightning, slowing and more help you out.\n"
      "Light every letter of the bonus word to win a life.\n"
      "Stop the chains before they reach the end to win the stage.";
  centered(c, 160, lines, 17);
  // Ticked, the page no longer comes before each game.
  label(c, kHelpShowAgain.x + kHelpShowAgain.w + 12, kHelpShowAgain.y + 22, "Don't show this page again", 18,
        Face::Regular);
  data.image("menu/help/background", "menu/help/background.png", c);
}

// Each page builds its own canvas (players builds two) and shares no state with the others.
void backgrounds(DataSet& data) {
  main_menu(data);
  loading(data);
  players(data);
  options(data);
  credits(data);
  statistics(data);
  results(data);
  trophy_room(data);
  help(data);
}

} // namespace

DATAGEN_STEP(400, "menu-backgrounds", backgrounds);

} // namespace datagen
