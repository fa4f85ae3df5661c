// The 72 medal pictures: 24 kinds in three grades. Each kind has its sign on
// a disc; the grade shows in the rim's metal and in one to three pips.
#include <cmath>
#include <stdexcept>
#include <iterator>
#include <string>
#include <tuple>

#include "datagen/ArtShapes.h"
#include "datagen/DataSet.h"
#include "datagen/GameNames.h"
#include "datagen/Step.h"
#include "datagen/Typefaces.h"

namespace datagen {

using namespace art;

namespace {

// Every medal is a 40×40 image; kMid is the centre used for the rim, the face and the row of pips.
constexpr int kSize = 40;
constexpr double kMid = kSize / 2.0;

// Looks a ball colour up by name; a name not in the list gives white rather than an error, so a
// misspelt colour only shows as a white ball.
Rgba colour_named(const char* name) {
  for (const BallColour& c : ball_colours())
    if (std::string(c.name) == name) return c.base;
  return rgba(255, 255, 255);
}

void ball(Canvas& c, double x, double y, double r, const char* colour) { c.sphere(x, y, r, colour_named(colour), -2.4); }

// A small figure scaled by s: a ten-sided body below y and a green head with two white eyes above
// it; at s = 1.2 the body's radius is 7.2.
void creature(Canvas& c, double x, double y, double s) {
  c.polygon(regular_points(x, y + 2 * s, 6 * s, 10, 0), rgba(120, 84, 40));
  c.disc(x, y - 4 * s, 3.2 * s, rgba(86, 150, 70));
  c.disc(x - 1.2 * s, y - 5 * s, 0.9 * s, rgba(255, 255, 255));
  c.disc(x + 1.2 * s, y - 5 * s, 0.9 * s, rgba(255, 255, 255));
}

// A ring of radius 7 with four ticks from 4 to 10 pixels out, leaving the middle free for a ball.
void crosshair(Canvas& c, double x, double y, Rgba colour) {
  c.ring(x, y, 7, 1.6, colour);
  c.line(x - 10, y, x - 4, y, 1.6, colour);
  c.line(x + 4, y, x + 10, y, 1.6, colour);
  c.line(x, y - 10, x, y - 4, 1.6, colour);
  c.line(x, y + 4, x, y + 10, 1.6, colour);
}

// Centres text across the medal's width at the given baseline, in the bold face.
void label(Canvas& c, const std::string& text, int size, int baseline, Rgba colour) {
  Typefaces::get().draw_centered(c, Face::Bold, size, kSize / 2, baseline, text, colour);
}

using Sign = void (*)(Canvas&);

// A medal kind: its name, the colour of its face disc and the function that paints its sign on
// top.
struct Kind {
  const char* name;
  Rgba face;
  Sign sign;
};

// The order must match kMedals: medals() checks the count at compile time and each name at run
// time.
const Kind kKinds[] = {
    {"consume_red", rgba(70, 40, 40), [](Canvas& c) { for (int k = 0; k < 3; ++k) ball(c, 13 + 7 * k, 19 + (k % 2) * 3, 5, "red"); }},
    {"consume_grey", rgba(50, 50, 56), [](Canvas& c) { for (int k = 0; k < 3; ++k) ball(c, 13 + 7 * k, 19 + (k % 2) * 3, 5, "grey"); }},
    {"consume_white", rgba(60, 60, 80), [](Canvas& c) { for (int k = 0; k < 3; ++k) ball(c, 13 + 7 * k, 19 + (k % 2) * 3, 5, "white"); }},
    {"chain", rgba(40, 60, 90), [](Canvas& c) {
       // Four rings 6 pixels apart with radius 4.2 overlap, so neighbouring links cross; their
       // centres run from x 11 to 29.
       for (int k = 0; k < 4; ++k) c.ring(11 + 6 * k, 19, 4.2, 1.8, rgba(230, 230, 240));
     }},
    {"knock_gorvath_red", rgba(70, 40, 40), [](Canvas& c) { creature(c, 17, 21, 1.2); ball(c, 28, 13, 4.5, "red"); }},
    {"knock_gorvath_grey", rgba(50, 50, 56), [](Canvas& c) { creature(c, 17, 21, 1.2); ball(c, 28, 13, 4.5, "grey"); }},
    {"knock_gorvath_white", rgba(60, 60, 80), [](Canvas& c) { creature(c, 17, 21, 1.2); ball(c, 28, 13, 4.5, "white"); }},
    {"sniper_shot_grey", rgba(50, 50, 56), [](Canvas& c) { crosshair(c, 20, 19, rgba(230, 230, 230)); ball(c, 20, 19, 3.5, "grey"); }},
    {"sniper_shot_red", rgba(70, 40, 40), [](Canvas& c) { crosshair(c, 20, 19, rgba(230, 230, 230)); ball(c, 20, 19, 3.5, "red"); }},
    {"sniper_shot_white", rgba(60, 60, 80), [](Canvas& c) { crosshair(c, 20, 19, rgba(230, 230, 230)); ball(c, 20, 19, 3.5, "white"); }},
    {"indirect", rgba(40, 70, 70), [](Canvas& c) {
       c.line(9, 11, 20, 26, 2, rgba(255, 255, 255));
       c.line(20, 26, 30, 12, 2, rgba(255, 255, 255));
       c.polygon({30, 9, 33, 16, 26, 14}, rgba(255, 255, 255));
       c.line(8, 28, 32, 28, 2, rgba(160, 200, 200));
     }},
    {"combo", rgba(80, 50, 20), [](Canvas& c) { label(c, "x3", 15, 25, rgba(255, 230, 160)); }},
    {"jewels", rgba(50, 30, 60), [](Canvas& c) {
       c.polygon(regular_points(20, 19, 9, 6, 0), rgba(230, 40, 70));
       c.polygon(regular_points(20, 19, 5, 6, 0), rgba(255, 140, 160));
     }},
    {"gorvaths_destroying_sublevel", rgba(40, 60, 40), [](Canvas& c) {
       creature(c, 20, 21, 1.3);
       c.line(10, 10, 30, 30, 2.2, rgba(255, 80, 60));
     }},
    {"gorvaths_destroying_global", rgba(40, 60, 40), [](Canvas& c) {
       creature(c, 14, 22, 0.9);
       creature(c, 26, 22, 0.9);
       c.line(8, 10, 32, 30, 2.2, rgba(255, 80, 60));
     }},
    {"gorvaths_back_home", rgba(40, 50, 70), [](Canvas& c) {
       c.polygon({20, 8, 31, 18, 28, 18, 28, 29, 12, 29, 12, 18, 9, 18}, rgba(220, 200, 160));
       c.fill_rect(18, 22, 5, 7, rgba(90, 60, 30));
     }},
    {"play_time", rgba(30, 50, 80), [](Canvas& c) {
       c.disc(20, 19, 10, rgba(240, 240, 250));
       c.ring(20, 19, 10, 1.5, rgba(60, 60, 80));
       c.line(20, 19, 20, 12, 1.8, rgba(40, 40, 60));
       c.line(20, 19, 25, 21, 1.8, rgba(40, 40, 60));
     }},
    {"completing_sublevels", rgba(40, 70, 40), [](Canvas& c) {
       c.line(14, 8, 14, 30, 2, rgba(230, 230, 230));
       c.polygon({15, 9, 29, 13, 15, 18}, rgba(240, 70, 60));
     }},
    {"catching_bonuses", rgba(70, 50, 30), [](Canvas& c) {
       c.polygon(star_points(20, 15, 7, 3, 5, 0), rgba(255, 220, 80));
       c.polygon({9, 22, 31, 22, 27, 30, 13, 30}, rgba(200, 210, 230));
     }},
    {"quick_complete_sublevels", rgba(30, 60, 80), [](Canvas& c) {
       // The bolt's points are given around (0, 0) and placed about the face's centre (20, 19);
       // the list is static, so it is built once.
       static const std::vector<double> bolt = {-1, -10, 6, -10, 1, -2, 6, -2, -5, 11, -1, 1, -6, 1};
       c.polygon(placed(bolt, 20, 19, 1, 0), rgba(255, 240, 90));
     }},
    {"game_complete", rgba(70, 50, 20), [](Canvas& c) {
       // A crown outline whose points alternate between the base at y 26 and the tips at y 10 and
       // 12.
       c.polygon({9, 26, 9, 12, 14, 19, 20, 10, 26, 19, 31, 12, 31, 26}, rgba(255, 210, 60));
     }},
    {"game_complete_without_continues", rgba(70, 50, 20), [](Canvas& c) {
       // The same crown raised by a few pixels to leave room for the digit under it.
       c.polygon({9, 20, 9, 9, 14, 15, 20, 7, 26, 15, 31, 9, 31, 20}, rgba(255, 210, 60));
       label(c, "1", 11, 31, rgba(255, 255, 255));
     }},
    {"game_complete_without_lost_life", rgba(70, 30, 40), [](Canvas& c) {
       c.disc(15, 16, 5.5, rgba(240, 60, 80));
       c.disc(25, 16, 5.5, rgba(240, 60, 80));
       c.polygon({9.8, 18.5, 30.2, 18.5, 20, 30}, rgba(240, 60, 80));
     }},
    {"prize_place", rgba(60, 50, 20), [](Canvas& c) {
       c.polygon({11, 9, 29, 9, 27, 19, 22, 23, 22, 27, 26, 29, 14, 29, 18, 27, 18, 23, 13, 19}, rgba(255, 200, 50));
       c.ring(10, 13, 3, 1.3, rgba(255, 200, 50));
       c.ring(30, 13, 3, 1.3, rgba(255, 200, 50));
     }},
};

// Bronze, silver, gold.
constexpr Rgba kMetals[] = {rgba(196, 120, 56), rgba(196, 200, 214), rgba(250, 200, 40)};

// Painted back to front: a darker rim, the shaded metal, the face disc, a faint highlight above
// the centre, the sign, then grade + 1 pips.
Canvas medal(const Kind& kind, int grade) {
  Canvas c(kSize, kSize);
  // grade indexes kMetals, so it must be 0, 1 or 2.
  const Rgba metal = kMetals[grade];
  c.disc(kMid, kMid, 19.5, shade(metal, 0.55));
  c.sphere(kMid, kMid, 18, metal, -2.4);
  c.disc(kMid, kMid, 14, kind.face);
  c.glow(kMid, kMid - 4, 10, rgba(255, 255, 255, 40));
  kind.sign(c);
  for (int p = 0; p <= grade; ++p) {
    // The pips centre on kMid; for grade 2, p = 0..2 gives x = 14, 20 and 26, and grade 0 gives a
    // single pip at 20.
    const double x = kMid + (p - grade / 2.0) * 6;
    // y 35.5 puts the pips in the rim's band, below the face disc, which ends at y 34.
    c.disc(x, 35.5, 2.2, shade(metal, 0.45));
    c.disc(x, 35.5, 1.5, shade(metal, 1.3));
  }
  return c;
}

void medals(DataSet& data) {
  // kMedals must be tuple-like, as std::array is, for tuple_size to give its length here.
  static_assert(std::size(kKinds) == std::tuple_size<decltype(kMedals)>::value, "a sign per medal kind");
  // Names are compared index by index, so a misplaced entry throws at that kind after the earlier
  // kinds' images have been added.
  for (std::size_t k = 0; k < kMedals.size(); ++k) {
    const Kind& kind = kKinds[k];
    // The signs follow the program's kind order.
    if (std::string(kind.name) != kMedals[k].name)
      throw std::runtime_error(std::string("medal sign for ") + kind.name + " stands at kind " + kMedals[k].name);
    for (int g = 0; g < 3; ++g) {
      // The id adds the grade's digit, e.g. consume_red0 for the bronze medal and consume_red2 for
      // the gold one.
      const std::string id = std::string(kind.name) + std::to_string(g);
      data.image("menu/game/medals/" + id, "medals/" + id + ".png", medal(kind, g));
    }
  }
}

} // namespace

DATAGEN_STEP(510, "medals", medals);

} // namespace datagen
