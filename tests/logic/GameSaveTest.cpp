// A running game saved and read back: into a fresh game and into one that is
// already running, it continues frame for frame as the game that was never
// interrupted; a save holding every persistent class comes back whole; a
// damaged save gives a stream failure and nothing worse.
#include <map>
#include <set>
#include <typeinfo>

#include "SubLevelFixture.h"
#include "logic/MedalsStats.h"
#include "logic/PowerBalls.h"
#include "logic/SpeedControl.h"
#include "logic/TimedBonusEffects.h"
#include "vorsk/AbstractFactory.h"
#include "vorsk/Exception.h"
#include "vorsk/Ptr.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic_test::SubLevelFixture;

class GameSaveTest : public SubLevelFixture {
protected:
  // Plays from frame `from` to `to` with the scripted player and the digest
  // of every frame.
  static std::vector<std::uint64_t> play(logic::Game& g, int from, int to) {
    std::vector<std::uint64_t> digests;
    for (int f = from; f < to; ++f) {
      logic_test::scripted_input(g, f);
      logic_test::step(g);
      digests.push_back(logic_test::game_digest(g));
    }
    return digests;
  }

  // Runs to a frame where shots fly and the store is busy, and saves there.
  std::string play_and_save(logic::Game& g, int& frame) {
    for (frame = 0; frame < 600 || g.shots().empty(); ++frame) {
      logic_test::scripted_input(g, frame);
      logic_test::step(g);
      if (frame > 3000) break;
    }
    return save_of(g);
  }

  // Reads the bytes into a new game; true when the load failed. The game is
  // cleared and let go either way.
  bool load_fails(const std::string& bytes) {
    std::unique_ptr<logic::Game> target(new logic::Game);
    bool failed = false;
    try {
      load_into(*target, bytes);
    } catch (const vorsk::io::Failure&) {
      failed = true;
    } catch (const vorsk::Exception&) {
      // a record of an unknown class, or a key naming the wrong kind of record
      failed = true;
    }
    target->clear();
    return failed;
  }

  static std::set<const logic::Obj*> added_since(const logic_test::ActionRecorder& r,
                                                 std::size_t from) {
    std::set<const logic::Obj*> out;
    for (std::size_t i = from; i < r.events().size(); ++i)
      if (r.events()[i].kind == logic_test::RecordedEvent::obj_added) out.insert(r.events()[i].raw);
    return out;
  }
};

TEST_F(GameSaveTest, ARestoredGameContinuesFrameForFrame) {
  logic::Game& original = start_game();
  int frame = 0;
  const std::string save = play_and_save(original, frame);
  ASSERT_FALSE(original.shots().empty());
  const std::uint64_t at_save = logic_test::game_digest(original);
  logic_test::seed(99);
  const std::vector<std::uint64_t> expected = play(original, frame, frame + 900);

  // Into a fresh game, through the creator's restore path.
  logic::Game& fresh = restore_game(save);
  EXPECT_FALSE(fresh.is_paused());
  EXPECT_EQ(logic_test::game_digest(fresh), at_save);
  logic_test::seed(99);
  EXPECT_EQ(play(fresh, frame, frame + 900), expected);

  // Into a game that has been playing a different game of its own.
  logic::Game& running = start_game(3);
  play(running, 0, 400);
  load_into(running, save);
  EXPECT_EQ(logic_test::game_digest(running), at_save);
  logic_test::seed(99);
  EXPECT_EQ(play(running, frame, frame + 900), expected);
}

TEST_F(GameSaveTest, LoadingAnnouncesEveryObjectOnce) {
  logic::Game& original = start_game();
  int frame = 0;
  const std::string save = play_and_save(original, frame);

  logic::Game& running = start_game(3);
  play(running, 0, 200);
  const std::size_t from = recorder.events().size();
  load_into(running, save);

  std::size_t added = 0;
  for (std::size_t i = from; i < recorder.events().size(); ++i)
    if (recorder.events()[i].kind == logic_test::RecordedEvent::obj_added) ++added;
  const std::set<const logic::Obj*> announced = added_since(recorder, from);
  EXPECT_EQ(added, announced.size()) << "an object announced twice";

  std::size_t expected = 2 + running.bonuses().falling().size(); // lift and door
  for (const auto& s : running.sequences()) {
    expected += s->size() + (s->head() ? 1 : 0) + (s->tail() ? 1 : 0);
    for (const auto& b : s->balls()) EXPECT_TRUE(announced.count(b.get()));
  }
  for (const auto& shot : running.shots())
    if (shot->ball) {
      ++expected;
      EXPECT_TRUE(announced.count(shot->ball.get()));
    }
  ASSERT_TRUE(running.platform());
  expected += 1 + (running.platform()->loaded() ? 1 : 0);
  EXPECT_TRUE(announced.count(running.platform().get()));
  EXPECT_EQ(announced.size(), expected);
  // Everything of the old game is gone: nothing it held is still in play.
  for (const auto& s : running.sequences()) EXPECT_EQ(s->game(), &running);
}

// The old chains and shots go while the game that holds them still stands:
// a shot on its way into a chain takes its placeholder with it, which may
// drop the chain; nothing of that may linger in the removal sets.
TEST_F(GameSaveTest, LoadingOverAShotGoingIntoAChainLeavesNothingDropped) {
  logic::Game& other = start_game(11);
  play(other, 0, 100);
  const std::string save = save_of(other);

  logic::Game& g = start_game();
  const auto inserting = [&g] {
    for (const auto& shot : g.shots())
      if (shot->inserting && !g.is_dropped(shot.get())) return true;
    return false;
  };
  for (int f = 0; f < 6000 && !inserting(); ++f) {
    logic_test::scripted_input(g, f);
    logic_test::step(g);
  }
  ASSERT_TRUE(inserting());
  std::vector<const logic::Sequence*> old_chains;
  std::vector<const logic::BallFree*> old_shots;
  for (const auto& s : g.sequences()) old_chains.push_back(s.get());
  for (const auto& b : g.shots()) old_shots.push_back(b.get());

  load_into(g, save);
  for (const logic::Sequence* s : old_chains) EXPECT_FALSE(g.is_dropped(s));
  for (const logic::BallFree* b : old_shots) EXPECT_FALSE(g.is_dropped(b));
  for (const auto& s : g.sequences()) EXPECT_FALSE(g.is_dropped(s.get()));
  logic_test::step(g, 100);
  EXPECT_EQ(logic_test::bad_position(g), "");
}

TEST_F(GameSaveTest, TheSaveKeepsThePauseOutAndTheLifeLostScreenIn) {
  logic::Game& g = start_game();
  logic_test::step(g, 10);
  g.pause();
  logic::Game& unpaused = restore_game(save_of(g));
  EXPECT_FALSE(unpaused.is_paused());

  // Lose a life and wait for the life-lost screen.
  while (recorder.count(GameActionType::roll_in_finished) == 0 && g.time() < 600) {
    g.resume();
    logic_test::step(g);
  }
  ASSERT_EQ(recorder.count(GameActionType::roll_in_finished), 1u);
  recorder.clear();
  logic::Game& due = restore_game(save_of(g));
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 1u)
      << "the screen comes back to the life-lost screen";
  logic_test::step(due, 100);
  EXPECT_EQ(recorder.count(GameActionType::roll_in_finished), 1u) << "and is sent there only once";
}

// Every kind of falling bonus, the timed effects, both kinds of word, a
// lightning ball swapped into the store, a bomb in flight, an aiming-hit ball
// on the platform and a lift on its way up.
TEST_F(GameSaveTest, ASaveHoldingEveryPersistentClassLoadsBack) {
  logic::Game& g = start_game();
  // Play until a shot is on its way into a chain, holding its place there,
  // at a moment the platform may fire again.
  const auto placeholder = [&g] {
    for (const auto& s : g.sequences())
      for (const auto& b : s->balls())
        if (dynamic_cast<const logic::BallEmpty*>(b.get())) return true;
    return false;
  };
  const auto may_fire = [&g] { return g.time() >= g.platform()->next_fire_time(); };
  for (int f = 0; f < 6000 && !(placeholder() && may_fire()); ++f) {
    logic_test::scripted_input(g, f);
    logic_test::step(g);
  }
  ASSERT_TRUE(placeholder());
  logic::GameBonuses& bonuses = g.bonuses();
  for (int k = 1; k <= 15; ++k)
    ASSERT_TRUE(bonuses.spawn_kind(static_cast<logic::BonusKind>(k),
                                   logic_test::Point(60.0f + 40 * k, 200)));
  bonuses.add_timed(boost::shared_ptr<logic::BonusBase>(
      new logic::BonusSpeed(&g, logic::TimedBonusSlot::slowing, 10)));
  bonuses.add_timed(boost::shared_ptr<logic::BonusBase>(new logic::BonusPullInApplier(&g)));
  bonuses.add_timed(boost::shared_ptr<logic::BonusBase>(new logic::BonusIntensifierApplier(&g, 2)));
  bonuses.words().push_back(
      boost::shared_ptr<logic::BonusWord>(new logic::BonusWordBonus(&g, "AB")));
  bonuses.offer_letter('A');

  logic::Platform& platform = *g.platform();
  platform.load_special(2);
  g.change_ball();
  platform.load_special(1);
  g.fire();
  platform.load_special(3);
  g.lift_system().launch({logic::Color::red, logic::Color::blue});

  std::map<std::string, int> before;
  for (const auto& f : bonuses.falling()) ++before[vorsk::type_name(typeid(*f))];
  ASSERT_EQ(before.size(), 15u);
  ASSERT_TRUE(platform.loaded());
  ASSERT_EQ(vorsk::type_name(typeid(*platform.loaded())), "class vorsk::zv::logic::BallAimingHit");
  ASSERT_EQ(g.lift_system().lift()->state(), logic::Lift::raising);
  bool bomb_in_flight = false;
  for (const auto& shot : g.shots()) bomb_in_flight |= shot->ball && shot->ball->kind() == 1;
  ASSERT_TRUE(bomb_in_flight);
  bool lightning_in_store = false;
  for (const auto& s : g.sequences())
    for (const auto& b : s->balls()) lightning_in_store |= b->kind() == 2;
  ASSERT_TRUE(lightning_in_store);

  const std::uint64_t digest = logic_test::game_digest(g);
  logic::Game& copy = restore_game(save_of(g));
  EXPECT_EQ(logic_test::game_digest(copy), digest);
  std::map<std::string, int> after;
  for (const auto& f : copy.bonuses().falling()) {
    ++after[vorsk::type_name(typeid(*f))];
    EXPECT_EQ(f->manager(), &copy.bonuses());
  }
  EXPECT_EQ(after, before);
  ASSERT_TRUE(copy.platform()->loaded());
  EXPECT_EQ(vorsk::type_name(typeid(*copy.platform()->loaded())),
            "class vorsk::zv::logic::BallAimingHit");
  EXPECT_EQ(copy.lift_system().lift()->state(), logic::Lift::raising);
  ASSERT_EQ(copy.bonuses().words().size(), 2u);
  EXPECT_EQ(vorsk::type_name(typeid(*copy.bonuses().words()[0])),
            "class vorsk::zv::logic::BonusWordLife");
  EXPECT_EQ(vorsk::type_name(typeid(*copy.bonuses().words()[1])),
            "class vorsk::zv::logic::BonusWordBonus");
  EXPECT_TRUE(copy.bonuses().is_slowing_active());
  EXPECT_TRUE(copy.bonuses().is_active(logic::TimedBonusSlot::pull_in));
  ASSERT_TRUE(copy.bonuses().is_intensifier_active());
  const auto* intensifier = dynamic_cast<const logic::BonusIntensifierApplier*>(
      copy.bonuses().timed()[static_cast<int>(logic::TimedBonusSlot::intensifier)].get());
  ASSERT_NE(intensifier, nullptr);
  EXPECT_EQ(intensifier->strength(), 2);

  // Both go on alike.
  logic_test::seed(5);
  logic_test::step(g, 60);
  const std::uint64_t later = logic_test::game_digest(g);
  logic_test::seed(5);
  logic_test::step(copy, 60);
  EXPECT_EQ(logic_test::game_digest(copy), later);
}

// The body older versions wrote: no lift block, and before version 1 no
// medal counters either.
std::string old_save(logic::Game& g, std::uint8_t version) {
  logic_test::MemoryOut buffer;
  vorsk::io::OStream& out = buffer.stream();
  const auto list = [&out](const auto& items) {
    out.write_int32(static_cast<std::int32_t>(items.size()));
    for (const auto& item : items) vorsk::io::write_shared(out, item);
  };
  out.write_byte(version);
  out.write_int32(std::int32_t(0));
  out.write_byte(std::uint8_t(g.running()));
  out.write_int32(g.phase());
  list(g.ways());
  for (const auto* w : {&g.contour(), &g.lift_way(), &g.start_feed_way(), &g.end_feed_way()})
    vorsk::io::write_shared(out, *w);
  list(g.sequences());
  vorsk::io::write_shared(out, g.platform());
  list(g.shots());
  out.write_int32(g.time());
  vorsk::io::write_vector(out, g.next_spawn_time());
  out.write_int32(g.life_lost_time());
  out.write_byte(std::uint8_t(0));
  out.write_int32(g.lives());
  out.write_int32(g.coins());
  out.write_int32(g.points());
  g.bonus_counter().save(out);
  g.coin_counter().save(out);
  g.bonuses().save(out);
  g.speed_control().save(out);
  vorsk::io::write_shared(out, g.mission());
  if (version >= 1) g.medals_stats()->save(out);
  return buffer.bytes();
}

TEST_F(GameSaveTest, OlderSavesRebuildTheLiftAtTheTopOfTheLiftWay) {
  logic::Game& g = start_game();
  logic_test::step(g, 60);
  g.medals_stats()->gorvaths_back_home = 4;
  struct Case {
    std::uint8_t version;
    std::int32_t back_home;
  };
  for (const Case c : {Case{0, 0}, Case{1, 4}}) {
    const std::size_t from = recorder.events().size();
    logic::Game& copy = restore_game(old_save(g, c.version));
    EXPECT_EQ(copy.medals_stats()->gorvaths_back_home, c.back_home) << int(c.version);
    const logic::LiftSystem& lift = copy.lift_system();
    EXPECT_EQ(lift.lift()->top(), copy.lift_way()->end_position().point()) << int(c.version);
    EXPECT_EQ(lift.lift()->game(), &copy);
    EXPECT_EQ(lift.door()->game(), &copy);
    const std::set<const logic::Obj*> announced = added_since(recorder, from);
    EXPECT_TRUE(announced.count(lift.lift().get()) && announced.count(lift.door().get()))
        << int(c.version);
    // It plays on: the store still gets its balls from the lift.
    logic_test::step(copy, 200);
    EXPECT_EQ(logic_test::bad_position(copy), "");
  }
}

// Cut short or with a byte changed, a save either loads or fails the stream;
// the game it was read into can always be cleared and started again.
TEST_F(GameSaveTest, ADamagedSaveFailsTheStreamAndNothingWorse) {
  logic::Game& g = start_game();
  int frame = 0;
  const std::string save = play_and_save(g, frame);
  ASSERT_GT(save.size(), 200u);

  for (std::size_t n = 0; n < save.size(); n += 1 + save.size() / 150)
    EXPECT_TRUE(load_fails(save.substr(0, n))) << "cut to " << n << " bytes";
  for (std::size_t at = 0; at < save.size(); at += 1 + save.size() / 300) {
    for (unsigned char x : {0x01, 0x80, 0xFF}) {
      std::string s = save;
      s[at] = static_cast<char>(s[at] ^ x);
      load_fails(s);
    }
  }
}

// A ball that a damaged save puts in a chain that does not list it, or in two
// chains at once, fails the load: no chain is ever sent looking for a ball it
// does not hold.
TEST_F(GameSaveTest, ABallInTheWrongChainFailsTheLoad) {
  logic::Game& g = start_game();
  logic_test::step(g, 30);
  std::vector<logic::Sequence*> chains;
  for (const auto& s : g.sequences())
    if (g.is_main_way(s->way()) && s->size() >= 3) chains.push_back(s.get());
  ASSERT_GE(chains.size(), 2u);
  logic::Sequence& a = *chains[0];
  logic::Sequence& b = *chains[1];
  EXPECT_FALSE(load_fails(save_of(g)));

  // A shot's placeholder that names chain a but is not in it, kept alive by
  // a second shot that carries it.
  const auto add_shot = [&g](const boost::shared_ptr<logic::Ball>& ball) {
    boost::shared_ptr<logic::BallFree> shot(
        new logic::BallFree(&g, ball, logic::SpeedRecord(300, 300, 0), {0, -1}, true, 0, {}, {}));
    g.add_shot(shot);
    return shot;
  };
  const boost::shared_ptr<logic::BallFree> inserting = add_shot(
      boost::shared_ptr<logic::Ball>(new logic::Ball({400, 500}, 1000, logic::BallType(0, 1))));
  const boost::shared_ptr<logic::BallEmpty> slot(
      new logic::BallEmpty(a.front_ball()->position(), inserting));
  slot->set_sequence(&a);
  inserting->placeholder = slot;
  inserting->inserting = true;
  add_shot(slot);
  EXPECT_TRUE(load_fails(save_of(g))) << "a placeholder outside the chain it names";
  slot->detach_from_sequence();
  EXPECT_FALSE(load_fails(save_of(g)));

  // A ball of chain a listed by chain b too.
  const boost::shared_ptr<logic::Ball> shared = a.balls().back();
  b.push_back(shared);
  EXPECT_TRUE(load_fails(save_of(g))) << "a ball in two chains";
  logic::Sequence* part = nullptr;
  b.take_out(*shared, part);
  shared->set_sequence(&a);
  EXPECT_FALSE(load_fails(save_of(g)));
}

} // namespace
