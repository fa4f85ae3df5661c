// A busy frame of the level tree — background, scenery, two chains with
// their creatures, the lift, the platform with its shadow, an effect star, a
// floating text and the heads-up display, texts over their rims — compared
// with a picture the test composes itself: each image or text put where its
// placement rule says, from the logic objects' own state, with the graphics
// primitives, layer by layer with every shadow under the bodies of its
// layer, the display last.
// Without 3-D the whole frame must match; with 3-D the solid images are
// probed inside, where nothing else reaches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/CampaignPlayer.h"
#include "LevelTreeFixture.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/SpotRenderer.h"
#include "gui/TextRenderer.h"
#include "logic/Ball.h"
#include "logic/GorvathRegion.h"
#include "logic/Lift.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "vorsk/app/gui/OutlinedText.h"
#include "vorsk/app/gui/Skin.h"

namespace {

using namespace gui_test;

constexpr int W = 800;
constexpr int H = 600;

const char* const colour_names[] = {"", "red", "green", "blue", "yellow", "black", "grey", "purple", "white", "wild"};

// The cel of a rotation strip for a phase angle.
int cel_of_phase(float a, int cels) {
  constexpr float two_pi = 6.28318530718f;
  if (a < 0) a += two_pi;
  if (a >= two_pi) a -= two_pi;
  return static_cast<int>(a * static_cast<float>(cels) / two_pi);
}

// One drawing of the reference, put on its layer; shadows of a layer go
// before its bodies.
struct Stroke {
  int layer;
  bool shadow;
  std::function<void(Kit::Graphics&)> draw;
};

class DesktopFrameReferenceTest : public LevelTreeFixture {
protected:
  DesktopFrameReferenceTest() {
    set_config("debug/@draw_ways", false);
    set_config("debug/@draw_stats", false);
    set_config("debug/@draw_medals_stats", false);
  }

  // The busy field: the chains rolled in, a star and a floating text added
  // after a first frame, so that the next frame shows them as made.
  void build_scene() {
    desktop->start_game();
    for (int i = 0; i < 40; ++i) impl().game.update(0.05f);
    desktop->update();
    draw_frame();
    star_centre = gui::SpotRenderer::Point(500.5f, 150.25f);
    text_at = gui::TextRenderer::Point(600.4f, 400.6f);
    desktop->add_renderer(boost::shared_ptr<gui::BasicRenderer>(new gui::SpotRenderer(
        desktop.get(), image("explosion_star0"), star_centre, 0, {0, 0}, {0, 0}, 0, 10, true, 5000, true, true)));
    desktop->add_renderer(boost::shared_ptr<gui::BasicRenderer>(new gui::TextRenderer(
        desktop.get(), {"1", "205"}, text_at, vorsk::app::Skin::instance()->font("Points"),
        Kit::Color(10, 200, 30))));
    bg = picture_file("data/Gui/Backgrounds/bg.png");
    frame_sprite = picture_file("data/Gui/Sprites/frame.png");
  }

  // A picture file of the level tree read into an image of its own.
  std::shared_ptr<Kit::MemoryImage> picture_file(const std::string& name) {
    std::unique_ptr<ImageLib::Image> raster = ImageLib::ReadPng(dir.file(name));
    EXPECT_TRUE(raster) << name;
    auto out = std::make_shared<Kit::MemoryImage>(&app);
    if (!raster) return out;
    out->Create(raster->mWidth, raster->mHeight);
    std::copy(raster->mBits, raster->mBits + raster->mWidth * raster->mHeight, out->GetBits());
    out->BitsChanged();
    return out;
  }

  std::vector<std::uint32_t> draw_frame() {
    Kit::MemoryImage frame(&app);
    frame.Create(W, H);
    Kit::Graphics g(&frame);
    desktop->draw(&g);
    hud().draw(&g);
    std::vector<std::uint32_t> out(frame.GetBits(), frame.GetBits() + W * H);
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
  }

  // The balls of the chains, by where their centres are.
  std::vector<gui::SpotRenderer::Point> ball_centres() {
    std::vector<gui::SpotRenderer::Point> out;
    for (const auto& s : impl().game.sequences())
      for (const auto& b : s->balls())
        if (b->layer() != -1) out.push_back(b->position());
    return out;
  }

  // The objects of the game, one each, as the renderers hold them.
  std::vector<boost::shared_ptr<logic::Obj>> objects() {
    std::vector<boost::shared_ptr<logic::Obj>> out;
    for (const auto& r : renderers())
      if (auto o = r->get_obj().lock())
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    return out;
  }

  Kit::Image* image(const std::string& id) { return vorsk::app::Skin::instance()->image(id); }

  // What the field shows by the placement rules of each drawable, from the
  // logic objects' own state, drawn layer by layer.
  std::vector<Stroke> field_strokes() {
    std::vector<Stroke> out;
    using P = gui::SpotRenderer::Point;
    // Layer 0: the background at (14, 10), first of all.
    out.push_back({-2, false, [this](Kit::Graphics& g) { g.DrawImage(bg.get(), shift_x, shift_y); }});
    // Layers 3 and 4: the rocks moved by the shift, their opaque white
    // showing the background where the background lies.
    for (const auto& [sx, sy, layer] : {std::make_tuple(20, 30, 3), std::make_tuple(38, 20, 4)}) {
      const int left = sx + shift_x, top = sy + shift_y;
      auto rock = std::make_shared<Kit::MemoryImage>(&app);
      rock->Create(10, 10);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
          std::uint32_t p = x == 1 && y == 1 ? 0xFEFFFFFFu : x < 5 ? 0xFFFFFFFFu : 0xFF804020u;
          const int bx = left + x - shift_x, by = top + y - shift_y;
          if (p == 0xFFFFFFFFu && bx < background_width && by < background_height) p = background_pixel(bx, by);
          rock->GetBits()[y * 10 + x] = p;
        }
      rock->BitsChanged();
      out.push_back({layer, false, [rock, left, top](Kit::Graphics& g) { g.DrawImage(rock.get(), left, top); }});
    }
    // Layer 9: the frame sprite at (14, 10), not shifted.
    out.push_back({9, false, [this](Kit::Graphics& g) { g.DrawImage(frame_sprite.get(), 14, 10); }});

    for (const auto& o : objects()) {
      const P at = o->position();
      if (auto* ball = dynamic_cast<logic::Ball*>(o.get())) {
        // Without 3-D: the strip's first cel, not rotated, at the rounded top-left.
        Kit::Image* strip = image(std::string("ball-") + colour_names[ball->color()]);
        const int w = strip->GetCelWidth(), h = strip->GetCelHeight();
        const int x = static_cast<int>(at.x - w / 2 + 0.5f), y = static_cast<int>(at.y - h / 2 + 0.5f);
        out.push_back({o->layer(), false, [strip, x, y](Kit::Graphics& g) { g.DrawImagePart(strip, x, y, strip->GetCelRect(0)); }});
      } else if (auto* region = dynamic_cast<logic::GorvathRegion*>(o.get())) {
        const bool tail = region->kind() == logic::GorvathRegion::tail;
        Kit::Image* strip = image(tail ? "gorvath_tail" : "gorvath_head");
        const float offset = tail ? -20.0f : 1.0f, a = o->angle();
        const P c(at.x + offset * std::sin(a), at.y + offset * std::cos(a));
        const Kit::Rect cel = strip->GetCelRect(cel_of_phase(o->rotation(), strip->mNumCols * strip->mNumRows));
        const float w = static_cast<float>(strip->GetCelWidth() / 2), h = static_cast<float>(strip->GetCelHeight() / 2);
        out.push_back({o->layer(), false, [strip, c, w, h, a, cel](Kit::Graphics& g) {
                         g.DrawImageRotatedAtFloat(strip, c.x - w, c.y - h, a, &cel);
                       }});
      } else if (auto* lift = dynamic_cast<logic::Lift*>(o.get())) {
        if (lift->state() == logic::Lift::idle) continue;
        Kit::Image* li = image("lift");
        const int x = static_cast<int>(at.x - li->GetWidth() / 2 + 0.5f), y = static_cast<int>(at.y + 0.5f);
        out.push_back({0, false, [li, x, y](Kit::Graphics& g) { g.DrawImage(li, x, y); }});
      } else if (auto* door = dynamic_cast<logic::Door*>(o.get())) {
        Kit::Image* strip = image("door");
        const int n = strip->mNumCols * strip->mNumRows;
        int cel = static_cast<int>((1 - door->closed_fraction()) * static_cast<float>(n));
        if (cel == n) cel = n - 1;
        const int x = static_cast<int>(at.x - strip->GetCelWidth() / 2 + 0.5f);
        const int y = static_cast<int>(at.y - strip->GetCelHeight() / 2 + 0.5f);
        out.push_back({0, false, [strip, x, y, cel](Kit::Graphics& g) { g.DrawImagePart(strip, x, y, strip->GetCelRect(cel)); }});
      } else if (auto* platform = dynamic_cast<logic::Platform*>(o.get())) {
        Kit::Image* body = image("platform");
        Kit::Image* shade = image("platform_shadow");
        const P top_left(at.x - static_cast<float>(body->GetWidth() / 2), at.y - static_cast<float>(body->GetHeight() / 2));
        out.push_back({2000, true, [shade, at](Kit::Graphics& g) { g.DrawImageAtFloat(shade, at.x + 4, at.y + 5); }});
        Kit::Image* ball = nullptr;
        if (const logic::Ball* b = platform->current_ball())
          ball = image(std::string("platform_ball_") + colour_names[b->color()]);
        out.push_back({2000, false, [body, ball, top_left](Kit::Graphics& g) {
                         g.DrawImageAtFloat(body, top_left.x, top_left.y);
                         if (!ball) return;
                         g.DrawImageAtFloat(ball, top_left.x + 35, top_left.y + 13);
                         g.DrawImageAtFloat(ball, top_left.x + 100, top_left.y + 13);
                       }});
      } else {
        ADD_FAILURE() << "an object the reference does not know: " << typeid(*o).name();
      }
    }
    // Layer 5000: the star's first cel, its top-left at the integer parts of centre less half a cel.
    Kit::Image* star = image("explosion_star0");
    const int sx = static_cast<int>(star_centre.x - star->GetCelWidth() * 0.5f);
    const int sy = static_cast<int>(star_centre.y - star->GetCelHeight() * 0.5f);
    out.push_back({5000, false, [star, sx, sy](Kit::Graphics& g) { g.DrawImagePart(star, sx, sy, star->GetCelRect(0)); }});
    // Layer 6000: the text's last line on the position's baseline, centred;
    // the line before it a font height higher; each over its rim.
    Kit::Font* font = vorsk::app::Skin::instance()->font("Points");
    out.push_back({6000, false, [this, font](Kit::Graphics& g) {
                     float y = text_at.y;
                     for (const char* line : {"205", "1"}) {
                       rimmed(g, font, line, static_cast<int>(text_at.x - font->StringWidth(line) * 0.5f),
                              static_cast<int>(y), Kit::Color(10, 200, 30, 255));
                       y -= static_cast<float>(font->GetHeight());
                     }
                   }});
    return out;
  }

  // A text over its rim: the text in the rim's colour one pixel off in each
  // of the eight directions, then the text itself.
  static void rimmed(Kit::Graphics& g, Kit::Font* font, const std::string& text, int x, int y,
                     const Kit::Color& colour) {
    g.SetFont(font);
    g.SetColor(vorsk::app::outline_color(colour));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) g.DrawString(text, x + dx, y + dy);
    g.SetColor(colour);
    g.DrawString(text, x, y);
  }

  // A text spot of the display: the text over its rim drawn 10 pixels in on
  // a cache 20 wider and 2 higher, at the font's ascent and a row down; the
  // cache lies a row above the spot, and a centred spot starts half the
  // cache to the left.
  void spot(Kit::Graphics& g, const std::string& text, int x, int y, bool centred, const Kit::Color& colour) {
    Kit::Font* font = vorsk::app::Skin::instance()->font("hud_font");
    const int w = font->StringWidth(text) + 20, h = font->GetHeight() + 2;
    Kit::MemoryImage cache(&app);
    cache.Create(w, h);
    {
      Kit::Graphics c(&cache);
      rimmed(c, font, text, 10, font->GetAscent() + 1, colour);
    }
    g.DrawImagePart(&cache, centred ? x - w / 2 : x, y - 1, Kit::Rect(0, 0, w, h));
  }

  std::vector<std::uint32_t> reference() {
    Kit::MemoryImage picture(&app);
    picture.Create(W, H);
    Kit::Graphics g(&picture);
    std::vector<Stroke> strokes = field_strokes();
    std::stable_sort(strokes.begin(), strokes.end(), [](const Stroke& a, const Stroke& b) {
      return a.layer != b.layer ? a.layer < b.layer : a.shadow > b.shadow;
    });
    for (const Stroke& s : strokes)
      if (s.layer != -1) s.draw(g);
    // The display over the field: score, coins, coin icon, (no progress), life icon, lives, stage.
    logic::Game& game = impl().game;
    spot(g, std::to_string(game.points()), 200, 5, true, Kit::Color(0, 255, 0));
    spot(g, std::to_string(game.coins()), 600, 5, false, Kit::Color(0, 0, 255));
    g.DrawImage(image("menu/game/interface/coin-image"), 560, 5);
    g.DrawImage(image("menu/game/interface/life-image"), 20, 5);
    spot(g, std::to_string(game.lives()), 60, 5, true, Kit::Color(255, 0, 0));
    spot(g, "11-10", 400, 5, true, Kit::Color(255, 255, 255));
    std::vector<std::uint32_t> out(picture.GetBits(), picture.GetBits() + W * H);
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
  }

  // Where the frame and the reference differ, as text; a PNG of both beside
  // the test's files.
  std::string compare(const std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& want) {
    int bad = 0;
    std::string first;
    for (int i = 0; i < W * H; ++i) {
      const std::uint32_t a = frame[i], b = want[i];
      if (a == b) continue;
      if (bad++ < 12) {
        char line[96];
        std::snprintf(line, sizeof line, "(%d, %d) drawn %06x, composed %06x\n", i % W, i / W, a, b);
        first += line;
      }
    }
    if (bad == 0) return "";
    // The process's own folder stays when a test fails.
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp ? tmp : dir.path();
    for (const auto& [name, bits] : {std::make_pair("frame", &frame), std::make_pair("reference", &want)}) {
      ImageLib::Image raster;
      raster.mWidth = W;
      raster.mHeight = H;
      raster.mBits = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * W * H));
      for (int i = 0; i < W * H; ++i) raster.mBits[i] = (*bits)[i] | 0xFF000000u;
      ImageLib::WritePng(folder + "/" + name + ".png", raster);
    }
    return std::to_string(bad) + " pixels differ (frame.png and reference.png in " + folder + "):\n" + first;
  }

  gui::SpotRenderer::Point star_centre;
  gui::TextRenderer::Point text_at;
  std::shared_ptr<Kit::MemoryImage> bg;
  std::shared_ptr<Kit::MemoryImage> frame_sprite;
};

TEST_F(DesktopFrameReferenceTest, WithoutThreeDTheWholeFrameIsTheComposedPicture) {
  set_3d(false);
  build_scene();
  // Busy enough: two chains with their creatures, the platform, the lift.
  int balls = 0, regions = 0, platforms = 0;
  for (const auto& o : objects()) {
    balls += dynamic_cast<logic::Ball*>(o.get()) != nullptr && o->layer() == 7;
    regions += dynamic_cast<logic::GorvathRegion*>(o.get()) != nullptr && o->layer() != -1;
    platforms += dynamic_cast<logic::Platform*>(o.get()) != nullptr;
  }
  ASSERT_GE(balls, 8) << "the chains have not rolled in";
  EXPECT_GE(regions, 1);
  EXPECT_EQ(platforms, 1);
  const std::vector<std::uint32_t> frame = draw_frame();
  const std::string diff = compare(frame, reference());
  EXPECT_TRUE(diff.empty()) << diff;
}

// With 3-D the balls show the cel of their rolling phase with their shadows
// under them; solid images are probed where nothing else can reach.
TEST_F(DesktopFrameReferenceTest, WithThreeDTheSolidImagesShowAtTheirCentresAndShadowsLieUnderTheBalls) {
  set_3d(true);
  build_scene();
  const std::vector<std::uint32_t> frame = draw_frame();
  // The 3-D path blends through the rasterizer: a channel may be a few steps off.
  const auto near = [&](int x, int y, std::uint32_t want) -> ::testing::AssertionResult {
    const std::uint32_t got = frame[y * W + x];
    for (int s : {0, 8, 16})
      if (std::abs(int((got >> s) & 0xFF) - int((want >> s) & 0xFF)) > 3)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") " << std::hex << got << ", not " << (want & 0xFFFFFFu);
    return ::testing::AssertionSuccess();
  };
  int probed = 0;
  for (const auto& o : objects()) {
    const auto* ball = dynamic_cast<logic::Ball*>(o.get());
    if (!ball || o->layer() != 7) continue;
    const int x = static_cast<int>(std::lround(o->position().x)), y = static_cast<int>(std::lround(o->position().y));
    if (x < 20 || x > 780) continue;
    ++probed;
    EXPECT_TRUE(near(x, y, cel_colour(cel_of_phase(o->rotation(), ball_cels)))) << "ball body";
    // The shadow (8 x 8, centred 2 right and 3 down) shows below the ball.
    EXPECT_TRUE(near(x + 2, y + 5, solid_colour)) << "ball shadow";
  }
  EXPECT_GE(probed, 6);
  const auto& platform = impl().game.platform();
  const int px = static_cast<int>(platform->position().x), py = static_cast<int>(platform->position().y);
  EXPECT_TRUE(near(px, py, solid_colour)) << "platform";
  EXPECT_TRUE(near(px + 22, py + 12, solid_colour)) << "platform shadow";
  EXPECT_TRUE(near(static_cast<int>(star_centre.x), static_cast<int>(star_centre.y), cel_colour(0))) << "star";
  EXPECT_TRUE(near(20 + 8, 5 + 8, solid_colour)) << "life icon over the field";
  EXPECT_TRUE(near(560 + 4, 5 + 4, solid_colour)) << "coin icon";
  EXPECT_TRUE(near(14 + 30, 10 + 25, background_pixel(30, 25))) << "background";
  EXPECT_TRUE(near(14 + 1, 10 + 1, 0xFFFFFFFFu)) << "frame sprite over the background";
}

} // namespace
