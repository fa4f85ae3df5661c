// One busy play-screen frame drawn headless into the 800 x 600 32-bit
// screen as a player gets it: the display's draw surface and its screen
// image, drawn through the software 3-D device with 3-D on and through the
// surface kernels with it off. Background, two ways with 200 balls in
// chains (32 x 32 rotation strips with shadows), the platform, falling
// bonuses with tails, an intensive explosion and a catch-bonus effect,
// three floating texts and the heads-up display with a seven-digit score
// and a partly lit word. The desktop's drawing (renderer updates, sort,
// shadows, bodies) plus the display; with 3-D on the scene is flushed once
// a frame. The game itself is not updated and nothing is presented. Parts
// of the frame are measured alone for the breakdown, and every run counts
// the allocations of one frame.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/Profile.h"
#include "Core/Profiles.h"
#include "Core/Session.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/BasicRenderer.h"
#include "gui/EffectBuilders.h"
#include "gui/EffectRenderer.h"
#include "gui/TextRenderer.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/Interface.h"
#include "gui/SessionControllerBase.h"
#include "logic/FallingBonus.h"
#include "logic/GameBonuses.h"
#include "logic/GameBuilder.h"
#include "logic/Mission.h"
#include "logic/Platform.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/ddraw.h"
#include "platform/headless/desktop_control.h"
#include "platform/window.h"
#include "support/AppWithDisplay.h"
#include "support/DirectDraw.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/gui/Skin.h"

namespace {

// Counts every call to the replaced operator new below; BM_Frame reads it before and after each
// frame.
std::atomic<long> allocations{0};

} // namespace

// The replaced pair is malloc and free underneath, which the compiler's
// pairing check cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Replaces the global allocation function for the whole program. The standard's default array and
// nothrow forms forward to this one, so their allocations are counted too.
void* operator new(std::size_t n) {
  ++allocations;
  // A zero-size request asks malloc for 1 byte, because operator new must return a distinct
  // non-null pointer while malloc(0) may return null.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms call free to pair with the malloc above; the size argument is ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace gui = vorsk::zv::gui;
namespace logic = vorsk::zv::logic;
namespace core = vorsk::zv::core;
using Point = vorsk::math::Point2<float>;

// Eight colour names; for each one, write_files makes ball, colour-bomb, platform-ball and
// consuming image ids.
const char* const colours[] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};

// Writes a w x h PNG of opaque discs on a clear background, one disc of diameter cel per cel-wide
// column, each centred on row h / 2. For example, strip32.png at 512 x 32 with cel 32 holds 16
// discs of radius 16.
void write_png(const std::string& path, int w, int h, int cel) {
  ImageLib::Image raster;
  raster.mWidth = w;
  raster.mHeight = h;
  raster.mBits = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * std::size_t(w * h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x % cel - cel / 2, dy = y - h / 2;
      // Compares squared distances, so the disc radius is cel / 2 after integer division.
      const bool inside = dx * dx + dy * dy <= (cel / 2) * (cel / 2);
      raster.mBits[y * w + x] = inside ? 0xFF000000u | std::uint32_t((x * 7) << 16 | (y * 5) << 8 | (x ^ y))
                                       : 0u;
    }
  ImageLib::WritePng(path, raster);
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Builds one manifest entry: image("door", "strip32.png", 16) gives <Image id="door"
// path="strip32.png" cols="16" rows="1"/>, where cols is the number of frames across.
std::string image(const std::string& id, const char* file, int cols = 1) {
  return "<Image id=\"" + id + "\" path=\"" + file + "\" cols=\"" + std::to_string(cols) +
         "\" rows=\"1\"/>\n";
}

// A session controller whose start and update do nothing, so the controller cell is filled without
// anything driving the game.
class Controller : public gui::SessionControllerBase {
public:
  using SessionControllerBase::SessionControllerBase;
  void start() override {}
  void update() override {}
};

logic::WayPoint point(float x, float y) {
  logic::WayPoint p;
  p.x = x;
  p.y = y;
  p.layer = 7;
  p.hittable = true;
  return p;
}

boost::shared_ptr<logic::Way> way_at(float y) {
  std::vector<logic::WayPoint> points;
  // 17 points from x = -2000 to 800 in steps of 175, zigzagging between y and y + 40.
  for (int i = 0; i <= 16; ++i) points.push_back(point(-2000.0f + 175.0f * i, y + 40.0f * (i % 2)));
  // Builds way positions on the way's base line y from a point index and an x.
  const auto at = [y](int i, float x) { return logic::WayPosition(i, x, y); };
  return boost::shared_ptr<logic::Way>(
      new logic::Way(logic::WayFile(points, at(11, 1), at(15, 600), at(15, 580))));
}

// Builds the measured game. It routes the builder's object callbacks into the desktop, then fixes
// the rules, the colours, two ways, the platform, the mission and the seed.
class Creator : public logic::GameCreator {
public:
  explicit Creator(gui::GameDesktop* d) : d_(d) {}
  void create(logic::GameBuilder& b) override {
    gui::GameDesktop* d = d_;
    // The lambdas copy d rather than this, so they do not depend on the Creator, which World drops
    // once game.start returns.
    b.set_obj_added_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_created(o); });
    b.set_obj_changed_callback([d](logic::Obj* o) { d->on_object_changed(o); });
    b.set_obj_removed_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_ignored(o); });
    b.set_game_action_callback([](boost::shared_ptr<logic::GameAction>) {});
    // The aim is fixed at the centre of the 800 x 600 field.
    b.set_aim_point_callback([] { return Point(400, 300); });
    logic::SubLevelRules rules;
    rules.num_conis_for_life = 3;
    rules.num_balls_for_bonus_min = rules.num_balls_for_bonus_max = 1e6f;
    rules.num_balls_for_coin_min = rules.num_balls_for_coin_max = 1e6f;
    rules.field_width = 800;
    rules.field_height = 600;
    b.set_rules(rules);
    // Uses four of the eight colour names that have images.
    b.set_colors({logic::Color::red, logic::Color::green, logic::Color::blue, logic::Color::yellow});
    logic::WaySettings w;
    // Sequences of 100 on each of the two ways give the 200 balls of the frame.
    w.sequences_size = 100;
    w.sequences_uniformity = 2;
    w.sequences_dtime = 1e6f;
    w.path_for_next_sequence = 1e6f;
    w.speed_roll_in = logic::SpeedRecord(0, 300, 600);
    // Both ways get the same settings.
    for (unsigned i = 0; i < 2; ++i) b.set_way_settings(i, w);
    b.set_contour_speed(logic::SpeedRecord(0, 100, 200));
    b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(100000)));
    b.add_way(way_at(150));
    b.add_way(way_at(350));
    b.place_platform(540, 40, 760);
    // A fixed seed keeps the field the same on every run.
    b.set_seed(1);
  }

private:
  gui::GameDesktop* d_;
};

// Aborts on any failed setup step in every build, unlike assert.
void check(bool ok) {
  if (!ok) std::abort();
}

// The display over an 800 x 600 draw surface, as it sets itself up, its
// screen image and its 3-D renderer.
struct Screen {
  // Sets things up in this order: a headless 1024 x 768 desktop, an 800 x 600 popup window at its
  // top-left corner, DirectDraw with both interfaces, the primary and draw surfaces, the
  // saturation tables, the image, and finally the 3-D renderer.
  explicit Screen(testsupport::AppWithDisplay& host) {
    using namespace platform;
    using namespace platform::ddraw;
    set_backend(Backend::headless);
    headless::set_desktop_mode(desktop::mode_xrgb8888(1024, 768, 60));
    window::WindowClass c;
    c.name = "BenchFrame";
    c.procedure = window::def_window_proc;
    window::register_class(c);
    window = window::create_window(0, "BenchFrame", "Frame", window::ws_popup | window::ws_visible,
                                   0, 0, 800, 600);
    Kit::DDInterface& d = host.display();
    const auto create =
        proc_cast<DirectDrawCreateExProc>(find_export(ddraw_exports(), "DirectDrawCreateEx"));
    // The IDirectDraw7 object and its older IDirectDraw interface are stored in the display's own
    // fields, as the display would hold them itself.
    check(create(nullptr, reinterpret_cast<void**>(&d.mDD7), IID_IDirectDraw7, nullptr) == DD_OK);
    check(d.mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&d.mDD)) == DD_OK);
    d.mHWnd = window;
    // DDSCL_NORMAL runs windowed, sharing the desktop.
    d.mDD->SetCooperativeLevel(window, DDSCL_NORMAL);
    DDSURFACEDESC2 primary = testsupport::primary_desc();
    check(d.CreateSurface(&primary, &d.mPrimarySurface, nullptr) == DD_OK);
    DDSURFACEDESC2 draw = testsupport::offscreen(
        800, 600, nullptr, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    check(d.CreateSurface(&draw, &d.mDrawSurface, nullptr) == DD_OK);
    d.MakeSaturationTables();
    image = std::make_unique<Kit::DDImage>(&d);
    image->AttachSurface(d.mDrawSurface);
    // The renderer is the display's own 3-D interface, initialised only after the surfaces it
    // works over exist.
    renderer = d.mD3DInterface;
    check(renderer->Init(&d));
  }
  // Tears down in reverse order of creation: renderer, then image, then window.
  ~Screen() {
    renderer->Cleanup();
    image.reset();
    platform::window::destroy_window(window);
  }

  platform::window::Handle window = nullptr;
  std::unique_ptr<Kit::DDImage> image;
  Kit::D3DInterface* renderer = nullptr;
};

// The world of the frame: files in a folder of its own, the skin, a player
// and a desktop with its game.
struct World {
  World() {
    char folder[] = "/tmp/bench_zv_gui_frame.XXXXXX";
    // The new folder becomes the current directory, so relative paths such as saves/profiles.dat
    // resolve inside it.
    dir = mkdtemp(folder);
    if (chdir(dir.c_str()) != 0) std::abort();
    vorsk::app::ConfigStore::instance().load_file("");
    // Debug overlays are switched off so they are not drawn in the measured frame.
    vorsk::app::ConfigStore::instance().set<bool>("debug/@draw_ways", false);
    vorsk::app::ConfigStore::instance().set<bool>("debug/@draw_stats", false);
    vorsk::app::ConfigStore::instance().set<bool>("debug/@draw_medals_stats", false);
    vorsk::app::ConfigStore::instance().refresh_values();
    // The files must exist before the resource manager and the skin load them below.
    write_files();
    resources = std::make_unique<vorsk::app::ResourceManager>(&host.app);
    vorsk::app::Skin::set_attributes_file(dir + "/Skin.xml");
    vorsk::app::Skin::set_text_file(dir + "/en.xml");
    vorsk::app::Skin::set_resources_manifest_path(dir + "/resources.xml");
    vorsk::app::Skin::set_data_directory(dir + "/data/");
    vorsk::app::Skin::create_and_load(resources.get(), "Common");
    if (resources->HadError()) {
      std::fprintf(stderr, "%s\n", resources->GetErrorText().c_str());
      std::abort();
    }
    // Seeds the platform's rand with 1 so any random choice during setup repeats from run to run.
    platform::crt::srand(1);

    profiles = std::make_unique<core::Profiles>("saves/profiles.dat");
    session = std::make_unique<core::SingleSession>(profiles.get());
    session->login(boost::shared_ptr<core::Profile>(new core::Profile("Ann")));
    cell.reset(new Controller(nullptr, profiles.get()));
    cell->set_session(session.get());
    // The desktop keeps a pointer to cell, so ~World resets the desktop before the cell.
    desktop = std::make_unique<gui::GameDesktop>(nullptr, nullptr, &cell);

    gui::GameDesktop::Impl_& impl = *desktop->impl();
    Creator creator(desktop.get());
    impl.game.start(creator);
    // Roll the chains in and let the field come alive.
    for (int i = 0; i < 150; ++i) impl.game.update(0.02f);
    for (int k = 1; k <= 6; ++k)
      impl.game.bonuses().spawn_kind(static_cast<logic::BonusKind>(k), Point(120.0f * k, 250));
    impl.game.update(0.02f);
    desktop->set_background(std::shared_ptr<Kit::Image>(host.app.GetImage(dir + "/bg.png", true)));
    // The desktop's renderers advance by the game time since its last draw,
    // which is still the game's start: drawn now, the effects added below
    // start from here instead of ending in their first frame.
    graphics = std::make_unique<Kit::Graphics>(screen.image.get());
    desktop->draw(graphics.get());
    using RendererPtr = boost::shared_ptr<gui::BasicRenderer>;
    // Each effect carries a name so check_named_drawn can report which one has ended.
    named.push_back({"the explosion", RendererPtr(gui::make_explosion_effect(
                                          desktop.get(), Point(300, 300), true))});
    named.push_back({"the catch-bonus effect",
                     RendererPtr(gui::make_catch_bonus_effect(desktop.get(), Point(400, 520)))});
    for (int i = 0; i < 3; ++i)
      named.push_back({"floating text " + std::to_string(i + 1),
                       RendererPtr(gui::make_bonus_name_text(
                           desktop.get(), Point(200.0f + 150 * i, 450), "1234"))});
    for (const Named& n : named) desktop->add_renderer(n.renderer);
    // Let the effects get under way.
    impl.game.update(0.1f);
    // Drawn again so the effects advance by the 0.1 s just played.
    desktop->draw(graphics.get());
    check_named_drawn();

    gui::Interface& hud = desktop->interface();
    hud.set_score(1234567);
    hud.set_lives(3);
    hud.set_coins(12);
    hud.set_progress(40);
    // The bonus word is made of digits, the only characters the font written by write_files
    // defines; letters 0, 2 and 3 are lit.
    hud.set_bonus_word("1234567");
    for (int i : {0, 2, 3}) hud.activate_letter(i);
  }

  // Aborts unless every effect and text the frame names is still in the
  // desktop's list, alive: one that had ended would be measured as missing.
  void check_named_drawn() const {
    const auto& drawn = desktop->impl()->renderers;
    bool ended = false;
    for (const Named& n : named)
      if (n.renderer->is_finished() ||
          std::find(drawn.begin(), drawn.end(), n.renderer) == drawn.end()) {
        std::fprintf(stderr, "bench_zv_gui_frame: %s has ended before the frame is measured\n",
                     n.what.c_str());
        ended = true;
      }
    // Every ended effect is reported before the single abort.
    if (ended) std::abort();
  }

  void write_files() {
    mkdir((dir + "/images").c_str(), 0755);
    mkdir((dir + "/data").c_str(), 0755);
    const std::string images = dir + "/images/";
    // Sizes: a 16-frame strip of 32 px, a 4-frame strip of 16 px, a single 32 x 32 image, an 80 x
    // 40 platform holding one disc of diameter 80, a 20 x 60 column and a 772 x 580 background.
    write_png(images + "strip32.png", 16 * 32, 32, 32);
    write_png(images + "strip4.png", 4 * 16, 16, 16);
    write_png(images + "solid.png", 32, 32, 32);
    write_png(images + "platform.png", 80, 40, 80);
    write_png(images + "tall.png", 20, 60, 20);
    write_png(dir + "/bg.png", 772, 580, 772);
    {
      ImageLib::Image glyphs;
      glyphs.mWidth = 80;
      glyphs.mHeight = 12;
      glyphs.mBits = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * 80 * 12));
      // Ten white 8 x 12 cells with column 7 of each cleared, leaving a gap between neighbouring
      // glyphs.
      for (int i = 0; i < 80 * 12; ++i) glyphs.mBits[i] = (i % 80) % 8 == 7 ? 0u : 0xFFFFFFFFu;
      ImageLib::WritePng(images + "glyphs.png", glyphs);
    }
    std::string chars, map, widths;
    for (int d = 0; d < 10; ++d) {
      const std::string sep = d == 0 ? "" : ", ";
      chars += sep + "'" + std::to_string(d) + "'";
      // Digit d maps to the cell at x = 8d, so '3' maps to (24, 0, 8, 12); every width is 8.
      map += sep + "(" + std::to_string(8 * d) + ", 0, 8, 12)";
      widths += sep + "8";
    }
    write_text(images + "font.txt", "SetDefaultPointSize 10;\n"
                                    "CreateLayer Body; LayerSetImage Body 'glyphs.png'; LayerSetAscent Body 12;\n"
                                    "Define Chars (" + chars + ");\nLayerSetImageMap Body Chars (" + map +
                                        ");\nLayerSetCharWidths Body Chars (" + widths + ");\n");

    // SetDefaults makes each image path relative to the images folder.
    std::string m = "<ResourceManifest><Resources id=\"Common\">\n<SetDefaults path=\"" + images + "\"/>\n";
    std::vector<std::string> strips, solids, animations;
    for (const char* c : colours) {
      strips.push_back(std::string("ball-") + c);
      strips.push_back(std::string("colorbomb-") + c);
      solids.push_back(std::string("platform_ball_") + c);
      animations.push_back(std::string("consuming_") + c);
    }
    for (const char* k : {"bomb", "lightning", "aiming_hit"}) {
      strips.push_back(std::string("ball-") + k);
      strips.push_back(std::string("ball-") + k + "_intensive");
      solids.push_back(std::string("platform_ball_") + k);
    }
    solids.push_back("platform_ball_wild");
    for (const char* id : {"ball-wild", "wild_ball_stars", "ball_glowing_active", "ball_glowing_passive",
                           "gorvath_head", "gorvath_tail", "portal_end", "star_tail", "star_shining",
                           "catch_bonus_star_small", "catch_bonus_star_big", "explosion_center_star",
                           "explosion_star0", "explosion_star1", "intensify_effect",
                           "roll_in_center_star", "roll_in_star0", "roll_in_star1", "effect_level_complete",
                           "effect_level_complete_explosion_star0", "effect_level_complete_explosion_star1",
                           "effect_head_and_tail_destroing_star0", "effect_head_and_tail_destroing_star1",
                           "effect_medal", "platform_lightning0", "platform_lightning1", "platform_lightning2"})
      animations.push_back(id);
    std::vector<std::string> bonuses = {"wild_ball", "slowing", "go_back", "stop", "bomb", "lightning",
                                        "pull_in", "intensifier", "progress", "coin", "aiming_hit",
                                        "sequence_acceleration", "colorbomb"};
    for (int i = 0; i < 3; ++i) {
      bonuses.push_back("jewel" + std::to_string(i));
      animations.push_back("jewel" + std::to_string(i) + "_glowing");
    }
    for (int i = 0; i < 7; ++i) bonuses.push_back("letter_" + std::to_string(i));
    for (const std::string& b : bonuses) {
      // colorbomb gets a shadow but no strip under its own name; its per-colour strips come from
      // the colours loop above.
      if (b != "colorbomb") strips.push_back(b);
      solids.push_back(b + "_shadow");
    }
    solids.push_back("ball_shadow");
    solids.push_back("menu/game/interface/life-image");
    solids.push_back("menu/game/interface/coin-image");
    solids.push_back("menu/game/interface/level-progress");
    // Strips are split into 16 frames, animations into 4, and solids are single images.
    for (const auto& id : strips) m += image(id, "strip32.png", 16);
    for (const auto& id : animations) m += image(id, "strip4.png", 4);
    for (const auto& id : solids) m += image(id, "solid.png");
    m += image("platform", "platform.png");
    m += image("platform_shadow", "platform.png");
    m += image("lightning_effect", "tall.png");
    m += image("lightning_intensive_effect", "tall.png");
    m += image("door", "strip32.png", 16);
    m += image("lift", "solid.png");
    // Every font id points at the one digit font.
    for (const char* id : {"DebugFont", "BonusName", "Points", "level_complete_effect_points", "hud_font",
                           "menu/buttons/hud/font", "menu/game/medals/font"})
      m += std::string("<Font id=\"") + id + "\" path=\"font.txt\"/>\n";
    m += "</Resources></ResourceManifest>\n";
    write_text(dir + "/resources.xml", m);

    // The HUD places each counter at a fixed point on the 800 x 600 game, and each one uses
    // hud_font from the manifest.
    write_text(dir + "/Skin.xml",
               "<menu><buttons><hud dimensions=\"40 20\"/></buttons><game dimensions=\"800 600\">"
               "<ball_shadow offset=\"3 4\"/><platform_shadow offset=\"4 5\"/>"
               "<platform_lightnings num_lightnings=\"3\" dtime_min=\"0.05\" dtime_max=\"0.1\">"
               "<lightning0 time=\"10\" offset=\"1 2\"/><lightning1 time=\"10\" offset=\"21 2\"/>"
               "<lightning2 time=\"10\" offset=\"41 2\"/></platform_lightnings>"
               "<medals><game-screen position=\"100 20\" dimensions=\"30 25\" num_at_row=\"8\"/></medals>"
               "<text_colors><bonus_catch color=\"1 2 3\"/><debug color=\"9 9 9\"/></text_colors>"
               "<interface position=\"0 0\" dimensions=\"800 600\">"
               "<stage position=\"400 5\" color=\"255 255 255\"><font id=\"hud_font\"/></stage>"
               "<lives position=\"60 5\" color=\"255 0 0\"><font id=\"hud_font\"/></lives>"
               "<score position=\"200 5\" color=\"0 255 0\"><font id=\"hud_font\"/></score>"
               "<coins position=\"600 5\" color=\"0 0 255\"><font id=\"hud_font\"/></coins>"
               "<word position=\"300 590\"><font id=\"hud_font\"/><active-color color=\"255 255 0\"/>"
               "<inactive-color color=\"80 80 80\"/></word>"
               "<life-image position=\"20 5\"/><coin-image position=\"560 5\"/>"
               "<level-progress position=\"300 30\"/><menu type=\"hud\" text_path=\"menu\" position=\"700 560\"/>"
               "</interface></game></menu>\n");
    write_text(dir + "/en.xml", "<menu><bonus_word>ZELVAR</bonus_word></menu>\n");
  }

  // Resets objects so that each one goes before whatever it was given: the effects first, then the
  // desktop before the cell, session and profiles, then the skin before the resource manager.
  // screen and host are destroyed afterwards as members, in reverse declaration order.
  ~World() {
    named.clear();
    desktop.reset();
    cell.reset();
    session.reset();
    profiles.reset();
    graphics.reset();
    vorsk::app::Skin::destroy_instance();
    resources.reset();
    host.app.CleanSharedImages();
  }

  std::string dir;
  testsupport::AppWithDisplay host;
  // Built from host, which is declared before it and so constructed first.
  Screen screen{host};
  std::unique_ptr<vorsk::app::ResourceManager> resources;
  std::unique_ptr<core::Profiles> profiles;
  std::unique_ptr<core::SingleSession> session;
  gui::ControllerCell cell;
  std::unique_ptr<gui::GameDesktop> desktop;
  std::unique_ptr<Kit::Graphics> graphics;
  struct Named {
    std::string what;
    boost::shared_ptr<gui::BasicRenderer> renderer;
  };
  std::vector<Named> named;
};

// One World per process, built on the first BM_Frame run and reused for every argument pair, so
// all runs draw the same field.
World& world() {
  static World w;
  return w;
}

// The values 0 to 5 are passed as the second benchmark argument.
enum Part { whole, background, shadows, bodies, effects, hud };

void run_part(World& w, Part part) {
  gui::GameDesktop::Impl_& impl = *w.desktop->impl();
  Kit::Graphics* g = w.graphics.get();
  // whole draws the desktop's own drawing plus the display. Each other part draws one slice:
  // shadows and bodies take every renderer outside effect_layer, and effects takes only those
  // inside it.
  switch (part) {
  case whole:
    w.desktop->draw(g);
    w.desktop->interface().draw(g);
    break;
  case background:
    impl.background->draw(g);
    break;
  case shadows:
    for (const auto& r : impl.renderers)
      if (r->layer() != gui::effect_layer) r->draw_shadow(g);
    break;
  case bodies:
    for (const auto& r : impl.renderers)
      if (r->layer() != gui::effect_layer) r->draw(g);
    break;
  case effects:
    for (const auto& r : impl.renderers)
      if (r->layer() == gui::effect_layer) r->draw(g);
    break;
  case hud:
    w.desktop->interface().draw(g);
    break;
  }
}

void BM_Frame(benchmark::State& state) {
  World& w = world();
  const bool three_d = state.range(0) != 0;
  // This flag decides whether the same World draws through the 3-D device or through the surface
  // kernels.
  w.host.display().mIs3D = three_d;
  const Part part = static_cast<Part>(state.range(1));
  auto frame = [&] {
    run_part(w, part);
    if (three_d) w.screen.renderer->Flush();
  };
  // Draws one untimed frame first, then checks that the effects are still alive, so none drops out
  // of the timing.
  frame();
  w.check_named_drawn();
  long allocated = 0;
  long frames = 0;
  for (auto _ : state) {
    // Only allocations between the two loads are counted, so the benchmark loop's own bookkeeping
    // is left out.
    const long before = allocations.load();
    frame();
    allocated += allocations.load() - before;
    ++frames;
  }
  // Guarded against a run with zero iterations.
  state.counters["allocs/frame"] = frames ? double(allocated) / double(frames) : 0;
  state.counters["renderers"] = double(w.desktop->impl()->renderers.size());
  state.counters["balls"] = 0;
  std::size_t balls = 0;
  // Sums the ball counts over every sequence on both ways.
  for (const auto& s : w.desktop->impl()->game.sequences()) balls += s->size();
  state.counters["balls"] = double(balls);
}
// Args: 3-D (0 off, 1 on), part (0 whole frame, 1 background, 2 shadows,
// 3 bodies, 4 effects, 5 display).
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0, 1}, {whole, background, shadows, bodies, effects, hud}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
