// The menus' skin sections: where every control sits, its style and colours,
// the dialogs, the default best results and the medal norms.
#include <string>

#include "datagen/DataSet.h"
#include "datagen/GameNames.h"
#include "datagen/MenuLayout.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

// Writes the box as two attributes, position {x, y} and dimensions {w, h}; set returns the
// element, so the calls chain.
void place(XmlElement& e, const Box& b) { e.set("position", {b.x, b.y}).set("dimensions", {b.w, b.h}); }

void screen(XmlElement& e) { place(e, Box{0, 0, kScreenW, kScreenH}); }

// An image-text push button of a style, captioned by "menu/buttons/" + caption.
void text_button(XmlElement& e, int x, int y, const char* style, const char* caption) {
  // Only the position is set here; the button's size comes from the "buttons/<style>" section that
  // styles() writes.
  e.set("position", {x, y}).set("type", style).set("text_path", caption);
}

// The %state% placeholder is stored as written.
void sound(XmlElement& e) { e.at("sound").set("path", "sounds/ui/button_%state%.wav"); }

// Buttons of one style in a row centred on the width `span` starting at x0.
template <std::size_t N>
void button_row(XmlElement& section, int x0, int span, int y, const char* style,
                const std::pair<const char*, const char*> (&buttons)[N]) {
  // The first letter picks the width: 'l' gives 128, any other style 96.
  const int w = style[0] == 'l' ? kLargeW : kSmallW;
  const int gap = 16;
  // Three large buttons take 3 × 128 + 2 × 16 = 416; in a 440-wide dialog the row starts at (440 −
  // 416) / 2 = 12, then 156 and 300. A row wider than span starts left of x0.
  const int total = int(N) * w + (int(N) - 1) * gap;
  int x = x0 + (span - total) / 2;
  for (const auto& [suffix, caption] : buttons) {
    // The first of each pair names the child element, the second is the caption.
    text_button(section.at(suffix), x, y, style, caption);
    x += w + gap;
  }
}

void main_menu(XmlElement& skin) {
  XmlElement& main = skin.at("main");
  screen(main);
  // Each of the seven buttons takes its box from kMainButtons, the same table the background's
  // panel is drawn around.
  for (const MainButton& b : kMainButtons) {
    place(main.at(b.name), b.box);
    sound(main.at(b.name));
  }
  main.at("welcome").set("position", {0, kWelcomeY}).set("color", {255, 236, 170});
  main.at("publisher").set("position", {kPublisherLogo.x, kPublisherLogo.y}).set("scale", "1");
  main.at("developer").set("position", {kDeveloperLogo.x, kDeveloperLogo.y}).set("scale", "1");
}

void loading(XmlElement& skin) {
  XmlElement& s = skin.at("loading");
  screen(s);
  place(s.at("progress"), kLoadingBar);
  place(s.at("progress-background"), kLoadingFrame);
  place(s.at("continue"), kLoadingContinue);
  sound(s.at("continue"));
}

void styles(XmlElement& skin) {
  // Sections given type "standard" in dialogs() take this 440×280 box, title colour and position,
  // and text colour.
  XmlElement& dialog = skin.at("dialogs/standard");
  place(dialog, Box{0, 0, kDialogW, kDialogH});
  dialog.at("title").set("color", {255, 230, 150}).set("position", {0, kDialogTitleY});
  dialog.at("text").set("color", {235, 235, 245});

  struct Style {
    const char* name;
    int w, h;
  };
  // Both styles share the same four state colours and differ only in size.
  for (const Style& s : {Style{"large", kLargeW, kLargeH}, Style{"small", kSmallW, kSmallH}}) {
    XmlElement& e = skin.at(std::string("buttons/") + s.name);
    // Raw: the button takes it as written, with no data folder before it.
    e.set("dimensions", {s.w, s.h}).set("sound_path", "data/sounds/ui/button_%state%.wav");
    e.at("normal").set("color", {240, 240, 250});
    e.at("active").set("color", {255, 255, 210});
    e.at("selected").set("color", {255, 220, 120});
    e.at("disabled").set("color", {140, 140, 150});
  }
}

void dialogs(XmlElement& skin) {
  using B = std::pair<const char*, const char*>;
  // Marks the section as a standard dialog and puts its text at y 78, then returns it so
  // button_row can fill it.
  auto dialog = [&](const char* name) -> XmlElement& {
    XmlElement& s = skin.at(name);
    s.set("type", "standard");
    // x = 0: the text is centred across the screen and would shift by x.
    s.at("text").set("position", {0, kDialogTextY});
    return s;
  };
  const B gamemode[] = {{"campaign", "campaign"}, {"single", "single"}, {"back", "back"}};
  button_row(dialog("select-gamemode"), 0, kDialogW, kDialogButtonY, "large", gamemode);

  XmlElement& cont = dialog("continue-saved-game");
  const B continues[] = {{"load-saved-game", "load"}, {"start-new-game", "new-game"}, {"cancel", "cancel"}};
  button_row(cont, 0, kDialogW, kDialogButtonY, "large", continues);
  // The score and stage lines sit at y 120 and 150, between the text at 78 and the buttons at 214.
  cont.at("score").set("color", {255, 236, 170}).set("position", {0, 120});
  cont.at("game-stage").set("color", {255, 236, 170}).set("position", {0, 150});

  const B confirm[] = {{"ok", "ok"}, {"cancel", "cancel"}};
  XmlElement& remove = dialog("confirm-remove-player");
  button_row(remove, 0, kDialogW, kDialogButtonY, "large", confirm);
  remove.at("name").set("color", {255, 220, 120}).set("position", {0, 140});
  // Read by path or by the "id" attribute, the same font.
  remove.at("name/font").set("id", "menu/confirm-remove-player/name/font");
  button_row(dialog("confirm-close-game"), 0, kDialogW, kDialogButtonY, "large", confirm);
  button_row(dialog("confirm-remove-results"), 0, kDialogW, kDialogButtonY, "large", confirm);

  const B brk[] = {{"continue", "continue"}, {"options", "options"}, {"exit", "exit"}};
  button_row(dialog("game-break"), 0, kDialogW, kDialogButtonY, "large", brk);
  // The pause dialog gets only the type and the text position, no buttons.
  dialog("game-pause");
  const B lose[] = {{"continue", "continue"}};
  // One button: (440 − 128) / 2 puts it at x 156.
  button_row(dialog("lose-life"), 0, kDialogW, kDialogButtonY, "large", lose);
  const B failed[] = {{"restart", "restart"}, {"quit", "quit"}};
  button_row(dialog("mission-failed"), 0, kDialogW, kDialogButtonY, "large", failed);
}

// Each pair sets "color" on the named child; a list may hold four numbers, as the list box
// background does.
void colors(XmlElement& e, std::initializer_list<std::pair<const char*, std::initializer_list<int>>> list) {
  for (const auto& [name, rgb] : list) e.at(name).set("color", rgb);
}

void players(XmlElement& skin) {
  using B = std::pair<const char*, const char*>;
  XmlElement& select = skin.at("select-player");
  screen(select);
  const B buttons[] = {{"ok", "ok"}, {"new-player", "new-player"}, {"remove-player", "remove"}};
  // Row at y 472 across the whole screen: three large buttons starting at x (800 − 416) / 2 = 192.
  button_row(select, 0, kScreenW, kBottomButtonY - 60, "large", buttons);
  XmlElement& list = select.at("list-box");
  place(list, kPlayerList);
  colors(list, {{"background", {24, 30, 58, 220}},
                {"border", {150, 170, 230}},
                {"text", {230, 232, 245}},
                {"hilite", {255, 240, 160}},
                {"select", {70, 90, 170}},
                {"select_text", {255, 255, 255}}});
  XmlElement& bar = list.at("scrollbar");
  // The scroll bar is 20 wide and as tall as the list (288); the background's shaded frame adds
  // kScrollBarW to cover it.
  bar.set("dimensions", {kScrollBarW, kPlayerList.h});
  bar.at("thumb").set("dimensions", {kScrollBarW, kScrollThumbH});

  // A dialog, centred over the screen that asked for a name.
  XmlElement& add = skin.at("new-player");
  // The same 440×280 box as the standard dialog, so the dialog-sized background canvas fits it.
  place(add, Box{0, 0, kDialogW, kDialogH});
  XmlElement& edit = add.at("edit");
  // In dialog coordinates the edit box spans x 50–390, centred in the 440 width, and y 134–174.
  place(edit, kNameEdit);
  colors(edit, {{"background", {20, 26, 50}},
                {"border", {150, 170, 230}},
                {"text", {240, 240, 250}},
                {"hilite", {70, 90, 170}},
                {"hilite_text", {255, 255, 255}}});
  const B confirm[] = {{"ok", "ok"}, {"cancel", "cancel"}};
  // Two large buttons total 272, so they sit at x 84 and 228.
  button_row(add, 0, kDialogW, kDialogButtonY, "large", confirm);
}

void options(XmlElement& skin) {
  using B = std::pair<const char*, const char*>;
  XmlElement& s = skin.at("options");
  screen(s);
  const B buttons[] = {{"ok", "ok"}, {"cancel", "cancel"}, {"credits", "credits"}};
  // At y 492: ok, cancel and credits at x 192, 336 and 480.
  button_row(s, 0, kScreenW, kBottomButtonY - 40, "large", buttons);
  place(s.at("music"), kMusicBar);
  place(s.at("sound"), kSoundBar);
  place(s.at("full-screen"), kFullScreenCheck);
  place(s.at("acceleration"), kAccelerationCheck);
  place(s.at("custom-cursors"), kCustomCursorsCheck);
  s.at("measuring-sound").set("path", "sounds/ui/measure.wav");

  XmlElement& credits = skin.at("credits");
  screen(credits);
  // Centred: (800 − 128) / 2 = 336, at y 532.
  text_button(credits.at("ok"), (kScreenW - kLargeW) / 2, kBottomButtonY, "large", "ok");
}

void help(XmlElement& skin) {
  XmlElement& s = skin.at("help");
  screen(s);
  s.set("static_effects_size", "2").set("movable_effects_size", "1");
  text_button(s.at("ok"), (kScreenW - kLargeW) / 2, kBottomButtonY, "large", "ok");
  // The same box the help background draws its "show again" label beside.
  place(s.at("show-again"), kHelpShowAgain);
}

// The same border and padding go to three tooltips: mission-complete, the campaign sub-level
// button and the trophy room.
void tooltip(XmlElement& e) {
  e.at("border").set("left", 8).set("top", 8).set("right", 8).set("bottom", 8);
  e.at("padding").set("left", 10).set("top", 6).set("right", 10).set("bottom", 6);
  e.at("text").set("color", {250, 246, 226});
}

void statistics(XmlElement& skin) {
  XmlElement& s = skin.at("mission-complete");
  screen(s);
  text_button(s.at("ok"), (kScreenW - kLargeW) / 2, kBottomButtonY, "large", "ok");
  s.at("game-stage").set("color", {255, 230, 150}).set("position", {0, 92});
  s.at("titles").set("color", {200, 210, 255}).set("position", {kStatsNameX, kStatsTitleY});
  // Position, row height and both column x values are the constants the background uses for the
  // rule and row bands.
  s.at("table")
      .set("color", {235, 235, 245})
      .set("position", {kStatsNameX, kStatsTableY})
      .set("string_height", kStatsRowH)
      .set("column1", kStatsColumn1)
      .set("column2", kStatsColumn2)
      .set("tooltip_width", 90);
  tooltip(s.at("tooltip"));
  tooltip(skin.at("campaign/sublevel-button/tooltip"));
}

void results(XmlElement& skin) {
  XmlElement& s = skin.at("best-results");
  screen(s);
  // The "cancel" element is captioned "back"; the two buttons sit at x 264 and 408.
  const std::pair<const char*, const char*> buttons[] = {{"cancel", "back"}, {"clear", "clear"}};
  button_row(s, 0, kScreenW, kBottomButtonY, "large", buttons);
  // Names and scores start at y 118 and step 38 per row, the same values the background uses for
  // the ranks.
  s.at("name").set("position", {kResultsNameX, kResultsTop}).set("offset", {0, kResultsStep}).set("color", {240, 240, 250});
  s.at("score").set("position", {kResultsScoreX, kResultsTop}).set("offset", {0, kResultsStep}).set("color", {255, 220, 120});
  s.at("name/font").set("id", "menu/best-results/name/font");
  s.at("score/font").set("id", "menu/best-results/score/font");
  // Default scores fall from 50000 for player1 to 10000 for player5.
  for (int n = 1; n <= 5; ++n)
    s.at("default/player" + std::to_string(n)).set("score", 60000 - 10000 * n);
}

// Thresholds for the group medals (0–2), exact counts for the rest; play time
// in seconds; a quick sub-level by time and count.
struct Norm {
  const char* name;
  // Three semicolon-separated numbers, one per grade, or null when the norm has no count.
  const char* value;
  // The same form for times in seconds, or null when unused.
  const char* time;
};
// Only quick_complete_sublevels sets both fields; play_time sets only a time.
const Norm kNorms[] = {
    {"consume_red", "6;9;12", nullptr},
    {"consume_grey", "6;9;12", nullptr},
    {"consume_white", "6;9;12", nullptr},
    {"chain", "10;20;35", nullptr},
    {"knock_gorvath_red", "3;6;10", nullptr},
    {"knock_gorvath_grey", "3;6;10", nullptr},
    {"knock_gorvath_white", "3;6;10", nullptr},
    {"sniper_shot_grey", "3;10;25", nullptr},
    {"sniper_shot_red", "3;10;25", nullptr},
    {"sniper_shot_white", "3;10;25", nullptr},
    {"indirect", "5;15;30", nullptr},
    {"combo", "3;5;8", nullptr},
    {"jewels", "3;10;25", nullptr},
    {"gorvaths_destroying_sublevel", "1;2;3", nullptr},
    {"gorvaths_destroying_global", "5;15;30", nullptr},
    {"gorvaths_back_home", "1;3;5", nullptr},
    {"play_time", nullptr, "1800;7200;18000"},
    {"completing_sublevels", "3;6;9", nullptr},
    {"catching_bonuses", "20;60;150", nullptr},
    {"quick_complete_sublevels", "1;3;6", "120;90;60"},
};

void trophy_room(XmlElement& skin) {
  XmlElement& s = skin.at("trophy-room");
  screen(s);
  text_button(s.at("ok"), (kScreenW - kLargeW) / 2, kBottomButtonY, "large", "ok");
  XmlElement& medals = s.at("medals");
  for (std::size_t kind = 0; kind < kMedals.size(); ++kind) {
    // Grades step 44 px to the right: kind 0, grade 2 lands at x 128, y 104.
    const int col = int(kind) / 6, row = int(kind) % 6;
    for (int grade = 0; grade < 3; ++grade)
      place(medals.at(std::string(kMedals[kind].name) + "/level" + std::to_string(grade)),
            Box{kTrophyLeft + col * kTrophyColumnW + grade * (kMedalSize + 4), kTrophyTop + row * kTrophyRowH,
                kMedalSize, kMedalSize});
  }
  medals.at("num").set("color", {255, 255, 255}).set("offset", {28, 30});
  for (const Norm& n : kNorms) {
    XmlElement& norm = medals.at(std::string(n.name) + "/norm");
    // A null field writes no attribute.
    if (n.value) norm.set("value", n.value);
    if (n.time) norm.set("time", n.time);
  }
  tooltip(s.at("tooltip"));
}

void menu_skin(DataSet& data) {
  // Every function below adds its sections to this one element.
  XmlElement& skin = data.skin();
  main_menu(skin);
  loading(skin);
  styles(skin);
  dialogs(skin);
  players(skin);
  options(skin);
  help(skin);
  statistics(skin);
  results(skin);
  trophy_room(skin);
}

} // namespace

DATAGEN_STEP(300, "menu-skin", menu_skin);

} // namespace datagen
