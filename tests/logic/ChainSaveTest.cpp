// A chain written to an object stream and read back: balls, regions, speed
// and the links between them come back as one graph.
#include "GameFixture.h"
#include "logic/PowerBalls.h"
#include "vorsk/Factory.h"
#include "vorsk/Ptr.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic_test::GameFixture;

class ChainSaveTest : public GameFixture {
protected:
  // Registers a factory for each of the four types in the written graph before any test reads a
  // stream.
  void SetUp() override {
    GameFixture::SetUp();
    vorsk::factory_of<logic::Way>();
    vorsk::factory_of<logic::Sequence>();
    vorsk::factory_of<logic::Ball>();
    vorsk::factory_of<logic::GorvathRegion>();
  }
};

TEST_F(ChainSaveTest, AChainComesBackWithItsBallsRegionsAndSpeed) {
  start({logic_test::still_settings()});
  // The colours include wild (9) and the speed record has a negative field, so less ordinary
  // values also go through the round trip.
  logic::Sequence* s = chain({1, 2, 9, 4}, 400, logic::SpeedRecord(12, 40, -30));
  // Regions, connection count, the heading flag and a reversed roll direction are all set away
  // from their defaults, so each one is checked after reading.
  s->make_regions();
  s->set_connection_count(2);
  s->front_ball()->set_correcting_heading(true);
  s->rear_ball()->set_roll_direction(-1);

  logic_test::MemoryOut out;
  // The way is written before the sequence and read back in the same order, and the copy's way()
  // must then point at way_copy.
  vorsk::io::write_shared(out.stream(), game->way_handle(way()));
  vorsk::io::write_shared(out.stream(), game->sequence_handle(s));
  ASSERT_TRUE(out.stream().good());

  boost::shared_ptr<logic::Way> way_copy;
  boost::shared_ptr<logic::Sequence> copy;
  {
    logic_test::MemoryIn in(out.bytes());
    vorsk::io::read_shared(in.stream(), way_copy);
    vorsk::io::read_shared(in.stream(), copy);
    ASSERT_TRUE(in.stream().good());
    // Nothing left over means that reading consumed exactly the bytes that were written.
    EXPECT_EQ(in.remaining(), 0u);
  }
  ASSERT_TRUE(copy);
  // A sequence read from a stream has no game until on_loaded is called.
  EXPECT_EQ(copy->game(), nullptr);
  EXPECT_EQ(copy->way(), way_copy.get());
  EXPECT_EQ(copy->speed(), s->speed());
  EXPECT_EQ(copy->connection_count(), 2);
  EXPECT_EQ(colours_of(*copy), colours_of(*s));
  // The copy and the original are walked in step; both chains hold the same four balls.
  auto original = s->balls().begin();
  for (const auto& b : copy->balls()) {
    EXPECT_EQ(b->sequence(), copy.get());
    EXPECT_EQ(b->way_position(), (*original)->way_position());
    EXPECT_EQ(b->rotation(), (*original)->rotation());
    EXPECT_EQ(b->roll_direction(), (*original)->roll_direction());
    EXPECT_EQ(b->correcting_heading(), (*original)->correcting_heading());
    ++original;
  }
  ASSERT_TRUE(copy->head() && copy->tail());
  EXPECT_EQ(copy->head()->kind(), logic::GorvathRegion::head);
  EXPECT_EQ(copy->tail()->kind(), logic::GorvathRegion::tail);
  EXPECT_EQ(copy->head()->sequence(), copy.get());
  EXPECT_EQ(copy->head()->position(), s->head()->position());

  // Back in a game, every ball and both regions are announced again.
  recorder.clear();
  // Attaching to the game announces four balls and two regions, which gives 6 events, and latches
  // both regions.
  copy->on_loaded(game.get());
  EXPECT_EQ(recorder.events().size(), 6u);
  EXPECT_TRUE(copy->head()->is_latched());
  EXPECT_TRUE(copy->tail()->is_latched());
}

TEST_F(ChainSaveTest, ADamagedBallCountEndsWithTheStream) {
  start({logic_test::still_settings()});
  const logic::SpeedRecord speed(1.5f, 2.5f, 3.5f);
  logic::Sequence* s = chain({1, 2}, 400, speed);
  logic_test::MemoryOut out;
  vorsk::io::write_shared(out.stream(), game->sequence_handle(s));
  std::string bytes = out.bytes();
  // The ball count follows the speed record.
  const std::string floats(reinterpret_cast<const char*>(&speed), sizeof speed);
  const std::size_t at = bytes.find(floats);
  ASSERT_NE(at, std::string::npos);
  // The count of the two balls sits just past the 12 bytes of the three-float record.
  ASSERT_EQ(bytes.substr(at + 12, 4), std::string("\x02\x00\x00\x00", 4));
  // The count is replaced by one far larger than the bytes left in the stream can supply.
  bytes.replace(at + 12, 4, std::string("\xff\xff\xff\x7f", 4));
  boost::shared_ptr<logic::Sequence> copy;
  logic_test::MemoryIn in(bytes);
  // The read may throw or merely fail; either way the stream must end up not good.
  try {
    vorsk::io::read_shared(in.stream(), copy);
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(in.stream().good());
}

} // namespace
