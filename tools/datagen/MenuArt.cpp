// The menus' controls: cursors, the window icon, the logos, button styles,
// the dialog panel, list box, scroll bar, edit box, check boxes, slide bars,
// tooltip frames and the loading bar.
#include <cmath>
#include <string>

#include "datagen/ArtStyle.h"
#include "datagen/DataSet.h"
#include "datagen/MenuLayout.h"
#include "datagen/Step.h"
#include "datagen/Typefaces.h"

namespace datagen {

namespace {

using namespace palette;

// The framework centres a cursor image on the pointer, so the hot spot is the
// middle of a 64×64 image and each shape is drawn from there.
constexpr int cursor_size = 64;
// hot is 32; cursor_size / 2 is integer division, which is exact because 64 is even.
constexpr double hot = cursor_size / 2;

// Takes the x,y list by value, shifts every coordinate by hot and returns the copy, so a shape
// drawn around (0, 0) lands around the hot spot.
std::vector<double> from_hot_spot(std::vector<double> xy) {
  for (double& v : xy) v += hot;
  return xy;
}

void cursors(DataSet& data) {
  // The arrow's tip is at (0, 0) before the shift, so after it the tip sits exactly on the hot
  // spot at (32, 32).
  const std::vector<double> arrow =
      from_hot_spot({0, 0, 0, 21, 5.5, 16, 9.5, 25, 13, 23.5, 9, 15, 16, 15});
  Canvas pointer(cursor_size, cursor_size);
  std::vector<double> shadow = arrow;
  // Adding 1.5 to every x and y moves the shadow down and to the right.
  for (std::size_t k = 0; k < shadow.size(); ++k) shadow[k] += 1.5;
  pointer.polygon(shadow, rgba(0, 0, 0, 90));
  pointer.polygon(arrow, rgba(20, 20, 30));
  // The white fill is inset from the dark arrow, so the arrow shows as its outline.
  pointer.polygon(from_hot_spot({1.6, 3.5, 1.6, 17.5, 6, 13.2, 10.2, 21.8, 11.2, 21.3, 7.2, 13.5, 12.4, 13.5}),
                  rgba(255, 255, 255));
  data.image("cursor/pointer", "cursor/pointer.png", pointer);

  // A pointing hand: the fingertip at the hot spot.
  Canvas hand(cursor_size, cursor_size);
  // With h = hot − 3 the finger's line starts at h + 3, which is the hot spot itself.
  const double h = hot - 3;
  // The dark strokes are drawn first and the narrower skin strokes over them, leaving an outline
  // of (6.5 − 4) / 2 = 1.25 pixels on each side of the finger.
  hand.line(h + 3, h + 3, h + 11, h + 11, 6.5, rgba(20, 20, 30));
  hand.round_rect(h + 8, h + 10, 18, 18, 6, rgba(20, 20, 30));
  hand.line(h + 3, h + 3, h + 11, h + 11, 4, rgba(255, 236, 214));
  hand.round_rect(h + 9.5, h + 11.5, 15, 15, 5, rgba(255, 236, 214));
  for (int k = 0; k < 3; ++k)
    hand.line(h + 13 + k * 4, h + 14, h + 13 + k * 4, h + 20, 1, rgba(150, 120, 100));
  data.image("cursor/hand", "cursor/hand.png", hand);

  // A closed hand holding something, its grip at the hot spot.
  Canvas drag(cursor_size, cursor_size);
  // With d = hot − 4 the gold disc's centre at d + 4 is the hot spot.
  const double d = hot - 4;
  drag.disc(d + 4, d + 4, 4, rgba(255, 214, 110));
  drag.round_rect(d + 4, d + 4, 22, 20, 8, rgba(20, 20, 30));
  drag.round_rect(d + 5.5, d + 5.5, 19, 17, 7, rgba(255, 236, 214));
  for (int k = 0; k < 4; ++k) drag.line(d + 9 + k * 4, d + 7, d + 9 + k * 4, d + 13, 1, rgba(150, 120, 100));
  data.image("cursor/dragging", "cursor/dragging.png", drag);

  // A sight centred on the hot spot.
  Canvas aim(cursor_size, cursor_size);
  // A dark ring under a thinner red one keeps the sight visible on light and dark backgrounds.
  aim.ring(hot, hot, 14, 2.5, rgba(20, 20, 30));
  aim.ring(hot, hot, 13.2, 1.2, rgba(255, 90, 70));
  // Each arm runs from 6 to 22 pixels out, leaving a gap around the centre dot.
  aim.line(hot - 22, hot, hot - 6, hot, 2, rgba(255, 90, 70));
  aim.line(hot + 6, hot, hot + 22, hot, 2, rgba(255, 90, 70));
  aim.line(hot, hot - 22, hot, hot - 6, 2, rgba(255, 90, 70));
  aim.line(hot, hot + 6, hot, hot + 22, 2, rgba(255, 90, 70));
  aim.disc(hot, hot, 2.5, rgba(255, 230, 120));
  data.image("cursor/aiming", "cursor/aiming.png", aim);
}

// Laid out on a 32-unit grid and scaled by size / 32, so emblem(32) and emblem(64) share one
// design.
Canvas emblem(int size) {
  Canvas c(size, size);
  const double s = size / 32.0;
  c.round_gradient(0.5 * s, 0.5 * s, 31 * s, 31 * s, 7 * s, rgba(70, 60, 150), rgba(20, 22, 60));
  c.sphere(12 * s, 13 * s, 7 * s, rgba(220, 50, 50), -2.3);
  c.sphere(21 * s, 18 * s, 6 * s, rgba(60, 170, 70), -2.3);
  c.sphere(13 * s, 23 * s, 5 * s, rgba(60, 110, 230), -2.3);
  return c;
}

void icon_and_logos(DataSet& data) {
  // The icon is only written as a file; no manifest id is added for it here.
  data.write_png("data/gui/icon.png", emblem(32));
  Typefaces& t = Typefaces::get();

  struct Logo {
    const char* who;
    const char* name;
    const char* role;
    Box small;
    Rgba glow;
  };
  const Logo logos[] = {{"publisher", "Orvanel", "presents", kPublisherLogo, rgba(90, 180, 255)},
                        {"developer", "Vorsk Works", "a game by", kDeveloperLogo, rgba(255, 170, 80)}};
  for (const Logo& l : logos) {
    // A full-screen splash on black: a glow, the emblem drawn at 128 pixels with its centre at x
    // 400 (336 + 64), the role above and the name below.
    Canvas big(kScreenW, kScreenH, rgba(0, 0, 0));
    big.glow(400, 280, 260, shade(l.glow, 0.5));
    big.draw_scaled(emblem(64), 336, 150, 128, 128);
    t.draw_centered(big, Face::Regular, 20, 400, 340, l.role, rgba(200, 200, 210));
    t.draw_centered(big, Face::Bold, 48, 400, 400, l.name, rgba(255, 255, 255));
    // The large logo goes straight to data/gui/logo without a manifest id; only the small panel
    // below is passed to data.image.
    data.write_png(std::string("data/gui/logo/") + l.who + ".png", big);

    // The small panel takes its size from the layout's box, and its text is centred on the box's
    // width.
    Canvas small(l.small.w, l.small.h);
    small.round_gradient(0, 0, l.small.w, l.small.h, 10, rgba(30, 34, 70, 220), rgba(12, 14, 36, 220));
    small.round_frame(0, 0, l.small.w, l.small.h, 10, 1.5, shade(l.glow, 0.9));
    t.draw_centered(small, Face::Regular, 11, l.small.w / 2, 17, l.role, rgba(190, 195, 215));
    t.draw_centered(small, Face::Bold, 16, l.small.w / 2, 40, l.name, rgba(255, 255, 255));
    data.image(std::string("menu/main/") + l.who, std::string("menu/main/") + l.who + ".png", small);
  }
}

void button_styles(DataSet& data) {
  struct Style {
    const char* name;
    int w, h;
  };
  // Each style gets four faces, where kButtonStates[k] names the file and ButtonState(k) picks the
  // look, so both must list the states in the same order.
  for (const Style& s : {Style{"large", kLargeW, kLargeH}, Style{"small", kSmallW, kSmallH}})
    for (int k = 0; k < 4; ++k) {
      const std::string state = kButtonStates[k];
      // The caption is the program's; the face has none.
      data.image(std::string("menu/buttons/") + s.name + "/" + state,
                 std::string("menu/buttons/") + s.name + "_" + state + ".png", button_face(s.w, s.h, ButtonState(k)));
    }
  // The main menu's buttons bake their caption into the face at size 20, unlike the shared styles
  // above.
  for (const MainButton& b : kMainButtons)
    for (int k = 0; k < 4; ++k)
      data.image(std::string("menu/main/") + b.name + "/" + kButtonStates[k],
                 std::string("menu/main/") + b.name + "_" + kButtonStates[k] + ".png",
                 button_face(b.box.w, b.box.h, ButtonState(k), b.caption, 20));
  for (int k = 0; k < 4; ++k)
    data.image(std::string("menu/loading/continue/") + kButtonStates[k],
               std::string("menu/loading/continue_") + kButtonStates[k] + ".png",
               button_face(kLoadingContinue.w, kLoadingContinue.h, ButtonState(k), "Continue", 20));
}

void dialog_and_lists(DataSet& data) {
  data.image("menu/dialogs/standard/background", "menu/dialogs/standard.png", panel(kDialogW, kDialogH, true));

  // Scroll bar: thumbs, track and arrow buttons.
  const char* thumbs[3] = {"thumb_normal", "thumb_active", "thumb_selected"};
  // Indexed like thumbs; the arrow buttons below reuse these three colours with the first three
  // names in kButtonStates.
  const Rgba thumb_colors[3] = {kButton, kButtonActive, kButtonSelected};
  for (int k = 0; k < 3; ++k) {
    Canvas thumb(kScrollBarW, kScrollThumbH);
    thumb.round_gradient(2, 1, kScrollBarW - 4, kScrollThumbH - 2, 6, shade(thumb_colors[k], 1.4),
                         shade(thumb_colors[k], 0.75));
    for (int g = -1; g <= 1; ++g)
      thumb.line(6, kScrollThumbH / 2 + g * 4, kScrollBarW - 6, kScrollThumbH / 2 + g * 4, 1, rgba(255, 255, 255, 110));
    data.image(std::string("menu/select-player/list-box/scrollbar/") + thumbs[k],
               std::string("menu/select-player/scroll_") + thumbs[k] + ".png", thumb);
  }
  // The track is as tall as the player list.
  Canvas track(kScrollBarW, kPlayerList.h);
  track.round_rect(4, 0, kScrollBarW - 8, kPlayerList.h, 6, rgba(10, 12, 30, 200));
  track.round_frame(4, 0, kScrollBarW - 8, kPlayerList.h, 6, 1, rgba(150, 170, 235, 120));
  data.image("menu/select-player/list-box/scrollbar/background", "menu/select-player/scroll_track.png", track);
  for (int up = 0; up < 2; ++up)
    for (int k = 0; k < 3; ++k) {
      Canvas b(kScrollBarW, kScrollButtonH);
      b.round_gradient(1, 1, kScrollBarW - 2, kScrollButtonH - 2, 5, shade(thumb_colors[k], 1.3),
                       shade(thumb_colors[k], 0.8));
      // d flips the arrow: for down (d = 1) the base is 3 pixels above cy and the point 4 pixels
      // below it, and up mirrors this.
      const double cy = kScrollButtonH / 2.0, d = up ? -1 : 1;
      b.polygon({5, cy - 3 * d, kScrollBarW - 5.0, cy - 3 * d, kScrollBarW / 2.0, cy + 4 * d}, rgba(255, 255, 255));
      const std::string dir = up ? "up" : "down";
      data.image("menu/select-player/list-box/scrollbar/buttons/" + dir + "/" + kButtonStates[k],
                 "menu/select-player/scroll_" + dir + "_" + kButtonStates[k] + ".png", b);
    }

  Canvas edit(kNameEdit.w, kNameEdit.h);
  edit.round_rect(0, 0, kNameEdit.w, kNameEdit.h, 8, rgba(12, 16, 38, 235));
  edit.round_frame(0, 0, kNameEdit.w, kNameEdit.h, 8, 2, kPanelEdge);
  data.image("menu/new-player/edit", "menu/new-player/edit.png", edit);
}

// Eight check-box looks shared by every check box of the menus.
void check_boxes(DataSet& data) {
  const char* names[8] = {"normal", "active", "selected", "disabled",
                          "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
  const Rgba rims[4] = {kPanelEdge, rgba(255, 240, 170), kButtonSelected, kButtonDisabled};
  std::vector<std::string> files;
  for (int k = 0; k < 8; ++k) {
    Canvas c(kCheckSize, kCheckSize);
    c.round_rect(1, 1, kCheckSize - 2, kCheckSize - 2, 6, rgba(12, 16, 38, 235));
    c.round_frame(1, 1, kCheckSize - 2, kCheckSize - 2, 6, 2, rims[k % 4]);
    // k 0..3 are the unchecked looks and 4..7 the checked ones; k % 4 picks the rim, so both
    // halves keep the state order, and only checked-disabled (k = 7) gets a grey tick.
    if (k >= 4) {
      const Rgba tick = k == 7 ? rgba(140, 140, 150) : rgba(120, 230, 120);
      c.line(8, 15, 13, 21, 3.2, tick);
      c.line(13, 21, 23, 8, 3.2, tick);
    }
    // files keeps each path, so the loop below can pair it with names by the same index k.
    files.push_back(std::string("menu/check_") + names[k] + ".png");
    data.write_png("data/gui/" + files.back(), c);
  }
  // Each of the four check boxes gets eight ids pointing at the shared files: 32 entries over 8
  // files.
  for (const char* box : {"menu/options/full-screen", "menu/options/acceleration", "menu/options/custom-cursors",
                          "menu/help/show-again"})
    for (int k = 0; k < 8; ++k) data.manifest().add_image(std::string(box) + "/" + names[k], files[std::size_t(k)]);
}

// The thumb and track are written once and registered under both bars' ids; the track takes the
// music bar's size for both bars.
void slide_bars(DataSet& data) {
  Canvas thumb(kSlideThumbW, kSlideThumbH);
  thumb.round_gradient(1, 1, kSlideThumbW - 2, kSlideThumbH - 2, 6, rgba(255, 236, 160), rgba(200, 140, 40));
  thumb.round_frame(1, 1, kSlideThumbW - 2, kSlideThumbH - 2, 6, 1.2, rgba(90, 60, 20));
  Canvas track(kMusicBar.w, kMusicBar.h);
  // The track is an 8-pixel strip centred vertically in the bar's box and inset 2 pixels at each
  // end.
  track.round_rect(2, kMusicBar.h / 2.0 - 4, kMusicBar.w - 4, 8, 4, rgba(10, 12, 30, 220));
  track.round_frame(2, kMusicBar.h / 2.0 - 4, kMusicBar.w - 4, 8, 4, 1, kPanelEdge);
  data.write_png("data/gui/menu/options/thumb.png", thumb);
  data.write_png("data/gui/menu/options/track.png", track);
  for (const char* bar : {"music", "sound"}) {
    data.manifest().add_image(std::string("menu/options/") + bar + "/thumb", "menu/options/thumb.png");
    data.manifest().add_image(std::string("menu/options/") + bar + "/track", "menu/options/track.png");
  }
}

void tooltips_and_loading(DataSet& data) {
  // Nine-part source: 8-pixel borders around an 8×8 middle.
  Canvas frame(24, 24);
  // A 7-pixel corner radius stays inside the 8-pixel borders, so the middle can stretch without
  // showing a corner.
  frame.round_rect(0, 0, 24, 24, 7, rgba(40, 34, 20, 240));
  frame.round_frame(0, 0, 24, 24, 7, 1.5, kGold);
  data.write_png("data/gui/menu/tooltip.png", frame);
  // The three tooltips share one file under their own ids.
  for (const char* id : {"menu/campaign/sublevel-button/tooltip", "menu/mission-complete/tooltip",
                         "menu/trophy-room/tooltip"})
    data.manifest().add_image(id, "menu/tooltip.png");

  Canvas bar(kLoadingBar.w, kLoadingBar.h);
  bar.round_gradient(0, 0, kLoadingBar.w, kLoadingBar.h, 8, rgba(255, 226, 130), rgba(220, 120, 30));
  // A translucent white band over the top 40% of the bar gives it a gloss.
  bar.round_rect(3, 2, kLoadingBar.w - 6, kLoadingBar.h * 0.4, 5, rgba(255, 255, 255, 60));
  data.image("menu/loading/progress", "menu/loading/progress.png", bar);
  Canvas frame_bar(kLoadingFrame.w, kLoadingFrame.h);
  frame_bar.round_rect(0, 0, kLoadingFrame.w, kLoadingFrame.h, 12, rgba(10, 12, 30, 220));
  frame_bar.round_frame(0, 0, kLoadingFrame.w, kLoadingFrame.h, 12, 2, kPanelEdge);
  data.image("menu/loading/progress-background", "menu/loading/progress_frame.png", frame_bar);
}

// Runs each group in turn on the same DataSet; their ids must not overlap, because the manifest
// rejects an id given twice.
void menu_art(DataSet& data) {
  cursors(data);
  icon_and_logos(data);
  button_styles(data);
  dialog_and_lists(data);
  check_boxes(data);
  slide_bars(data);
  tooltips_and_loading(data);
}

} // namespace

DATAGEN_STEP(400, "menu-art", menu_art);

} // namespace datagen
