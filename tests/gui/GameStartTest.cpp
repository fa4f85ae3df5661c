// What the game application's Init sets up, in this process on the generated
// data: the cursors, the volumes, the music.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InProcessGame.h"
#include "framework/graphics/MemoryImage.h"
#include "gui/GameApp.h"
#include "platform/process.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/MusicPlaylist.h"
#include "vorsk/app/gui/Skin.h"
#include "vorsk/app/TestApp.h"

namespace {

using namespace vorsk::zv;

class GameStart : public testsupport::InProcessGame {};

TEST_F(GameStart, TheCursorsComeFromTheSkin) {
  // The cursor numbers index mCursorImages and skip 3 and 4, so only these four slots are checked.
  const struct {
    int number;
    const char* id;
  } cursors[] = {{0, "cursor/pointer"}, {1, "cursor/hand"}, {2, "cursor/dragging"},
                 {5, "cursor/aiming"}};
  for (const auto& c : cursors) {
    // The result is null either when the skin lacks the id or when its image is not a MemoryImage.
    auto* image = dynamic_cast<Kit::MemoryImage*>(vorsk::app::Skin::instance()->image(c.id));
    ASSERT_NE(image, nullptr) << c.id;
    EXPECT_EQ(app->mCursorImages[c.number], image) << c.id;
  }
}

TEST_F(GameStart, TheConfiguredVolumesAreHeardAtOnce) {
  const vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  // The store keeps volumes as percentages, so 80 is expected as 0.8. The default of -1 turns a
  // missing key into -0.01.
  EXPECT_NEAR(app->GetSfxVolume(), store.get_int("sound/@volume", -1) * 0.01, 1e-6);
  EXPECT_NEAR(app->GetMusicVolume(), store.get_int("music/@volume", -1) * 0.01, 1e-6);
}

TEST_F(GameStart, TheMusicPlaysAtRandom) {
  const vorsk::app::MusicPlaylist& music = app->playlist();
  EXPECT_EQ(music.mode(), vorsk::app::MusicPlaylist::random);
  ASSERT_FALSE(music.tracks().empty()) << "the generated data's playlist";
  EXPECT_TRUE(music.is_playing());
  EXPECT_GE(music.current_song(), 0);
}

} // namespace
