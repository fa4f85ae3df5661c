// A chain rolling along a way made by the way tool: round a bend, through a
// portal and into a spiral, it keeps its spacing and its balls face the way.
#include <cmath>
#include <map>

#include "GameFixture.h"
#include "waytool/WayDescription.h"
#include "waytool/WayGeometry.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic::GameActionType;
using logic_test::GameFixture;

constexpr float pi = 3.1415927f;

float angle_error(float a, float b) {
  float e = std::fmod(std::fabs(a - b), 2 * pi);
  return e > pi ? 2 * pi - e : e;
}

class ChainOnToolWayTest : public GameFixture {};

TEST_F(ChainOnToolWayTest, AChainKeepsItsSpacingAndFacesTheWayRoundBendsAndThroughAPortal) {
  const waytool::Description d = waytool::parse_description(R"(
way
  start 100 100 0
  line 150
  arc 80 180
  line 100
  portal 1 600 100 0
  line 100
  spiral 150 60 1
  roll-in 50
  finish 1200
end
)");
  boost::shared_ptr<logic::Way> way(new logic::Way(waytool::build_way(d.ways[0], 5, "way 0")));
  logic::WaySettings w = logic_test::rolling_settings();
  w.sequences_size = 8;
  w.speed_forward = logic::SpeedRecord(0, 150, 600);
  start({w}, 1000, {way});

  const float r2 = 2 * logic::Ball::radius();
  // A ball that has just jumped still faces the stretch it left; it turns
  // (or flips its rolling sense) with its next move.
  std::map<const logic::Ball*, int> section;
  int frames = 0;
  while (recorder.count(GameActionType::teleportation) < 8 && frames++ < 300) {
    logic_test::step(*game);
    ASSERT_EQ(chains_on().size(), 1u);
    const logic::Sequence& s = *chains_on()[0];
    const logic::Ball* prev = nullptr;
    for (const auto& b : s.balls()) {
      if (prev) {
        EXPECT_NEAR(way->distance_between(prev->way_position(), b->way_position()), r2, 1e-2)
            << frames;
      }
      const float facing = b->roll_direction() < 0 ? b->angle() + pi : b->angle();
      const int now = way->section_of(b->segment());
      if (section.count(b.get()) && section[b.get()] == now) {
        EXPECT_LT(angle_error(facing, way->angle_at(b->segment())), 0.2f) << "frame " << frames;
      }
      section[b.get()] = now;
      prev = b.get();
    }
  }
  // Every ball of the chain went through the portal and said so.
  EXPECT_EQ(recorder.count(GameActionType::teleportation), 8u);
  EXPECT_EQ(game->phase(), logic::playing);
}

} // namespace
