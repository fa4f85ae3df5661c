// The desktop's renderer factory: how each logic object is shown.
#include <string>

#include <boost/pointer_cast.hpp>

#include "gui/ColourName.h"
#include "gui/DoorRenderer.h"
#include "gui/EffectRenderer.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/GorvathRegionRenderer.h"
#include "gui/ObjRenderer.h"
#include "gui/ObjectProperty.h"
#include "gui/PlatformRenderer.h"
#include "logic/Ball.h"
#include "logic/FallingBonus.h"
#include "logic/GorvathRegion.h"
#include "logic/Lift.h"
#include "logic/Platform.h"
#include "logic/PowerBalls.h"
#include "logic/Tunables.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// One full turn in radians. As a rotation speed it means one turn a second.
constexpr float two_pi = 6.2831855f;

// A falling bonus's shadow moves from the first offset toward the second at the given speed.
app::ConfigValueReadOnly<float> bonus_shadow_x0("render/@bonusfall_shadow_offset0_x", 1);
app::ConfigValueReadOnly<float> bonus_shadow_y0("render/@bonusfall_shadow_offset0_y", 1);
app::ConfigValueReadOnly<float> bonus_shadow_x1("render/@bonusfall_shadow_offset1_x", 10);
app::ConfigValueReadOnly<float> bonus_shadow_y1("render/@bonusfall_shadow_offset1_y", 10);
app::ConfigValueReadOnly<float> bonus_shadow_speed("render/@bonusfall_shadow_speed", 10);

app::Skin& skin() { return *app::Skin::instance(); }

// Converts the skin's integer offset pair to a float point.
math::Point2<float> skin_offset(const char* section) {
  const app::Skin::Pair p = skin().offset(section);
  return math::Point2<float>(static_cast<float>(p.first), static_cast<float>(p.second));
}

// Image names of the falling bonuses without a field of their own, by kind.
const char* plain_bonus_image(logic::BonusKind kind) {
  using logic::BonusKind;
  switch (kind) {
    case BonusKind::wild_ball:
      return "wild_ball";
    case BonusKind::slowing:
      return "slowing";
    case BonusKind::go_back:
      return "go_back";
    case BonusKind::stop:
      return "stop";
    case BonusKind::bomb:
      return "bomb";
    case BonusKind::lightning:
      return "lightning";
    case BonusKind::pull_in:
      return "pull_in";
    case BonusKind::intensifier:
      return "intensifier";
    case BonusKind::progress:
      return "progress";
    case BonusKind::coin:
      return "coin";
    case BonusKind::aiming_hit:
      return "aiming_hit";
    case BonusKind::sequence_acceleration:
      return "sequence_acceleration";
    // Colour bombs, jewels, letters and unknown kinds give null. For an unknown kind,
    // create_bonus_renderer then attaches no image.
    default:
      return nullptr;
  }
}

// The colour bomb names only the real colours; anything else reads red.
const char* colour_bomb_colour(int colour) {
  // Colours below 2 or above 8 use the red image.
  return colour >= 2 && colour <= 8 ? colour_name(colour) : "red";
}

// The letter's place in the skin's bonus word; a letter the word lacks
// reads as the first place.
int letter_index(char letter) {
  // The search is case-sensitive. For example, with a bonus word of "ABC", 'B' gives 1 and the
  // image "letter_1".
  const std::string word = skin().text("menu/bonus_word");
  const std::string::size_type i = word.find(letter);
  return i == std::string::npos ? 0 : static_cast<int>(i);
}

} // namespace

// Takes ownership, adds the renderer to the drawn list and returns it with its own type, so the
// caller can add spots to it.
template <class R>
boost::shared_ptr<R> GameDesktop::Impl_::append(R* renderer) {
  boost::shared_ptr<R> r(renderer);
  renderers.push_back(r);
  return r;
}

// --- Properties --------------------------------------------------------------

boost::shared_ptr<ObjectPropertyImage> GameDesktop::Impl_::attach_image_property(
    logic::Obj& obj, const std::string& resource_id, int rotation_strip) {
  boost::shared_ptr<ObjectPropertyImage> p(new ObjectPropertyImage(resource_id, rotation_strip));
  obj.set_property(ObjectPropertyImage::key(), p);
  return p;
}

void GameDesktop::Impl_::attach_shadow(logic::Obj& obj, const std::string& resource_id,
                                       Point offset) {
  // A shadow that stays at one offset from its object.
  obj.set_property(ObjectPropertyShadow::key(), boost::shared_ptr<logic::ObjProperty>(
                                                    new ObjectPropertyShadow(resource_id, offset)));
}

void GameDesktop::Impl_::attach_shadow(logic::Obj& obj, const std::string& resource_id,
                                       Point offset, Point target, float speed) {
  // A shadow that moves from its offset toward the target at the given speed.
  obj.set_property(ObjectPropertyShadow::key(),
                   boost::shared_ptr<logic::ObjProperty>(
                       new ObjectPropertyShadow(resource_id, offset, target, speed)));
}

void GameDesktop::Impl_::attach_ball_shadow(logic::Ball& ball) {
  // Only kind-0 balls (the plain colour balls) get a shadow.
  if (ball.kind() != 0) return;
  attach_shadow(ball, "ball_shadow", skin_offset("menu/game/ball_shadow"));
}

void GameDesktop::Impl_::attach_platform_shadow(logic::Platform& platform) {
  attach_shadow(platform, "platform_shadow", skin_offset("menu/game/platform_shadow"));
}

// The shadow image is the name plus "_shadow"; for example "coin" uses "coin_shadow".
void GameDesktop::Impl_::attach_shadow_property(logic::Obj& obj, const std::string& name) {
  attach_shadow(obj, name + "_shadow", Point(bonus_shadow_x0, bonus_shadow_y0),
                Point(bonus_shadow_x1, bonus_shadow_y1), bonus_shadow_speed);
}

// --- Builders ----------------------------------------------------------------

boost::shared_ptr<ObjRenderer> GameDesktop::Impl_::add_obj_renderer(
    const boost::weak_ptr<logic::Obj>& obj, bool additive, float rotation_speed) {
  return append(new ObjRenderer(desktop, obj, additive, rotation_speed));
}

boost::shared_ptr<AnimatedObjRenderer> GameDesktop::Impl_::add_animated_obj_renderer(
    const boost::weak_ptr<logic::Obj>& obj, Kit::Image* strip, bool play_once, float play_time) {
  return append(new AnimatedObjRenderer(desktop, obj, strip, play_once, play_time));
}

boost::shared_ptr<GlowingObjRenderer> GameDesktop::Impl_::add_glowing_obj_renderer(
    const boost::weak_ptr<logic::Obj>& obj, float rotation_speed, Kit::Image* glow_a,
    Kit::Image* glow_b, float glow_play_time, bool additive) {
  return append(new GlowingObjRenderer(desktop, obj, rotation_speed, glow_a, glow_b, glow_play_time,
                                       additive));
}

boost::shared_ptr<PlatformRenderer> GameDesktop::Impl_::add_platform_renderer(
    const boost::weak_ptr<logic::Obj>& platform) {
  return append(new PlatformRenderer(desktop, platform));
}

boost::shared_ptr<GorvathRegionRenderer> GameDesktop::Impl_::add_gorvath_region_renderer(
    const boost::weak_ptr<logic::Obj>& region) {
  return append(new GorvathRegionRenderer(desktop, region));
}

boost::shared_ptr<EffectRendererTail> GameDesktop::Impl_::add_tail_effect(
    const boost::weak_ptr<logic::Obj>& obj, float x_range, float y_range) {
  return append(new EffectRendererTail(desktop, obj, x_range, y_range));
}

boost::shared_ptr<EffectRendererShining> GameDesktop::Impl_::add_shining_effect(
    const boost::weak_ptr<logic::Obj>& obj, float radius, int max_stars) {
  return append(new EffectRendererShining(desktop, obj, radius, max_stars));
}

// --- Factory -----------------------------------------------------------------

void GameDesktop::Impl_::create_renderer(boost::weak_ptr<logic::Obj> obj) {
  // An expired object gets nothing. Otherwise the first matching type decides, and an object of
  // none of these types gets no renderer.
  const boost::shared_ptr<logic::Obj> o = obj.lock();
  if (!o) return;
  if (auto* platform = dynamic_cast<logic::Platform*>(o.get())) {
    attach_image_property(*platform, "platform", 0);
    attach_platform_shadow(*platform);
    add_platform_renderer(obj);
  } else if (auto* ball = dynamic_cast<logic::Ball*>(o.get())) {
    create_ball_renderer(o, *ball);
  } else if (dynamic_cast<logic::BonusFall*>(o.get())) {
    create_bonus_renderer(o);
  } else if (dynamic_cast<logic::GorvathRegion*>(o.get())) {
    add_gorvath_region_renderer(obj);
  } else if (dynamic_cast<logic::Door*>(o.get())) {
    append(new DoorRenderer(desktop, obj));
  } else if (dynamic_cast<logic::Lift*>(o.get())) {
    append(new LiftRenderer(desktop, obj));
  }
}

void GameDesktop::Impl_::create_ball_renderer(const boost::shared_ptr<logic::Obj>& obj,
                                              logic::Ball& ball) {
  const int kind = ball.kind();
  const int colour = ball.color();
  // A kind-0 ball of colour 0 gets no renderer.
  if (kind == 0 && colour == 0) return;
  const auto* special = dynamic_cast<const logic::BallBonus*>(&ball);
  const bool intensive = special != nullptr && special->intensive();
  std::string image;
  float rotation_speed = two_pi;
  // Kinds 1 to 3 use their own images, with an intensive variant when the ball is an intensive
  // bonus, and keep rotating at a full turn a second. Every other kind uses its colour's image
  // without rotation.
  switch (kind) {
    case 1:
      image = intensive ? "ball-bomb_intensive" : "ball-bomb";
      break;
    case 2:
      image = intensive ? "ball-lightning_intensive" : "ball-lightning";
      break;
    case 3:
      image = intensive ? "ball-aiming_hit_intensive" : "ball-aiming_hit";
      break;
    default:
      image = std::string("ball-") + (colour >= 2 && colour <= 9 ? colour_name(colour) : "red");
      rotation_speed = 0;
      break;
  }
  attach_ball_shadow(ball);
  // Kinds 1 and 2 glow. Any other ball of colour 9 plays the wild strip with a stars spot, and the
  // rest draw a single image.
  if (kind == 1 || kind == 2) {
    attach_image_property(ball, image, 1);
    add_glowing_obj_renderer(obj, rotation_speed, skin().image("ball_glowing_active"),
                             skin().image("ball_glowing_passive"), 0.5f, false);
  } else if (colour == 9) {
    auto r = add_animated_obj_renderer(obj, skin().image("ball-wild"), false, 0.5f);
    r->add_spot(skin().image("wild_ball_stars"), true, 1.5f);
  } else {
    attach_image_property(ball, image, 1);
    add_obj_renderer(obj, false, rotation_speed);
  }
}

void GameDesktop::Impl_::create_bonus_renderer(const boost::shared_ptr<logic::Obj>& obj) {
  // The static_cast relies on create_renderer having matched BonusFall first.
  auto& bonus = static_cast<logic::BonusFall&>(*obj);
  // The tail is appended before the image name is known, so a bonus whose kind has no image still
  // gets its tail.
  add_tail_effect(obj, 10, 10);
  std::string name;
  std::string shadow;
  using logic::BonusKind;
  switch (bonus.kind()) {
    case BonusKind::color_bomb: {
      const auto* bomb = dynamic_cast<const logic::BonusColorBomb*>(&bonus);
      // A colour bomb whose record is not the expected type reads as colour 0 and so uses the red
      // image. Every colour bomb shares one shadow.
      name = std::string("colorbomb-") + colour_bomb_colour(bomb ? bomb->color() : 0);
      shadow = "colorbomb";
      break;
    }
    case BonusKind::jewel: {
      const auto* jewel = dynamic_cast<const logic::BonusJewel*>(&bonus);
      // The image is named by grade; for example, grade 2 gives "jewel2".
      name = "jewel" + std::to_string(jewel ? jewel->grade() : 0);
      break;
    }
    case BonusKind::letter: {
      const auto* letter = dynamic_cast<const logic::BonusLetter*>(&bonus);
      name = "letter_" + std::to_string(letter ? letter_index(letter->letter()) : 0);
      break;
    }
    default:
      if (const char* plain = plain_bonus_image(bonus.kind())) name = plain;
      break;
  }
  if (name.empty()) return;
  if (shadow.empty()) shadow = name;
  attach_image_property(bonus, name, 1);
  attach_shadow_property(bonus, shadow);
  auto r = add_obj_renderer(obj, false, 0);
  if (bonus.kind() == BonusKind::jewel) {
    // A turn a second by default; a speed of 0 or less would give no play time.
    float speed = logic::tunables::bonuses_speed_rotation;
    if (!(speed > 0)) speed = two_pi;
    // The glow's play time is one turn at the tunable speed. A speed of two_pi gives 1 second, and
    // pi gives 2.
    r->add_spot(skin().image(name + "_glowing"), true, two_pi / speed);
  } else if (bonus.kind() == BonusKind::coin) {
    // Coins also get a shining effect around them.
    add_shining_effect(obj, 10, 10);
  }
}

// Removes every renderer whose object is obj and rebuilds from that object's weak pointer.
// create_renderer attaches the properties again. If no renderer matched, the empty pointer fails
// to lock and nothing is built.
void GameDesktop::Impl_::recreate_renderer(logic::Obj* obj) {
  boost::weak_ptr<logic::Obj> last;
  for (auto it = renderers.begin(); it != renderers.end();) {
    const boost::weak_ptr<logic::Obj> owner = (*it)->get_obj();
    const boost::shared_ptr<logic::Obj> locked = owner.lock();
    if (locked && locked.get() == obj) {
      last = owner;
      it = renderers.erase(it);
    } else {
      ++it;
    }
  }
  create_renderer(last);
}

} // namespace vorsk::zv::gui
