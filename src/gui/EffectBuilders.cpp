/*
 * Factory functions that assemble short-lived visual effects from skin image strips. Each creates
 * SpotRenderer stars with a start point, velocity, acceleration and play time, gathers them in a
 * Timeline, and wraps them in one EffectRendererSimple. Star counts, speeds, times and dispersion
 * for the level-complete, head-and-tail and medal effects come from read-only config values; the
 * other effects use fixed numbers. Directions and speeds are drawn with uniform and
 * random_direction.
 */
#include "gui/EffectBuilders.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "gui/ColourName.h"
#include "gui/EffectRenderer.h"
#include "gui/RandomDraw.h"
#include "gui/SpotRenderer.h"
#include "gui/TextRenderer.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

using app::ConfigValueReadOnly;
using Point = EffectPoint;

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;

ConfigValueReadOnly<int> complete_num_stars0("level_complete_effect/@num_stars0", 20);
ConfigValueReadOnly<float> complete_time_star0("level_complete_effect/@time_star0", 0.7f);
ConfigValueReadOnly<float> complete_speed_star0("level_complete_effect/@speed_star0", 100);
ConfigValueReadOnly<int> complete_num_stars1("level_complete_effect/@num_stars1", 30);
ConfigValueReadOnly<float> complete_time_star1("level_complete_effect/@time_star1", 0.35f);
ConfigValueReadOnly<float> complete_speed_star1("level_complete_effect/@speed_star1", 120);
ConfigValueReadOnly<float> complete_dispersion("level_complete_effect/@speed_dispersion", 0.4f);
ConfigValueReadOnly<float> complete_time_usual("level_complete_effect/@time_usual_star", 0.5f);
ConfigValueReadOnly<int> destroy_num_stars0("effect_head_and_tail_destroing/@num_stars0", 5);
ConfigValueReadOnly<float> destroy_time_star0("effect_head_and_tail_destroing/@time_star0",
                                              14.0f / 30);
ConfigValueReadOnly<float> destroy_speed_star0("effect_head_and_tail_destroing/@speed_star0", 25);
ConfigValueReadOnly<int> destroy_num_stars1("effect_head_and_tail_destroing/@num_stars1", 8);
ConfigValueReadOnly<float> destroy_time_star1("effect_head_and_tail_destroing/@time_star1",
                                              7.0f / 30);
ConfigValueReadOnly<float> destroy_speed_star1("effect_head_and_tail_destroing/@speed_star1", 30);
ConfigValueReadOnly<float> destroy_dispersion("effect_head_and_tail_destroing/@speed_dispersion",
                                              0.4f);
ConfigValueReadOnly<int> medal_num_stars("effect_medal/@num_stars", 10);
ConfigValueReadOnly<float> medal_time_star("effect_medal/@time_star", 1.0f);
ConfigValueReadOnly<float> medal_speed_star("effect_medal/@speed_star", 50);
ConfigValueReadOnly<float> medal_dispersion("effect_medal/@speed_dispersion", 0.4f);

Kit::Image* image(const std::string& id) { return app::Skin::instance()->image(id); }

// The angle is in radians, as std::cos and std::sin take it; the result has length speed.
Point velocity_at(float angle, float speed) {
  return Point(std::cos(angle), std::sin(angle)) * speed;
}

// A speed drawn within the dispersion, then a direction.
Point dispersed_velocity(float speed, float dispersion) {
  // Speed 100 with dispersion 0.4 is drawn from 60 to 140.
  const float s = uniform((1 - dispersion) * speed, (1 + dispersion) * speed);
  return velocity_at(random_direction(), s);
}

// Every star gets angle 0 and start 0 with the same fixed flags; the layer defaults to
// effect_layer.
SpotRenderer* star(GameDesktop* desktop, Kit::Image* strip, Point centre, Point velocity,
                   Point acceleration, float play, int layer = effect_layer) {
  return new SpotRenderer(desktop, strip, centre, 0, velocity, acceleration, 0, play, true, layer,
                          false, true);
}

class Timeline {
public:
  // Each entry pairs 0 with the renderer, now held by a shared_ptr, so the timeline's entries own
  // it.
  void add(BasicRenderer* r) {
    entries_.push_back(EffectEntry{0, boost::shared_ptr<BasicRenderer>(r)});
  }
  EffectRendererSimple* make(GameDesktop* desktop, int layer = effect_layer) {
    return new EffectRendererSimple(desktop, entries_, layer);
  }
  EffectEntries& entries() { return entries_; }

private:
  EffectEntries entries_;
};

// count stars of one image flying off in random directions.
void add_burst(Timeline& t, GameDesktop* desktop, const char* id, Point p, int count, float speed,
               float play) {
  // The strip is looked up once and shared by all count stars; a count of 0 adds nothing.
  Kit::Image* strip = image(id);
  for (int i = 0; i < count; ++i)
    t.add(star(desktop, strip, p, velocity_at(random_direction(), speed), Point(), play));
}

void add_dispersed_burst(Timeline& t, GameDesktop* desktop, const char* id, Point p, int count,
                         float speed, float dispersion, float play, int layer) {
  Kit::Image* strip = image(id);
  for (int i = 0; i < count; ++i)
    t.add(star(desktop, strip, p, dispersed_velocity(speed, dispersion), Point(), play, layer));
}

} // namespace

// A configured n gives n + 1 stars, e.g. 20 gives 21; any negative value gives none.
int configured_star_count(int n) { return n >= 0 ? n + 1 : 0; }

EffectRendererSimple* make_catch_bonus_effect(GameDesktop* desktop, Point p) {
  Timeline t;
  Kit::Image* small = image("catch_bonus_star_small");
  // Eleven small stars at speeds up to 200; angles in [pi, 2pi] give a sine of 0 or less, so each
  // starts with a non-positive y velocity that the +300 y acceleration reverses.
  for (int i = 0; i < 11; ++i) {
    const float speed = uniform(0, 200);
    const float angle = uniform(pi, two_pi);
    t.add(star(desktop, small, p, velocity_at(angle, speed), Point(0, 300), 2.0f));
  }
  Kit::Image* big = image("catch_bonus_star_big");
  // Two big stars at speed 400, one within pi/12 above angle pi and one within pi/12 below 2pi, so
  // they leave nearly horizontally in opposite x directions.
  t.add(star(desktop, big, p, velocity_at(uniform(pi, pi + pi / 12), 400), Point(), 2.0f));
  t.add(star(desktop, big, p, velocity_at(uniform(two_pi - pi / 12, two_pi), 400), Point(), 2.0f));
  return t.make(desktop);
}

EffectRendererSimple* make_lightning_effect(GameDesktop* desktop, Point p, bool intensive) {
  Kit::Image* strip = image(intensive ? "lightning_intensive_effect" : "lightning_effect");
  // The bolt stands on the point: its lower edge is there.
  const int half_height = strip->GetCelHeight() / 2;
  Timeline t;
  t.add(star(desktop, strip, Point(p.x, p.y - half_height), Point(), Point(), 0.5f));
  return t.make(desktop);
}

EffectRendererSimple* make_explosion_effect(GameDesktop* desktop, Point p, bool intensive) {
  Timeline t;
  t.add(star(desktop, image("explosion_center_star"), p, Point(), Point(), 0.7f));
  // A centre star plus two bursts; intensive raises the counts from 21 to 31 and from 31 to 46,
  // and the speeds of both.
  add_burst(t, desktop, "explosion_star0", p, intensive ? 31 : 21,
            intensive ? 285.71429f : 142.85715f, 0.7f);
  add_burst(t, desktop, "explosion_star1", p, intensive ? 46 : 31,
            intensive ? 628.5714f : 342.85715f, 0.35f);
  return t.make(desktop);
}

EffectRendererSimple* make_intensify_effect(GameDesktop* desktop, Point p) {
  Timeline t;
  t.add(star(desktop, image("intensify_effect"), p, Point(), Point(), 0.5f));
  return t.make(desktop);
}

EffectRendererSimple* make_roll_in_effect(GameDesktop* desktop, Point p) {
  Timeline t;
  t.add(star(desktop, image("roll_in_center_star"), p, Point(), Point(), 0.5f));
  Kit::Image* first_strip = image("roll_in_star0");
  // Six first-stage stars, each paired with its own fresh six-star burst of roll_in_star1, giving
  // 36 second-stage stars besides the centre star.
  for (int i = 0; i < 6; ++i) {
    boost::shared_ptr<SpotRenderer> first(
        star(desktop, first_strip, p, velocity_at(random_direction(), 230.76924f), Point(), 0.65f));
    Timeline second;
    add_burst(second, desktop, "roll_in_star1", p, 6, 113.63636f, 0.66f);
    t.add(new ExplosiveSpotRenderer(desktop, first, second.entries()));
  }
  return t.make(desktop);
}

BasicRenderer* make_level_complete_effect(GameDesktop* desktop, int layer, Point p, bool burst) {
  // Without a burst, one level-complete star lasting complete_time_usual is returned as it is, not
  // wrapped in a Timeline, which is why the return type is BasicRenderer.
  if (!burst)
    return star(desktop, image("effect_level_complete"), p, Point(), Point(), complete_time_usual,
                layer);
  Timeline t;
  // With the values 20 and 30, configured_star_count yields 21 and 31 stars; both bursts use the
  // caller's layer.
  add_dispersed_burst(t, desktop, "effect_level_complete_explosion_star0", p,
                      configured_star_count(complete_num_stars0), complete_speed_star0,
                      complete_dispersion, complete_time_star0, layer);
  add_dispersed_burst(t, desktop, "effect_level_complete_explosion_star1", p,
                      configured_star_count(complete_num_stars1), complete_speed_star1,
                      complete_dispersion, complete_time_star1, layer);
  return t.make(desktop, layer);
}

EffectRendererSimple* make_head_and_tail_destroying_effect(GameDesktop* desktop, Point p) {
  Timeline t;
  // The same two-burst pattern as the level-complete effect; the values 5 and 8 give 6 and 9
  // stars, always on effect_layer.
  add_dispersed_burst(t, desktop, "effect_head_and_tail_destroing_star0", p,
                      configured_star_count(destroy_num_stars0), destroy_speed_star0,
                      destroy_dispersion, destroy_time_star0, effect_layer);
  add_dispersed_burst(t, desktop, "effect_head_and_tail_destroing_star1", p,
                      configured_star_count(destroy_num_stars1), destroy_speed_star1,
                      destroy_dispersion, destroy_time_star1, effect_layer);
  return t.make(desktop);
}

EffectRendererSimple* make_medal_effect(GameDesktop* desktop, Point p, Point added_velocity) {
  Timeline t;
  const int count = configured_star_count(medal_num_stars);
  // With no stars the image is not looked up and the timeline stays empty.
  Kit::Image* strip = count > 0 ? image("effect_medal") : nullptr;
  for (int i = 0; i < count; ++i) {
    // Each star's velocity is a dispersed one plus added_velocity, which shifts the whole burst;
    // the +300 y acceleration then bends every path the same way.
    const Point v = dispersed_velocity(medal_speed_star, medal_dispersion) + added_velocity;
    t.add(star(desktop, strip, p, v, Point(0, 300), medal_time_star));
  }
  return t.make(desktop);
}

EffectRendererSimple* make_consuming_effect(GameDesktop* desktop, Point p, int colour) {
  // Colour 0 gets no effect at all, so callers must accept a null result.
  if (colour == 0) return nullptr;
  // A rand of 0 gives a play of 0.52 and one of 32767 gives 0.78; the start then falls within the
  // first fifth of that play.
  const float play = 0.52f + static_cast<float>(platform::crt::rand()) * 0.26f / 32767.0f;
  const float start = uniform(0, 0.2f * play);
  const float angle = uniform(0, two_pi);
  Timeline t;
  // A single sprite from "consuming_" plus the colour's name, turned to a random angle; a non-zero
  // colour outside 1 to 9 takes colour_name's fallback.
  t.add(new SpotRenderer(desktop, image(std::string("consuming_") + colour_name(colour)), p, angle,
                         Point(), Point(), start, play, true, effect_layer, false, true));
  return t.make(desktop);
}

TextRenderer* make_bonus_name_text(GameDesktop* desktop, Point p, const std::string& text) {
  app::Skin* skin = app::Skin::instance();
  // A one-line text renderer whose font and colour both come from skin ids.
  return new TextRenderer(desktop, std::vector<std::string>{text}, p, skin->font("BonusName"),
                          skin->color("menu/game/text_colors/bonus_catch"));
}

TextRenderer* make_level_complete_points_text(GameDesktop* desktop, Point p, int number) {
  app::Skin* skin = app::Skin::instance();
  // The number is drawn in decimal through std::to_string, e.g. 150 as "150".
  return new TextRenderer(desktop, std::vector<std::string>{std::to_string(number)}, p,
                          skin->font("level_complete_effect_points"),
                          skin->color("menu/game/text_colors/level_complete_effect_points"));
}

} // namespace vorsk::zv::gui
