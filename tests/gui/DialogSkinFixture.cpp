/*
 * Builds the dialog part of a test skin on top of the files a PlayFieldFixture writes, then loads
 * it and puts a screen stack with a TestController over it. write_dialog_skin renders a bitmap
 * font of fixed-width glyphs and its layout script, then adds dialog sections to Skin.xml, texts
 * to en.xml, and font and image entries to resources.xml, each just before the file's last closing
 * tag. reload_skin has to follow any such write: it tears down the screen system and the Skin
 * singleton and builds them again. The message helpers hand window messages straight to the screen
 * system's translation, as the application does.
 */
#include "DialogSkinFixture.h"

#include <cstdlib>

#include "framework/imagelib/ImageLib.h"
#include "platform/messages.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/Skin.h"

namespace gui_test {

namespace {

// Every character a fixture text or a text key uses.
const std::string letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -:%!.?/@_,()";
constexpr int letter_height = 10;

// Inserts at the last occurrence of mark, so text lands inside the outermost element even if the
// mark also appears earlier. A missing mark fails the test and leaves the file unwritten.
void insert_before_last(const testsupport::TempDir& dir, const std::string& file,
                        const std::string& mark, const std::string& text) {
  std::string content = dir.read(file);
  const std::size_t at = content.rfind(mark);
  ASSERT_NE(at, std::string::npos) << file << " has no " << mark;
  content.insert(at, text);
  dir.write(file, content);
}

// Lays the glyphs side by side in the order of letters, each letter_width by letter_height; glyph
// i starts at x = 6 * i, so 'C' (i = 2) covers x 12 to 17.
void write_letter_font(const testsupport::TempDir& dir) {
  ImageLib::Image raster;
  const int w = letter_width * static_cast<int>(letters.size());
  raster.mWidth = w;
  raster.mHeight = letter_height;
  raster.mBits = static_cast<std::uint32_t*>(
      std::malloc(sizeof(std::uint32_t) * std::size_t(w * letter_height)));
  for (int y = 0; y < letter_height; ++y)
    for (int x = 0; x < w; ++x)
      raster.mBits[y * w + x] = x % letter_width == letter_width - 1 ? 0u : 0xFFFFFFFFu;
  ASSERT_TRUE(ImageLib::WritePng(dir.file("images/letters.png"), raster));
  std::string chars, map, widths;
  // Builds three matching lists, one entry per letter in the same order: the character, its
  // rectangle in letters.png, and its advance.
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::string sep = i == 0 ? "" : ", ";
    chars += sep + "'" + letters[i] + "'";
    map += sep + "(" + std::to_string(letter_width * int(i)) + ", 0, " +
           std::to_string(letter_width) + ", " + std::to_string(letter_height) + ")";
    widths += sep + std::to_string(letter_width);
  }
  dir.write("images/letters.txt",
            "SetDefaultPointSize 10;\n"
            "CreateLayer Body; LayerSetImage Body 'letters.png'; LayerSetAscent Body 8;\n"
            "Define Chars (" + chars + ");\n"
            "LayerSetImageMap Body Chars (" + map + ");\n"
            "LayerSetCharWidths Body Chars (" + widths + ");\n");
}

std::string pos(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The "standard" type refers to the dialog style in skin_sections, and every dialog puts its text
// block at dialog_text_x, dialog_text_y.
std::string dialog_section(const std::string& name, const std::string& buttons) {
  return "<" + name + " type=\"standard\"><text position=\"" +
         pos(dialog_text_x, dialog_text_y) + "\"/>" + buttons + "</" + name + ">\n";
}

// Every button sits at y 240 and uses the "large" style, which skin_sections sizes 120 by 30.
std::string button(const std::string& name, int x, const std::string& caption) {
  return "<" + name + " type=\"large\" text_path=\"" + caption + "\" position=\"" + pos(x, 240) +
         "\"/>";
}

const char* const skin_sections =
    "<buttons><large dimensions=\"120 30\"/></buttons>\n"
    "<dialogs><standard position=\"0 0\" dimensions=\"400 300\">"
    "<title color=\"255 255 0\" position=\"999 20\"/><text color=\"255 255 255\"/>"
    "</standard></dialogs>\n";

// Each of these ids is mapped to the letter font below, so every text these screens draw has
// glyphs.
const char* const font_ids[] = {
    "menu/dialogs/standard/title/font",       "menu/dialogs/standard/text/font",
    "menu/buttons/large/font",                "menu/mission-complete/game-stage/font",
    "menu/mission-complete/titles/font",      "menu/mission-complete/table/font",
    "menu/mission-complete/tooltip/font",
};

const char* const texts =
    "<buttons><continue>Continue</continue><options>Options</options><exit>Exit</exit>"
    "<restart>Restart</restart><quit>Quit</quit><ok>OK</ok></buttons>\n"
    "<game-break title=\"Game break\" text=\"Take a rest\"/>\n"
    "<game-pause title=\"Pause\" text=\"Click or press Space\"/>\n"
    "<lose-life title=\"Life lost\" text=\"Try again\"/>\n"
    "<mission-failed title=\"Mission failed\" text=\"Restart or quit?\"/>\n"
    "<mission-complete><game-stage-complete>Stage %stage% complete</game-stage-complete>"
    "<game-stage>Stage %stage%</game-stage></mission-complete>\n"
    "<stats-screen><statistics>Statistics</statistics><type>Type</type><your>Yours</your>"
    "<best>Best</best><score>Score</score><chains_number>Chains</chains_number>"
    "<combos_number>Combos</combos_number><indirect_number>Indirect</indirect_number>"
    "<sniper_number>Sniper</sniper_number><coins_number>Coins</coins_number>"
    "<words_number>Words</words_number><chain_max>Longest chain</chain_max>"
    "<combo_max>Longest combo</combo_max><indirect_max>Most indirect</indirect_max>"
    "<lifes_expend>Lives spent</lifes_expend><time_expend>Time</time_expend></stats-screen>\n";

} // namespace

void write_dialog_skin(const testsupport::TempDir& dir) {
  // The font files come first, since resources.xml below points its font ids at letters.txt.
  write_letter_font(dir);
  std::string skin = skin_sections;
  // With width 120, the buttons at x 10, 140 and 270 end at 130, 260 and 390, all inside the
  // 400-wide dialog.
  skin += dialog_section("game-break", button("continue", 10, "continue") +
                                           button("options", 140, "options") +
                                           button("exit", 270, "exit"));
  skin += dialog_section("game-pause", "");
  skin += dialog_section("lose-life", button("continue", 140, "continue"));
  skin += dialog_section("mission-failed",
                         button("restart", 60, "restart") + button("quit", 220, "quit"));
  skin += "<mission-complete position=\"0 0\" dimensions=\"" + pos(stats_width, stats_height) +
          "\">"
          "<ok type=\"large\" text_path=\"ok\" position=\"220 370\"/>"
          "<game-stage color=\"255 255 0\" position=\"" + pos(999, stats_caption_y) + "\"/>"
          "<titles color=\"200 200 200\" position=\"" + pos(999, stats_titles_y) + "\"/>"
          "<table color=\"255 255 255\" position=\"" + pos(stats_table_x, stats_table_y) +
          "\" string_height=\"" + std::to_string(stats_row_height) + "\" column1=\"" +
          std::to_string(stats_column1) + "\" column2=\"" + std::to_string(stats_column2) +
          "\" tooltip_width=\"" + std::to_string(stats_tooltip_width) + "\"/>"
          "<tooltip><border left=\"2\" top=\"2\" right=\"2\" bottom=\"2\"/>"
          "<text color=\"0 0 0\"/></tooltip>"
          "</mission-complete>\n";
  // All three files get their additions; nothing is loaded until reload_skin.
  insert_before_last(dir, "Skin.xml", "</menu>", skin);
  insert_before_last(dir, "en.xml", "</menu>", texts);
  std::string fonts;
  for (const char* id : font_ids)
    fonts += std::string("<Font id=\"") + id + "\" path=\"letters.txt\"/>\n";
  fonts += "<Image id=\"menu/mission-complete/tooltip\" path=\"frame.png\"/>\n";
  insert_before_last(dir, "resources.xml", "</Resources>", fonts);
}

DialogSkinFixture::DialogSkinFixture() {
  write_dialog_skin(dir);
  // The screen size is set before reload_skin loads the skin.
  vorsk::app::Skin::set_screen_size(800, 600);
  reload_skin();
}

// The old screen system goes first, then the Skin singleton, and only then is the ResourceManager
// replaced, so nothing built over the old resources outlives them.
void DialogSkinFixture::reload_skin() {
  system.reset();
  vorsk::app::Skin::destroy_instance();
  resources = std::make_unique<vorsk::app::ResourceManager>(&app);
  vorsk::app::Skin::create_and_load(resources.get(), "Common");
  system = std::make_unique<gui::ScreenSystem>(app.mWidgetManager, resources.get(), nullptr,
                                               nullptr);
  // The controller is asked for as a TestController, so the static_cast back to that type matches
  // what was made.
  boost::shared_ptr<gui::SessionControllerBase> c = system->get_controller<TestController>();
  system->set_controller(c);
  controller = static_cast<TestController*>(c.get());
}

// Drops the screen system before the fixture's other members are destroyed.
DialogSkinFixture::~DialogSkinFixture() { system.reset(); }

void DialogSkinFixture::message(std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam) {
  system->impl()->translate_message(msg, wparam, lparam);
}

// A key down followed by a key up with the same code, both delivered at once with no step between.
void DialogSkinFixture::key(std::uint32_t code) {
  message(platform::window::wm_keydown, code);
  message(platform::window::wm_keyup, code, static_cast<std::int32_t>(3u << 30));
}

// Press and release in one call, so the screens see both messages before the next step.
void DialogSkinFixture::left_click() {
  message(platform::window::wm_lbuttondown, 1);
  message(platform::window::wm_lbuttonup, 0);
}

void DialogSkinFixture::right_click() {
  message(platform::window::wm_rbuttondown, 2);
  message(platform::window::wm_rbuttonup, 0);
}

} // namespace gui_test
