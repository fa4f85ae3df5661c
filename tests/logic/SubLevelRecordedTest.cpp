// Whole sub-levels played with fixed seeds against digests recorded from an
// earlier build: every frame's state, the callbacks each frame made, and the
// bytes of saves taken on the way must come out the same to the bit. Work on
// the frame's speed or on the streams must leave all three alone.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "SubLevelFixture.h"

namespace {

namespace logic = vorsk::zv::logic;
using logic_test::Digest;
using logic_test::SubLevelFixture;

constexpr int checkpoint_every = 1000;

// Digests up to a frame: of the frames' states and callbacks, and of the saves.
struct Checkpoint {
  int frame;
  std::uint64_t frames;
  std::uint64_t saves;
  bool operator==(const Checkpoint& o) const {
    return frame == o.frame && frames == o.frames && saves == o.saves;
  }
};

void add(Digest& d, std::uint64_t v) {
  d.add(static_cast<std::uint32_t>(v)).add(static_cast<std::uint32_t>(v >> 32));
}

std::string describe(const std::vector<Checkpoint>& points) {
  std::string text;
  for (const Checkpoint& c : points) {
    char line[96];
    std::snprintf(line, sizeof line, "    {%d, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull},\n",
                  c.frame, c.frames, c.saves);
    text += line;
  }
  return text;
}

class SubLevelRecordedTest : public SubLevelFixture {
protected:
  // Plays until the mission ends or the frame limit; the player (if any)
  // scripted, a lost life answered by a restart as the play screen does.
  std::vector<Checkpoint> play(std::uint32_t seed, bool player, int limit) {
    logic::Game& g = start_game(seed);
    recorder.clear();
    Digest frames, saves;
    std::vector<Checkpoint> points;
    std::size_t restarts = 0;
    int frame = 0;
    for (; frame < limit && !g.mission()->is_finished(); ++frame) {
      if (player) logic_test::scripted_input(g, frame);
      logic_test::step(g);
      if (recorder.count(logic::GameActionType::roll_in_finished) > restarts) {
        g.restart();
        ++restarts;
      }
      add(frames, logic_test::game_digest(g));
      if (frame % checkpoint_every == checkpoint_every / 2) saves.add(save_of(g));
      if ((frame + 1) % checkpoint_every == 0) {
        frames.add(recorder.trace());
        points.push_back({frame + 1, frames.value(), saves.value()});
      }
    }
    frames.add(recorder.trace());
    saves.add(save_of(g));
    points.push_back({frame, frames.value(), saves.value()});
    return points;
  }
};

struct Recording {
  std::uint32_t seed;
  bool player;
  int limit;
  std::vector<Checkpoint> expected;
};

TEST_F(SubLevelRecordedTest, PlaysFrameForFrameAndSavesByteForByteAsRecorded) {
  const std::vector<Recording> recordings = {
      {7,
       true,
       12000,
       {
           {1000, 0x174435817fb12d13ull, 0x4037367c9f170c77ull},
           {2000, 0xfe0852aef0f56f16ull, 0x151eef0ba9da72c8ull},
           {3000, 0xec08eddd715723a6ull, 0xec1574eff2efbc17ull},
           {3524, 0x308569dcec140f48ull, 0xb3aea997f99af71aull},
       }},
      {42,
       true,
       8000,
       {
           {1000, 0x907d8af9552a5d6bull, 0x9520146ca1dbd036ull},
           {2000, 0xea69171051732fe9ull, 0x46ac4ba78cc5bee7ull},
           {3000, 0xedf67919d2e9aaa4ull, 0xb864152b369eec89ull},
           {4000, 0xf25519cd88a687c8ull, 0x531d616cda6997e6ull},
           {5000, 0x0043fb80306902faull, 0xc2c5c28d4a2db963ull},
           {6000, 0x18994e06621cd591ull, 0x6853a78e979f45d0ull},
           {7000, 0x5f4cb6a195d84579ull, 0x67207e2b6d232a4eull},
           {8000, 0x5c585b09c41c3c1full, 0x72795a7077b4ba4cull},
           {8000, 0xa936244816c467aaull, 0x4371859aec62f0c5ull},
       }},
      {3,
       false,
       40000,
       {
           {1000, 0x6892401ff1b77bbcull, 0xfa5d63e67460817eull},
           {2000, 0xc0596a4efbac592eull, 0x9c472ee75dd837b1ull},
           {3000, 0xa3ebc9a5e083f04bull, 0xaf956200b2e44251ull},
           {4000, 0x752cf0012dc5a8e2ull, 0xe121301d3e080804ull},
           {5000, 0x3a8699ad2889f4afull, 0x57505c66d344efa8ull},
           {6000, 0x8f25f1c3ac179202ull, 0x7877b2abd3d1bfdfull},
           {7000, 0xda3fefc5511ca6cbull, 0xf46f2edd508e8ec8ull},
           {7584, 0x858777bb91372775ull, 0xa907bea085b0fe50ull},
       }},
  };
  for (const Recording& r : recordings) {
    const std::vector<Checkpoint> got = play(r.seed, r.player, r.limit);
    EXPECT_TRUE(got == r.expected) << "seed " << r.seed << ", played as:\n" << describe(got);
    games.clear();
  }
}

} // namespace
