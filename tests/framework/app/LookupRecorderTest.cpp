/*
 * Exercises the process-wide lookup recorder. A switch turns recording on. Record keeps one entry
 * per kind and key, with a count and the last found flag. Entries and Misses read the entries back
 * sorted by kind and then key. The resource manager's getters feed the recorder when a lookup
 * fails. The recorder is shared state, so the fixture clears it before each test, and afterwards
 * turns it off and clears it again, so one test's entries never reach the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/app/LookupRecorder.h"
#include "framework/app/ResourceManager.h"
#include "support/AppWithDisplay.h"
#include "support/TempDir.h"

namespace {

using Kit::LookupRecorder;

class LookupRecorderTest : public testing::Test {
protected:
  // Clear runs first because earlier tests in the same process may have left entries behind.
  void SetUp() override { LookupRecorder::Clear(); }
  void TearDown() override {
    LookupRecorder::SetEnabled(false);
    LookupRecorder::Clear();
  }
};

TEST_F(LookupRecorderTest, RecordsNothingUntilTurnedOn) {
  // SetUp never enables recording, so this lookup must leave no entry.
  LookupRecorder::Record(LookupRecorder::Kind::Text, "menu/window_name", false);
  EXPECT_TRUE(LookupRecorder::Entries().empty());
}

TEST_F(LookupRecorderTest, KeepsEachKeyOnceWithItsCountAndLastAnswer) {
  LookupRecorder::SetEnabled(true);
  LookupRecorder::Record(LookupRecorder::Kind::Text, "menu/b", true);
  LookupRecorder::Record(LookupRecorder::Kind::Image, "cursor/hand", false);
  LookupRecorder::Record(LookupRecorder::Kind::Text, "menu/a", false);
  LookupRecorder::Record(LookupRecorder::Kind::Text, "menu/a", false);
  // This second cursor/hand lookup found the key, so the entry's found flag reads true: the last
  // answer replaces the earlier miss.
  LookupRecorder::Record(LookupRecorder::Kind::Image, "cursor/hand", true);
  const auto all = LookupRecorder::Entries();
  ASSERT_EQ(3u, all.size());
  // By kind, then key.
  EXPECT_EQ("menu/a", all[0].key);
  EXPECT_EQ(2u, all[0].count);
  EXPECT_EQ("menu/b", all[1].key);
  EXPECT_EQ("cursor/hand", all[2].key);
  EXPECT_TRUE(all[2].found);
  // Only menu/a counts as a miss. cursor/hand missed once, but its last lookup found it.
  const auto misses = LookupRecorder::Misses();
  ASSERT_EQ(1u, misses.size());
  EXPECT_EQ("menu/a", misses[0].key);
  EXPECT_STREQ("text", LookupRecorder::KindName(misses[0].kind));
}

TEST_F(LookupRecorderTest, CountsLookupsFromSeveralThreads) {
  LookupRecorder::SetEnabled(true);
  auto look = [] {
    // Two threads each record the same key 1000 times. A single entry with a count of exactly 2000
    // shows that no increment was lost between them.
    for (int i = 0; i < 1000; ++i) LookupRecorder::Record(LookupRecorder::Kind::Font, "DebugFont", true);
  };
  std::thread a(look), b(look);
  a.join();
  b.join();
  ASSERT_EQ(1u, LookupRecorder::Entries().size());
  EXPECT_EQ(2000u, LookupRecorder::Entries()[0].count);
}

TEST_F(LookupRecorderTest, TheResourceGettersRecordTheirMisses) {
  testsupport::AppWithDisplay display;
  Kit::ResourceManager resources(&display.app);
  LookupRecorder::SetEnabled(true);
  EXPECT_FALSE(resources.GetImage("menu/none").GetImage());
  EXPECT_THROW(resources.GetImageThrow("cursor/none"), Kit::ResourceManagerException);
  EXPECT_THROW(resources.GetFontThrow("NoFont"), Kit::ResourceManagerException);
  EXPECT_THROW(resources.GetSoundThrow("no_sound"), Kit::ResourceManagerException);
  std::vector<std::string> missed;
  for (const auto& e : LookupRecorder::Misses())
    missed.push_back(std::string(LookupRecorder::KindName(e.kind)) + " " + e.key);
  // The expected order is image, then font, then sound, and within images cursor/none before
  // menu/none. That is the kind-then-key sort, not the order of the calls.
  EXPECT_EQ((std::vector<std::string>{"image cursor/none", "image menu/none", "font NoFont", "sound no_sound"}),
            missed);
}

} // namespace
