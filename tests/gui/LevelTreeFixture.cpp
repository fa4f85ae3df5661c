/*
 * Builds a small game tree on disk for GUI tests: three sub-levels across two levels, way files,
 * PNG pictures, and a skin, manifest and texts extended with an in-game interface. It then logs
 * the fixture's profile into a fresh single session and makes a game desktop. The constructor
 * writes every file and reloads the skin before reopen builds the session and desktop that read
 * them. use_play_sub_levels rewrites the sub-levels for games that really play.
 * hand_files_to_an_application adds the dialog and menu skins and releases the session and
 * profiles, so another application can use the folder.
 */
#include "LevelTreeFixture.h"

#include <cstdlib>

#include "Core/CampaignPlayer.h"
#include "DialogSkinFixture.h"
#include "GameFlowFixture.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/DataPath.h"
#include "vorsk/FStream.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/gui/Skin.h"

namespace gui_test {

namespace {

// Fills a w x h raster row by row from the pixel callback and writes it as PNG. A failed write
// fails the test.
void write_picture(const std::string& path, int w, int h, std::uint32_t (*pixel)(int, int)) {
  ImageLib::Image raster;
  raster.mWidth = w;
  raster.mHeight = h;
  raster.mBits = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * std::size_t(w * h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raster.mBits[y * w + x] = pixel(x, y);
  ASSERT_TRUE(ImageLib::WritePng(path, raster)) << path;
}

// The sprite: opaque white on its left half, except one pixel of alpha 254.
std::uint32_t rock_pixel(int x, int y) {
  if (x == 1 && y == 1) return 0xFEFFFFFFu;
  // The right half, x 5 to 9, takes a second colour; only x 0 to 4 is white.
  return x < 5 ? 0xFFFFFFFFu : 0xFF804020u;
}
std::uint32_t frame_pixel(int, int) { return 0xFFFFFFFFu; }

// Replaces only the first occurrence. If the anchor is missing, the text comes back unchanged and
// the addition is silently lost.
std::string replace_once(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// Every way point is on layer 7 and hittable; file_contour moves its points to layer 0.
logic::WayPoint point(float x, float y) {
  logic::WayPoint p;
  p.x = x;
  p.y = y;
  p.layer = 7;
  p.hittable = true;
  return p;
}

} // namespace

// Each way is a straight horizontal line from x 0 to 1024 at y = 256 + 128 * i: way 0 at 256, way
// 1 at 384.
std::vector<logic::WayFile> LevelTreeFixture::file_ways(int count) {
  std::vector<logic::WayFile> ways;
  for (int i = 0; i < count; ++i) {
    const float y = 256.0f + 128.0f * static_cast<float>(i);
    std::vector<logic::WayPoint> points = {point(0, y), point(512, y), point(1024, y)};
    ways.emplace_back(points, logic::WayPosition(0, 128, y), logic::WayPosition(1, 896, y),
                      logic::WayPosition(1, 768, y));
  }
  return ways;
}

// Four points on layer 0: up the left side, across the top and down the right side, with empty
// position lists.
logic::WayFile LevelTreeFixture::file_contour() {
  std::vector<logic::WayPoint> points = {point(64, 640), point(64, 64), point(960, 64),
                                         point(960, 640)};
  for (auto& p : points) p.layer = 0;
  return logic::WayFile(points, {}, {}, {});
}

// Writes the ways under data/ways; close ends the file before any reader opens it.
void LevelTreeFixture::write_ways(const std::string& name, int count) {
  vorsk::io::OFStream out(dir.file("data/ways/" + name));
  logic::write_way_list(out, file_ways(count));
  out.close();
}

// The desktop is dropped first. Then the files and the skin are written, and the data path is set
// before reopen builds the session and desktop on them.
LevelTreeFixture::LevelTreeFixture() {
  desktop.reset();
  write_level_tree();
  write_pictures();
  extend_skin();
  gui::set_data_path("data/");
  reopen();
}

LevelTreeFixture::~LevelTreeFixture() { desktop.reset(); }

// Drops the desktop and detaches the cell before resetting the session, so nothing keeps the old
// session. The profile is looked up first and only made and added when absent, so repeated reopens
// log into the same profile.
void LevelTreeFixture::reopen() {
  desktop.reset();
  cell->set_session(nullptr);
  session.reset();
  session = std::make_unique<core::SingleSession>(profiles.get());
  boost::shared_ptr<core::Profile> ann = profiles->find("Ann");
  if (!ann) {
    ann.reset(new core::Profile("Ann"));
    profiles->add(ann);
  }
  session->login(ann);
  cell->set_session(session.get());
  desktop = std::make_unique<gui::GameDesktop>(nullptr, nullptr, &cell);
}

// Dereferences without a check; needs a logged-in session, as reopen leaves it.
core::CampaignPlayer& LevelTreeFixture::player() { return *session->profile()->campaign_player(); }

std::string LevelTreeFixture::save_path() const { return session->autosave_path(); }

// Level l1 has two sub-levels and l2 has one; all three use g.xml as their graphics settings.
void LevelTreeFixture::write_level_tree() {
  const std::string root = "data/levels-xml/";
  dir.write(root + "l1/level_description.xml",
            "<zv><level id=\"L1\"><sub-levels sub-level0-file=\"s1.xml\" "
            "sub-level1-file=\"s2.xml\"/></level></zv>\n");
  dir.write(root + "l2/level_description.xml",
            "<zv><level id=\"L2\"><sub-levels sub-level0-file=\"s1.xml\"/></level></zv>\n");
  const auto sub_level = [&](const std::string& path, const std::string& id) {
    dir.write(path,
              "<zv><sub-level id=\"" + id + "\" graphics_settings=\"g.xml\"><settings storage=\"0\""
              " num_balls_for_bonus_min=\"1000000\" num_balls_for_bonus_max=\"1000000\""
              " num_balls_for_coin_min=\"1000000\" num_balls_for_coin_max=\"1000000\""
              " num_conis_for_life=\"3\" num_balls_for_complete_level=\"1000\""
              " time_block_shoot=\"0.25\" num_ways=\"2\">"
              "<sequence colors=\"red green blue\"/>"
              "<bonus-manager><probability coin=\"0.5\"/></bonus-manager>"
              "<contour_settings speed=\"0;128;256\"/>"
              "<way0_settings sequences_size=\"6\" sequences_uniformity=\"1\" sequences_dtime=\"1000\""
              " path_roll_out=\"64\" path_for_next_sequence=\"100000\">"
              "<speeds_sequences speed_roll_out=\"64;400;0\" speed_roll_in=\"64;300;0\""
              " speed_forward=\"32;64;0\" speed_backward=\"32;64;0\" speed_go_back=\"32;64;0\""
              " speed_bonus_slowing=\"16;32;0\" speed_bonus_go_back=\"32;64;0\""
              " speed_gorvath_region=\"32;64;0\"/></way0_settings>"
              "<way1_settings sequences_size=\"6\" sequences_uniformity=\"1\" sequences_dtime=\"1000\""
              " path_roll_out=\"64\" path_for_next_sequence=\"100000\">"
              "<speeds_sequences speed_roll_out=\"64;500;0\" speed_roll_in=\"64;350;0\""
              " speed_forward=\"32;64;0\" speed_backward=\"32;64;0\" speed_go_back=\"32;64;0\""
              " speed_bonus_slowing=\"16;32;0\" speed_bonus_go_back=\"32;64;0\""
              " speed_gorvath_region=\"32;64;0\"/></way1_settings>"
              "</settings></sub-level></zv>\n");
  };
  // The same settings are written under three ids, so the sub-levels differ only in id.
  sub_level(root + "l1/s1.xml", "S11");
  sub_level(root + "l1/s2.xml", "S12");
  sub_level(root + "l2/s1.xml", "S21");
  // Graphics settings with background, frame, ways a.way, contour c.way and platform, plus two
  // rock sprites, one animated sprite and one portal pair.
  dir.write(root + "GraphicsSettings/g.xml",
            "<zv><sub-level><settings background-image=\"bg.png\" desktop_lx=\"800\""
            " desktop_ly=\"600\"><frame file=\"frame.xml\"/><way file=\"ways/a.way\"/>"
            "<contour file=\"ways/c.way\"/>"
            "<platform position_y=\"520\" limit_left=\"40\" limit_right=\"760\"/></settings>"
            "<sprites><sprite0 id=\"rock.png\" position=\"20;30\" level=\"3\"/>"
            "<sprite1 id=\"rock.png\" position=\"38;20\" level=\"4\"/></sprites>"
            "<animated_sprites><sprite0 id=\"portal_end\" position=\"100.5;200.25\" level=\"2\""
            " angle=\"1.5\" play_time=\"0.5\"/></animated_sprites>"
            "<portals><portal0><portal_first id=\"portal_end\" position=\"300;310\" level=\"6\""
            " play_time=\"1\"/><portal_second id=\"portal_end\" position=\"500;510\" level=\"6\""
            " play_time=\"1\"/></portal0></portals>"
            "</sub-level></zv>\n");
  dir.write(root + "GraphicsSettings/frame.xml",
            "<zv><sub-level><sprites><sprite0 id=\"frame.png\" position=\"14;10\" level=\"9\"/>"
            "</sprites></sub-level></zv>\n");
  // Written first so that the ways folder exists before the OFStreams below open files in it.
  dir.write("data/ways/.keep", "");
  write_ways("a.way", 2);
  vorsk::io::OFStream out(dir.file("data/ways/c.way"));
  logic::write_contour(out, file_contour());
  out.close();
}

// Switches to playable sub-levels and writes the dialog and menu skins. Desktop, session and cell
// are then released before the profiles are saved and dropped, so the on-disk profiles are
// complete when an application loads them.
void LevelTreeFixture::hand_files_to_an_application() {
  use_play_sub_levels();
  write_dialog_skin(dir);
  write_menu_skin(dir);
  desktop.reset();
  cell->set_session(nullptr);
  session.reset();
  profiles->save();
  profiles.reset();
}

// Rewrites the three sub-levels with one way, one colour and six balls to complete. S12 gets the
// fast way and the other two get the slow way.
void LevelTreeFixture::use_play_sub_levels() {
  const std::string root = "data/levels-xml/";
  // speeds: acceleration; top; start
  const auto sub_level = [&](const std::string& path, const std::string& id,
                             const std::string& graphics, const std::string& way) {
    dir.write(path,
              "<zv><sub-level id=\"" + id + "\" graphics_settings=\"" + graphics +
                  "\"><settings storage=\"0\""
                  " num_balls_for_bonus_min=\"1000000\" num_balls_for_bonus_max=\"1000000\""
                  " num_balls_for_coin_min=\"1000000\" num_balls_for_coin_max=\"1000000\""
                  " num_conis_for_life=\"3\" num_balls_for_complete_level=\"6\""
                  " time_block_shoot=\"0.25\" num_ways=\"1\">"
                  "<sequence colors=\"red\"/>"
                  "<bonus-manager><probability coin=\"0.5\"/></bonus-manager>"
                  "<contour_settings speed=\"0;128;256\"/>"
                  "<way0_settings sequences_size=\"8\" sequences_uniformity=\"1\""
                  " sequences_dtime=\"1000\" path_for_next_sequence=\"100000\"" +
                  way + "</way0_settings></settings></sub-level></zv>\n");
  };
  const std::string slow =
      " path_roll_out=\"64\"><speeds_sequences speed_roll_out=\"400;400;0\""
      " speed_roll_in=\"0;400;800\" speed_forward=\"30;30;30\" speed_backward=\"32;64;0\""
      " speed_go_back=\"32;64;0\" speed_bonus_slowing=\"16;32;0\" speed_bonus_go_back=\"32;64;0\""
      " speed_gorvath_region=\"32;64;0\"/>";
  // Rolls out to a far path at high speeds, unlike the slow way's forward speed of 30.
  const std::string fast =
      " path_roll_out=\"100000\"><speeds_sequences speed_roll_out=\"900;900;2000\""
      " speed_roll_in=\"0;900;2000\" speed_forward=\"900;900;2000\" speed_backward=\"32;64;0\""
      " speed_go_back=\"32;64;0\" speed_bonus_slowing=\"16;32;0\" speed_bonus_go_back=\"32;64;0\""
      " speed_gorvath_region=\"32;64;0\"/>";
  sub_level(root + "l1/s1.xml", "S11", "gw.xml", slow);
  sub_level(root + "l1/s2.xml", "S12", "gw.xml", fast);
  sub_level(root + "l2/s1.xml", "S21", "gw.xml", slow);
  dir.write(root + "GraphicsSettings/gw.xml",
            "<zv><sub-level><settings background-image=\"bg.png\" desktop_lx=\"800\""
            " desktop_ly=\"600\"><frame file=\"frame.xml\"/><way file=\"ways/w.way\"/>"
            "<contour file=\"ways/c.way\"/>"
            "<platform position_y=\"520\" limit_left=\"40\" limit_right=\"760\"/></settings>"
            "</sub-level></zv>\n");
  // One way, straight across above the platform: file y 256 is field y 210.
  write_ways("w.way", 1);
  // Rebuilds the session and desktop so they read the rewritten files.
  reopen();
}

// The .keep files come first so their folders exist before the PNGs are written into them.
void LevelTreeFixture::write_pictures() {
  dir.write("data/Gui/Backgrounds/.keep", "");
  dir.write("data/Gui/Sprites/.keep", "");
  write_picture(dir.file("data/Gui/Backgrounds/bg.png"), background_width, background_height,
                [](int x, int y) { return background_pixel(x, y); });
  write_picture(dir.file("data/Gui/Sprites/rock.png"), 10, 10, rock_pixel);
  write_picture(dir.file("data/Gui/Sprites/frame.png"), 4, 4, frame_pixel);
}

// Destroys the loaded skin, splices an hud button size and a full game interface into the skin,
// registers the interface images and fonts in the manifest, and adds the stage text. The resource
// manager is then rebuilt and the skin loaded from it, so the edited files take effect.
void LevelTreeFixture::extend_skin() {
  vorsk::app::Skin::destroy_instance();
  std::string skin = dir.read("Skin.xml");
  // Inserted right after the first "<menu>" opening line; the other edits use the same anchoring.
  skin = replace_once(skin, "<menu>\n",
                      "<menu>\n<buttons><hud dimensions=\"40 20\"/></buttons>\n");
  skin = replace_once(
      skin, "<game>\n",
      "<game dimensions=\"800 600\">\n"
      "  <background_shift offset=\"14 10\"/>\n"
      "  <interface position=\"0 0\" dimensions=\"800 600\">\n"
      "    <stage position=\"400 5\" color=\"255 255 255\"><font id=\"hud_font\"/></stage>\n"
      "    <lives position=\"60 5\" color=\"255 0 0\"><font id=\"hud_font\"/></lives>\n"
      "    <score position=\"200 5\" color=\"0 255 0\"><font id=\"hud_font\"/></score>\n"
      "    <coins position=\"600 5\" color=\"0 0 255\"><font id=\"hud_font\"/></coins>\n"
      "    <word position=\"300 580\"><font id=\"hud_font\"/><active-color color=\"255 255 0\"/>"
      "<inactive-color color=\"80 80 80\"/></word>\n"
      "    <life-image position=\"20 5\"/><coin-image position=\"560 5\"/>"
      "<level-progress position=\"300 30\"/>\n"
      "    <menu type=\"hud\" text_path=\"menu\" position=\"700 560\"/>\n"
      "  </interface>\n"
      "  <text_colors><debug color=\"9 8 7\"/></text_colors>\n");
  dir.write("Skin.xml", skin);
  std::string manifest = dir.read("resources.xml");
  manifest = replace_once(
      manifest, "</Resources>",
      "<Image id=\"menu/game/interface/life-image\" path=\"medal.png\"/>\n"
      "<Image id=\"menu/game/interface/coin-image\" path=\"solid8.png\"/>\n"
      "<Image id=\"menu/game/interface/level-progress\" path=\"frame.png\"/>\n"
      "<Font id=\"hud_font\" path=\"font.txt\"/>\n"
      "<Font id=\"menu/buttons/hud/font\" path=\"font.txt\"/>\n"
      "</Resources>");
  dir.write("resources.xml", manifest);
  std::string texts = dir.read("en.xml");
  // The stage text "1%stage%0" is what TheStageTextNamesTheStage measures.
  texts = replace_once(texts, "<menu>\n",
                       "<menu>\n<game><interface><stage>1%stage%0</stage></interface></game>\n");
  dir.write("en.xml", texts);
  resources = std::make_unique<vorsk::app::ResourceManager>(&app);
  vorsk::app::Skin::create_and_load(resources.get(), "Common");
}

} // namespace gui_test
