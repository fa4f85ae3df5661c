/*
 * Makes and runs the bonuses that fly up out of the field and fall back under gravity. make_bonus
 * looks the kind up in a table of makers; each builds a BonusFall subclass with its display name
 * and a random upward launch whose speed depends on the manager's spawn serial. Each frame update
 * moves and spins the bonus, and when it is caught on_catch announces it and calls the kind's
 * effect, which acts on the game through owner(). Saving writes a version byte before the fields;
 * a loaded bonus has no manager until on_loaded finds it through its game.
 */
#include "logic/FallingBonus.h"

#include <cmath>
#include <string>

#include "logic/Ball.h"
#include "logic/BallColorSet.h"
#include "logic/BallKind.h"
#include "logic/FindBalls.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GameBonuses.h"
#include "logic/Platform.h"
#include "logic/Sequence.h"
#include "logic/TimedBonusEffects.h"
#include "logic/Tunables.h"
#include "platform/crt.h"
#include "vorsk/SkinLookup.h"

namespace vorsk::zv::logic {

namespace {

// Kinds 1..15: the skin suffix of the display name (empty for the kinds named
// by their points) and how the manager makes one at a position.
struct BonusKindInfo {
  BonusKind kind;
  const char* name_suffix;
  BonusFall* (*make)(GameBonuses&, math::Point2<float>);
};

// For the kinds whose constructor needs only the manager and position.
template <class T>
BonusFall* make_plain(GameBonuses& m, math::Point2<float> p) {
  return new T(&m, p);
}

// The colours found on the main ways inside the field and a rim of one ball.
BonusFall* make_color_bomb(GameBonuses& m, math::Point2<float> p) {
  const float r = Ball::radius();
  const SubLevelRules& rules = m.game()->rules();
  // The field grown by one ball radius on every side, the same rect the bomb's effect searches.
  AreaRect rect;
  rect.left = -r;
  rect.top = -r;
  rect.right = rules.field_width + r;
  rect.bottom = rules.field_height + r;
  const BallColorSet set(*m.game(), rect);
  // Nothing is made only when the field shows no colour and none are in play; otherwise the colour
  // is drawn from the set when the bonus is made and kept for its effect.
  if (set.colours.empty() && colors_in_play().empty()) return nullptr;
  return new BonusColorBomb(&m, p, static_cast<int>(set.random()));
}

BonusFall* make_jewel(GameBonuses& m, math::Point2<float> p) {
  const int grades = tunables::bonuses_jewels_quantity.value();
  // The grade is uniform in 0..grades-1; a quantity of zero or less always gives grade 0.
  return new BonusJewel(&m, p, grades > 0 ? platform::crt::rand() % grades : 0);
}

// Uniform over the unlit letters of every word.
BonusFall* make_letter(GameBonuses& m, math::Point2<float> p) {
  const std::vector<char> letters = m.unlit_letters();
  // No unlit letter anywhere means no letter bonus is made, and the caller gets null.
  if (letters.empty()) return nullptr;
  const unsigned i =
      static_cast<unsigned>(platform::crt::rand()) % static_cast<unsigned>(letters.size());
  return new BonusLetter(&m, p, letters[i]);
}

// Row k-1 holds kind k, so the rows must stay in the order of the BonusKind values from 1 up.
const BonusKindInfo bonus_kinds[] = {
    {BonusKind::wild_ball, "/wild_ball", &make_plain<BonusWildBall>},
    {BonusKind::slowing, "/slowing", &make_plain<BonusSlowing>},
    {BonusKind::go_back, "/go_back", &make_plain<BonusGoBack>},
    {BonusKind::stop, "/stop", &make_plain<BonusStop>},
    {BonusKind::bomb, "/bomb", &make_plain<BonusBomb>},
    {BonusKind::lightning, "/lightning", &make_plain<BonusLightning>},
    {BonusKind::color_bomb, "/ColorBomb", &make_color_bomb},
    {BonusKind::pull_in, "/PullIn", &make_plain<BonusPullIn>},
    {BonusKind::intensifier, "/Intensifier", &make_plain<BonusIntensifier>},
    {BonusKind::progress, "/Progress", &make_plain<BonusProgress>},
    {BonusKind::jewel, "", &make_jewel},
    {BonusKind::coin, "", &make_plain<BonusCoin>},
    {BonusKind::letter, "", &make_letter},
    {BonusKind::aiming_hit, "/aiming_hit", &make_plain<BonusAimingHit>},
    {BonusKind::sequence_acceleration, "/SequenceAcceleration",
     &make_plain<BonusSequenceAcceleration>},
};

const BonusKindInfo* kind_info(BonusKind kind) {
  const int k = static_cast<int>(kind);
  // Kind 0 and values from bonus_kind_count up have no row; kind 5 maps to row 4.
  if (k < 1 || k >= bonus_kind_count) return nullptr;
  return &bonus_kinds[k - 1];
}

std::string display_name(BonusKind kind) {
  return SkinLookup::instance().text(bonus_name_key(kind));
}

} // namespace

std::string bonus_name_key(BonusKind kind) {
  const BonusKindInfo* info = kind_info(kind);
  // Kinds named by their points (empty suffix) and unknown kinds get an empty key.
  if (!info || !*info->name_suffix) return std::string();
  return std::string(bonus_names_section) + info->name_suffix;
}

// Null both for a kind without a row and when its maker declines, as the colour bomb and letter
// makers can.
BonusFall* make_bonus(GameBonuses& manager, BonusKind kind, math::Point2<float> position) {
  const BonusKindInfo* info = kind_info(kind);
  return info ? info->make(manager, position) : nullptr;
}

// --- BonusFall -------------------------------------------------------------------

BonusFall::BonusFall() : Obj(Point(), -1) {}

// Speed is speed0 plus speed_inc times the spawn serial: speed0 100, speed_inc 5 and serial 3 give
// 115.
BonusFall::BonusFall(GameBonuses* manager, BonusKind kind, Point position, std::string name)
    : Obj(position, bonus_fall_layer), manager_(manager), kind_(kind), name_(std::move(name)) {
  const float pi = 3.14159265358979f;
  const float speed = tunables::bonuses_bonusfall_speed0.value() +
                      tunables::bonuses_bonusfall_speed_inc.value() *
                          static_cast<float>(manager->next_spawn_serial());
  // Upwards, within 45 degrees of straight up.
  const float a =
      static_cast<float>(platform::crt::rand()) * (-pi / 2) * (1.0f / 32767.0f) - pi / 4;
  // For rand() values 0..32767 the angle runs from -pi/4 to -3pi/4, so vy starts negative and a
  // value near 16384 gives -pi/2, straight up.
  vx_ = speed * std::cos(a);
  vy_ = speed * std::sin(a);
}

// Version byte 0, the Obj body, both velocities, the kind and the name; load reads the same order.
void BonusFall::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  Obj::save(out);
  out.write_int32(vx_);
  out.write_int32(vy_);
  out.write_int32(static_cast<std::int32_t>(kind_));
  io::write_string(out, name_);
}

void BonusFall::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  Obj::load(in);
  io::read_int32(in, vx_);
  io::read_int32(in, vy_);
  std::int32_t kind = -1;
  io::read_int32(in, kind);
  kind_ = static_cast<BonusKind>(kind);
  io::read_string(in, name_);
  // The manager is not in the stream; on_loaded sets it again, and owner() must not be used before
  // that.
  manager_ = nullptr;
}

void BonusFall::update(float dt) {
  Point& p = position();
  // The position moves by the old velocity before gravity changes vy, one Euler step per frame.
  p.x += vx_ * dt;
  p.y += vy_ * dt;
  vy_ += tunables::bonuses_gravitation.value() * dt;
  float r = rotation() + tunables::bonuses_speed_rotation.value() * dt;
  // A single subtraction keeps the angle under two_pi as long as one step adds less than two_pi.
  if (r >= two_pi) r -= two_pi;
  set_rotation(r);
}

// With no game the manager stays null.
void BonusFall::on_loaded() { manager_ = game() ? &game()->bonuses() : nullptr; }

// The catch announcement carries the bonus's position and display name; a medals-stats event
// counts it, and only then does the kind's effect run.
void BonusFall::on_catch() {
  Game& g = owner();
  g.emit(make_game_action<GameActionCatchBonus>(GameActionType::catch_bonus, position().x,
                                                position().y, name_));
  g.emit(make_game_action<GameActionMedalsStats>(GameActionType::medals_stats,
                                                 static_cast<int>(MedalsStatsEvent::bonus_caught)));
  effect();
}

void BonusFall::bounce(int side) {
  // Side 0 turns back only motion with vx < 0 and side 1 only vx > 0, keeping 80 percent: vx -50
  // on side 0 becomes 40, while vx 30 there is left alone, so a bonus already moving away is not
  // turned back.
  if ((side == 0 && vx_ < 0) || (side == 1 && vx_ > 0)) vx_ = -0.8f * vx_;
}

// Requires the manager and its game to be set.
Game& BonusFall::owner() const { return *manager_->game(); }

// --- The kinds ---------------------------------------------------------------------

BonusWildBall::BonusWildBall(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::wild_ball, p, display_name(BonusKind::wild_ball)) {}
BonusSlowing::BonusSlowing(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::slowing, p, display_name(BonusKind::slowing)) {}
BonusGoBack::BonusGoBack(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::go_back, p, display_name(BonusKind::go_back)) {}
BonusStop::BonusStop(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::stop, p, display_name(BonusKind::stop)) {}
BonusBomb::BonusBomb(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::bomb, p, display_name(BonusKind::bomb)) {}
BonusLightning::BonusLightning(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::lightning, p, display_name(BonusKind::lightning)) {}
BonusPullIn::BonusPullIn(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::pull_in, p, display_name(BonusKind::pull_in)) {}
BonusIntensifier::BonusIntensifier(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::intensifier, p, display_name(BonusKind::intensifier)) {}
BonusProgress::BonusProgress(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::progress, p, display_name(BonusKind::progress)) {}
// Coins, jewels and letters are named by the points they pay instead of a skin text.
BonusCoin::BonusCoin(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::coin, p, std::to_string(tunables::bonuses_points_for_coin.value())) {}
BonusAimingHit::BonusAimingHit(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::aiming_hit, p, display_name(BonusKind::aiming_hit)) {}
BonusSequenceAcceleration::BonusSequenceAcceleration(GameBonuses* m, Point p)
    : BonusFall(m, BonusKind::sequence_acceleration, p,
                display_name(BonusKind::sequence_acceleration)) {}
BonusColorBomb::BonusColorBomb(GameBonuses* m, Point p, int color)
    : BonusFall(m, BonusKind::color_bomb, p, display_name(BonusKind::color_bomb)), color_(color) {}
BonusJewel::BonusJewel(GameBonuses* m, Point p, int grade)
    : BonusFall(m, BonusKind::jewel, p, std::to_string(value_of(grade))), grade_(grade) {}
BonusLetter::BonusLetter(GameBonuses* m, Point p, char letter)
    : BonusFall(m, BonusKind::letter, p,
                std::to_string(tunables::bonuses_points_for_letter.value())),
      letter_(letter) {}

// Base plus grade times increment: base 100, increment 50 and grade 2 give 200.
int BonusJewel::value_of(int grade) {
  return tunables::bonuses_points_for_jewel.value() +
         grade * tunables::bonuses_increment_points_for_jewel.value();
}

void BonusWildBall::effect() {
  Game& g = owner();
  // A plain ball of wild colour, which matches every colour but empty.
  boost::shared_ptr<Ball> ball(new Ball(Point(), 3000,
                                        BallType(static_cast<std::int32_t>(BallKind::plain),
                                                 static_cast<std::int32_t>(Color::wild))));
  g.add_obj(ball);
  // The ball joins the game even when there is no platform to hand it to.
  if (g.platform()) g.platform()->set_ball(ball);
}

void BonusSlowing::effect() {
  Game& g = owner();
  // Slowing, go-back and stop each put a BonusSpeed in their own slot with their own duration.
  g.bonuses().add_timed(boost::shared_ptr<BonusBase>(
      new BonusSpeed(&g, TimedBonusSlot::slowing, tunables::bonus_speed_time_slowing.value())));
}

void BonusGoBack::effect() {
  Game& g = owner();
  g.bonuses().add_timed(boost::shared_ptr<BonusBase>(
      new BonusSpeed(&g, TimedBonusSlot::go_back, tunables::bonus_speed_time_go_back.value())));
}

void BonusStop::effect() {
  Game& g = owner();
  g.bonuses().add_timed(boost::shared_ptr<BonusBase>(
      new BonusSpeed(&g, TimedBonusSlot::stop, tunables::bonus_speed_time_stop.value())));
}

void BonusBomb::effect() {
  // Without a platform the bonus is spent with no effect.
  if (owner().platform()) owner().platform()->load_special(static_cast<int>(BallKind::bomb));
}

void BonusLightning::effect() {
  if (owner().platform()) owner().platform()->load_special(static_cast<int>(BallKind::lightning));
}

void BonusAimingHit::effect() {
  if (owner().platform()) owner().platform()->load_special(static_cast<int>(BallKind::aiming_hit));
}

void BonusColorBomb::effect() {
  Game& g = owner();
  const float r = Ball::radius();
  AreaRect rect;
  rect.left = -r;
  rect.top = -r;
  rect.right = g.rules().field_width + r;
  rect.bottom = g.rules().field_height + r;
  // Searches the same rim-grown rect as make_color_bomb for the colour chosen when the bonus was
  // made, then removes what it found.
  FindBallsWithColorInRect_WithOutEntryWay query(&g, rect, static_cast<Color>(color_));
  query.run();
  query.consume();
}

void BonusPullIn::effect() {
  Game& g = owner();
  g.bonuses().add_timed(boost::shared_ptr<BonusBase>(new BonusPullInApplier(&g)));
}

// Applied at once; it waits in its slot only when it found nothing to strengthen.
void BonusIntensifier::effect() {
  Game& g = owner();
  boost::shared_ptr<BonusIntensifierApplier> applier(new BonusIntensifierApplier(&g, 1));
  // Kept in the timed slot only when the first apply found nothing to strengthen.
  if (!applier->apply()) g.bonuses().add_timed(applier);
}

void BonusProgress::effect() {
  owner().add_mission_progress(tunables::bonuses_progress_increment.value());
}

void BonusJewel::effect() { owner().add_points(value_of(grade_)); }

void BonusCoin::effect() {
  Game& g = owner();
  g.add_points(tunables::bonuses_points_for_coin.value());
  g.add_coin();
}

void BonusLetter::effect() {
  Game& g = owner();
  // The word's answer is not checked: the letter's points are paid even when no word takes it.
  g.bonuses().offer_letter(letter_);
  g.add_points(tunables::bonuses_points_for_letter.value());
}

void BonusSequenceAcceleration::effect() {
  Game& g = owner();
  // Cleared first so the flag tells only whether this catch sped anything up.
  accelerated_ = false;
  // Outside the playing phase the bonus is spent with nothing changed.
  if (g.phase() != playing) return;
  float add = tunables::bonuses_sequence_acceleration_speed.value();
  // An active intensifier doubles the boost: add 10 becomes 20 for each sequence.
  if (g.bonuses().is_intensifier_active()) add *= 2;
  for (const boost::shared_ptr<Sequence>& s : g.sequences()) {
    // Dropped sequences and those off the main ways keep their speed.
    if (g.is_dropped(s.get()) || !g.is_main_way(s->way())) continue;
    s->speed().speed += add;
    accelerated_ = true;
  }
  // The intensifier is used up only when at least one sequence was actually sped up.
  if (accelerated_) g.bonuses().end_intensifier();
}

// --- Bodies of the kinds with a field ---------------------------------------------

void BonusColorBomb::save(io::OStream& out) const {
  // Each kind with a field writes version byte 0, then the BonusFall body, then its field; its
  // load reads them back in the same order.
  out.write_byte(std::uint8_t(0));
  BonusFall::save(out);
  out.write_int32(color_);
}

void BonusColorBomb::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusFall::load(in);
  io::read_int32(in, color_);
}

void BonusJewel::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BonusFall::save(out);
  out.write_int32(grade_);
}

void BonusJewel::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusFall::load(in);
  io::read_int32(in, grade_);
}

void BonusLetter::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  BonusFall::save(out);
  out.write_byte(letter_);
}

void BonusLetter::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  BonusFall::load(in);
  io::read_byte(in, letter_);
}

} // namespace vorsk::zv::logic
