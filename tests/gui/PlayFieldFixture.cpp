/*
 * Writes a small play-screen world into the temporary folder and loads it: a display interface
 * with an XRGB pixel layout and the 3-D path on, a resource manager, PNG strips and solids, a
 * digit image font, a resource manifest, skin attributes and texts. Only after every file exists
 * does the constructor point Skin at them and call create_and_load for the "Common" group, so the
 * writes must come first. The configuration is then emptied and the generator seeded with 1, so
 * every test starts from the same state. The destructor undoes this in reverse order.
 */
#include "PlayFieldFixture.h"

#include <cstdlib>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/imagelib/ImageLib.h"
#include "logic/Medals.h"
#include "platform/crt.h"
#include "support/AppWithDisplay.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/gui/Skin.h"

namespace gui_test {

namespace {

// Nine names in a fixed order: write_skin gives name i the text colour 10*(i+1) in red, so "wild"
// at index 8 gets "90 0 0". The manifest leaves "wild" out of the ball and colorbomb strips
// because ball-wild uses the four-cel region strip.
const char* const colour_names[] = {"red",  "green",  "blue",  "yellow", "black",
                                    "grey", "purple", "white", "wild"};

// Fills a w×h raster row by row, pixel (x, y) at index y*w+x, from the callback. The callback gets
// cel_width so numbered strips can tell which cel x falls in.
void write_png(const std::string& path, int w, int h, std::uint32_t (*pixel)(int x, int y, int cw),
               int cel_width) {
  ImageLib::Image raster;
  raster.mWidth = w;
  raster.mHeight = h;
  raster.mBits =
      static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * std::size_t(w * h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raster.mBits[y * w + x] = pixel(x, y, cel_width);
  ASSERT_TRUE(ImageLib::WritePng(path, raster)) << path;
}

// Colours a pixel by its cel: with cel_width 8, x=17 lies in cel 2 and gets cel_colour(2), whose
// red channel is 20+10*2 = 40.
std::uint32_t numbered(int x, int, int cel_width) { return cel_colour(x / cel_width); }
std::uint32_t solid(int, int, int) { return solid_colour; }
// Ten 4-pixel digit glyphs, each a white block.
std::uint32_t glyph(int x, int, int) { return x % 4 == 3 ? 0x00000000u : 0xFFFFFFFFu; }

// One single-row manifest entry of cols cels; image("door", "strip8.png", 8) gives <Image
// id="door" path="strip8.png" cols="8" rows="1"/>.
std::string image(const std::string& id, const char* file, int cols = 1) {
  return "<Image id=\"" + id + "\" path=\"" + file + "\" cols=\"" + std::to_string(cols) +
         "\" rows=\"1\"/>\n";
}

} // namespace

void reset_config() {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  // A load that cannot open its file leaves the store empty.
  store.load_file("");
  // Refreshes after the empty load, so values read afterwards come from the emptied store.
  store.refresh_values();
}

PlayFieldFixture::PlayFieldFixture() {
  // The interface must exist before the pixel layout and set_3d, which writes through
  // mDDInterface.
  app.mDDInterface = new Kit::DDInterface(&app);
  testsupport::SetPixelLayout(*app.mDDInterface, testsupport::PixelLayout::Xrgb8888);
  set_3d(true);
  // Created before the files are loaded, because create_and_load receives this manager's pointer.
  resources = std::make_unique<vorsk::app::ResourceManager>(&app);
  write_images();
  write_font();
  write_manifest();
  write_skin();
  write_texts();
  // Skin reads these paths when create_and_load runs, so they are all set before it.
  vorsk::app::Skin::set_attributes_file(dir.file("Skin.xml"));
  vorsk::app::Skin::set_text_file(dir.file("en.xml"));
  vorsk::app::Skin::set_resources_manifest_path(dir.file("resources.xml"));
  vorsk::app::Skin::set_data_directory(dir.file("data/"));
  vorsk::app::Skin::create_and_load(resources.get(), "Common");
  reset_config();
  // A fixed seed makes random choices in the game repeat from run to run.
  platform::crt::srand(1);
}

// The skin goes before the resource manager it was loaded through; the shared images are cleaned
// last.
PlayFieldFixture::~PlayFieldFixture() {
  vorsk::app::Skin::destroy_instance();
  resources.reset();
  app.CleanSharedImages();
}

void PlayFieldFixture::set_3d(bool on) { app.mDDInterface->mIs3D = on; }

// The empty images/.keep is written first, so the images folder exists before the PNGs are written
// into it by full path.
void PlayFieldFixture::write_images() {
  dir.write("images/.keep", "");
  // Strip sizes follow cel count times cel size: strip16 is 16×8 = 128 by 8 pixels, strip8 is
  // 80×10 and strip4 is 24×6. Solid images pass a cel width of 1, which solid ignores.
  write_png(dir.file("images/strip16.png"), ball_cels * ball_size, ball_size, numbered, ball_size);
  write_png(dir.file("images/strip8.png"), door_cels * 10, 10, numbered, 10);
  write_png(dir.file("images/strip4.png"), region_cels * 6, 6, numbered, 6);
  write_png(dir.file("images/solid8.png"), 8, 8, solid, 8);
  write_png(dir.file("images/platform.png"), platform_width, platform_height, solid, 1);
  write_png(dir.file("images/tall.png"), 10, lightning_height, solid, 1);
  write_png(dir.file("images/medal.png"), medal_size, medal_size, solid, 1);
  write_png(dir.file("images/frame.png"), 12, 12, solid, 1);
  // Ten 4-pixel glyphs side by side, 40×6, each with its last column transparent.
  write_png(dir.file("images/glyphs.png"), 40, 6, glyph, 4);
}

void PlayFieldFixture::write_font() {
  std::string chars, map, widths;
  // Builds three parallel comma-separated lists for the digits 0 to 9. For d=3 it adds '3', the
  // rectangle (12, 0, 4, 6) in glyphs.png and the width 4; d=0 gets no leading separator.
  for (int d = 0; d < 10; ++d) {
    const std::string sep = d == 0 ? "" : ", ";
    chars += sep + "'" + std::to_string(d) + "'";
    map += sep + "(" + std::to_string(4 * d) + ", 0, 4, 6)";
    widths += sep + "4";
  }
  dir.write("images/font.txt",
            "SetDefaultPointSize 10;\n"
            "CreateLayer Body; LayerSetImage Body 'glyphs.png'; LayerSetAscent Body 6;\n"
            "Define Chars (" +
                chars +
                ");\n"
                "LayerSetImageMap Body Chars (" +
                map +
                ");\n"
                "LayerSetCharWidths Body Chars (" +
                widths + ");\n");
}

void PlayFieldFixture::write_manifest() {
  // SetDefaults gives the images/ folder as the path for the entries that follow, so each Image
  // names only its file.
  std::string m = "<ResourceManifest><Resources id=\"Common\">\n<SetDefaults path=\"" +
                  dir.file("images/") + "\"/>\n";
  for (const char* c : colour_names)
    if (std::string(c) != "wild") m += image(std::string("ball-") + c, "strip16.png", ball_cels);
  for (const char* kind : {"bomb", "lightning", "aiming_hit"}) {
    m += image(std::string("ball-") + kind, "strip16.png", ball_cels);
    m += image(std::string("ball-") + kind + "_intensive", "strip16.png", ball_cels);
  }
  // These ids share the four-cel region strip instead of the sixteen-cel ball strip.
  for (const char* id : {"ball-wild", "wild_ball_stars", "ball_glowing_active",
                         "ball_glowing_passive", "gorvath_head", "gorvath_tail", "portal_end"})
    m += image(id, "strip4.png", region_cels);
  m += image("ball_shadow", "solid8.png");
  m += image("platform_shadow", "platform.png");
  m += image("platform", "platform.png");
  for (const char* c : colour_names) m += image(std::string("platform_ball_") + c, "solid8.png");
  for (const char* kind : {"bomb", "lightning", "aiming_hit"})
    m += image(std::string("platform_ball_") + kind, "solid8.png");
  for (int i = 0; i < 3; ++i)
    m += image("platform_lightning" + std::to_string(i), "strip4.png", region_cels);
  // Bonus ids that each get a rotation strip and a shadow. Jewels and letters are appended to this
  // list below.
  std::vector<std::string> bonuses = {
      "wild_ball", "slowing",     "go_back",  "stop", "bomb",       "lightning",
      "pull_in",   "intensifier", "progress", "coin", "aiming_hit", "sequence_acceleration",
      "colorbomb"};
  for (const char* c : colour_names)
    if (std::string(c) != "wild")
      m += image(std::string("colorbomb-") + c, "strip16.png", ball_cels);
  // Each of the three jewels becomes a bonus and also gets a glowing strip of its own.
  for (int i = 0; i < 3; ++i) {
    bonuses.push_back("jewel" + std::to_string(i));
    m += image("jewel" + std::to_string(i) + "_glowing", "strip4.png", region_cels);
  }
  for (int i = 0; i < 6; ++i) bonuses.push_back("letter_" + std::to_string(i));
  for (const std::string& b : bonuses) {
    // colorbomb gets only its shadow here, because its strips are the per-colour colorbomb entries
    // written above.
    if (b != "colorbomb") m += image(b, "strip16.png", ball_cels);
    m += image(b + "_shadow", "solid8.png");
  }
  m += image("door", "strip8.png", door_cels);
  m += image("lift", "medal.png");
  for (const char* id :
       {"star_tail", "star_shining", "catch_bonus_star_small", "catch_bonus_star_big",
        "explosion_center_star", "explosion_star0", "explosion_star1", "intensify_effect",
        "roll_in_center_star", "roll_in_star0", "roll_in_star1", "effect_level_complete",
        "effect_level_complete_explosion_star0", "effect_level_complete_explosion_star1",
        "effect_head_and_tail_destroing_star0", "effect_head_and_tail_destroing_star1",
        "effect_medal"})
    m += image(id, "strip4.png", region_cels);
  m += image("lightning_effect", "tall.png");
  m += image("lightning_intensive_effect", "tall.png");
  for (const char* c : colour_names)
    m += image(std::string("consuming_") + c, "strip4.png", region_cels);
  // Three grades of each medal kind, with ids built from medal_name(k) followed by 0, 1 or 2.
  for (int k = 0; k < vorsk::zv::logic::medal_kind_count; ++k)
    for (int g = 0; g < 3; ++g)
      m += image(
          std::string("menu/game/medals/") + vorsk::zv::logic::medal_name(k) + std::to_string(g),
          "medal.png");
  m += image("menu/trophy-room/tooltip", "frame.png");
  // Every font id points at the same digit font, so any text these fonts draw uses the 4-pixel
  // glyphs.
  for (const char* id : {"DebugFont", "BonusName", "Points", "level_complete_effect_points",
                         "menu/game/medals/font", "menu/trophy-room/tooltip/font"})
    m += std::string("<Font id=\"") + id + "\" path=\"font.txt\"/>\n";
  m += "</Resources></ResourceManifest>\n";
  dir.write("resources.xml", m);
}

void PlayFieldFixture::write_skin() {
  std::string colours;
  // One text colour element per colour name, with red rising 10, 20 … 90 and green and blue zero,
  // so no two share a colour.
  for (int i = 0; i < 9; ++i)
    colours += std::string("<") + colour_names[i] + " color=\"" + std::to_string(10 * (i + 1)) +
               " 0 0\"/>";
  dir.write(
      "Skin.xml",
      "<menu>\n"
      "<game>\n"
      "  <ball_shadow offset=\"2 3\"/>\n"
      "  <platform_shadow offset=\"4 5\"/>\n"
      "  <platform_lightnings num_lightnings=\"3\" dtime_min=\"0.5\" dtime_max=\"1.5\">\n"
      "    <lightning0 time=\"0.2\" offset=\"1 2\"/>\n"
      "    <lightning1 time=\"0.2\" offset=\"11 2\"/>\n"
      "    <lightning2 time=\"0.2\" offset=\"21 2\"/>\n"
      "  </platform_lightnings>\n"
      "  <medals><game-screen position=\"100 20\" dimensions=\"30 25\" "
      "num_at_row=\"8\"/></medals>\n"
      "  <text_colors><bonus_catch color=\"1 2 3\"/>"
      "<level_complete_effect_points color=\"4 5 6\"/>" +
          colours +
          "</text_colors>\n"
          "</game>\n"
          "<trophy-room>\n"
          "  <medals><appearance_in_game position=\"400 300\" speed=\"100\" acceleration=\"0\""
          " scale_start=\"3\" dtime_effect=\"0.25\"/>\n"
          "  <num color=\"255 255 0\"/>\n"
          "  <chain><norm value=\"2;3;4\"/></chain>\n"
          "  <combo><norm value=\"2;4;6\"/></combo>\n"
          "  <gorvaths_destroying_global><norm value=\"1;2;3\"/></gorvaths_destroying_global>\n"
          "  <catching_bonuses><norm value=\"2;4;6\"/></catching_bonuses>\n"
          "  <completing_sublevels><norm value=\"1;2;3\"/></completing_sublevels>\n"
          "  <quick_complete_sublevels><norm value=\"1;2;3\" time=\"10;20;30\"/>"
          "</quick_complete_sublevels>\n"
          "  </medals>\n"
          "  <tooltip><border left=\"2\" top=\"2\" right=\"2\" bottom=\"2\"/><text color=\"0 0 "
          "0\"/></tooltip>\n"
          "</trophy-room>\n"
          "</menu>\n");
}

void PlayFieldFixture::write_texts() {
  // bonus_word goes in as the text of the bonus_word element. The medal entries use %count%,
  // %time%, %curtime% and %name% as placeholders in their exist and not_exist texts.
  dir.write("en.xml",
            std::string("<menu>\n<bonus_word>") + bonus_word +
                "</bonus_word>\n"
                "<trophy-room><medals>\n"
                "  <consume_red0 exist=\"red %count%\" not_exist=\"no red %count%\"/>\n"
                "  <play_time1 exist=\"time %time% now %curtime%\" not_exist=\"no time\"/>\n"
                "  <quick_complete_sublevels2 exist=\"quick %count%\" not_exist=\"no quick\"/>\n"
                "  <prize_place0 exist=\"first %name%\" not_exist=\"no first %name%\"/>\n"
                "  <game_complete0 exist=\"done %count%\" not_exist=\"not done\"/>\n"
                "</medals></trophy-room>\n"
                "<points><chain>Chain</chain><combo>Combo</combo><indirect>Indirect</indirect>"
                "<sniper_shot>Sniper shot</sniper_shot><high-speed>High speed</high-speed>"
                "</points>\n"
                "</menu>\n");
}

} // namespace gui_test
