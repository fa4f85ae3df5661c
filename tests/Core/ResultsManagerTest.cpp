/*
 * Tests ResultsManager, which keeps ranked tables of results under string keys, caps each table at
 * a size given to its constructor, and writes them all to one file. The helpers build entries that
 * hold a ScoreLevelResult, and read scores and names back out for comparison. The cases cover
 * placing and trimming, reloading, the exact bytes written, damaged or unreadable files copied
 * aside or held, and failed saves reported through a handler. The last case checks the class
 * registry that the loader needs in order to rebuild stored results.
 */
#include "Core/ResultsManager.h"

#include <functional>
#include <sstream>

#include "Core/CoreClasses.h"
#include "CoreTestSupport.h"
#include "platform/files.h"
#include "platform/headless/faults.h"
#include "vorsk/AbstractFactory.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Ptr.h"

using namespace vorsk::zv::core;
namespace io = vorsk::io;

namespace {

// Every entry shares the stage GameStage(1, 2), so the reload test can check that a stage survives
// without storing one per entry.
ResultEntry score_entry(const std::string& name, int score) {
  return ResultEntry(name,
                     boost::shared_ptr<LevelResultI>(new ScoreLevelResult(score, GameStage(1, 2))));
}

// The static_cast does no check, so only tables filled through score_entry may be passed here.
std::vector<int> scores(const std::vector<ResultEntry>& entries) {
  std::vector<int> out;
  for (const ResultEntry& e : entries)
    out.push_back(static_cast<const ScoreLevelResult&>(*e.result()).score());
  return out;
}

std::vector<std::string> names(const std::vector<ResultEntry>& entries) {
  std::vector<std::string> out;
  for (const ResultEntry& e : entries) out.push_back(e.name());
  return out;
}

class ResultsManagerTest : public coretest::CoreTest {
protected:
  // Scores 100, 90, ... 10 under "k".
  void fill_ten(ResultsManager& results) {
    // Scores are added in rising order, so each add lands at place 1 and the table ends sorted
    // from 100 down to 10, exactly at the cap of ten.
    for (int score = 10; score <= 100; score += 10)
      results.add("k", score_entry("p" + std::to_string(score), score));
  }
};

TEST_F(ResultsManagerTest, PlacesAndTrimming) {
  // The second argument is the most entries a table keeps once an add has been ranked.
  ResultsManager results("saves/results.bin", 10);
  fill_ten(results);
  EXPECT_EQ(scores(results.results("k", 10)),
            (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));

  // Not better than the last: it goes, and the place is the equal one's.
  EXPECT_EQ(results.add("k", score_entry("late", 10)), 10);
  // The table is unchanged: the tied newcomer was dropped, and "p10" stays at place 10.
  EXPECT_EQ(results.results("k", 10).back().name(), "p10");

  // 55 falls between 60 and 50, so it takes place 6. The table stays at ten by dropping 10, and
  // asking for 20 entries returns only the ten kept.
  EXPECT_EQ(results.add("k", score_entry("mid", 55)), 6);
  std::vector<ResultEntry> table = results.results("k", 20);
  EXPECT_EQ(scores(table), (std::vector<int>{100, 90, 80, 70, 60, 55, 50, 40, 30, 20}));

  // Equal results keep their order of arrival.
  EXPECT_EQ(results.add("k", score_entry("second90", 90)), 2);
  // "second90" lands after "p90" rather than before it, giving p100, p90, second90.
  EXPECT_EQ(names(results.results("k", 3)), (std::vector<std::string>{"p100", "p90", "second90"}));

  // A score below every entry of a full table returns place 0, meaning it was not kept.
  EXPECT_EQ(results.add("k", score_entry("worst", 1)), 0);
  // An unknown key reads as an empty table, not an error.
  EXPECT_EQ(results.results("other", 5).size(), 0u);
  // A new key starts a table of its own, so its first entry takes place 1.
  EXPECT_EQ(results.add("small", score_entry("a", 1)), 1);
  EXPECT_EQ(results.results("small", 3).size(), 1u);
}

TEST_F(ResultsManagerTest, EveryAddRewritesTheFileAndAReloadSeesIt) {
  {
    ResultsManager results("saves/results.bin", 10);
    fill_ten(results);
    // A negative score under a second key checks that several tables and negative values survive
    // the round trip.
    results.add("other", score_entry("x", -5));
  }
  // The first manager is gone before this one opens the file, so everything seen here was read
  // from disk.
  ResultsManager again("saves/results.bin", 10);
  EXPECT_EQ(scores(again.results("k", 10)),
            (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
  EXPECT_EQ(names(again.results("other", 10)), (std::vector<std::string>{"x"}));
  const auto& stage =
      static_cast<const ScoreLevelResult&>(*again.results("other", 1)[0].result()).stage();
  EXPECT_EQ(stage, GameStage(1, 2));
  // A save goes through a ".tmp" file beside the target, and none may be left behind.
  EXPECT_FALSE(dir().exists("saves/results.bin.tmp"));

  // After clear and a successful save, a fresh manager finds no entries under "k".
  again.clear();
  EXPECT_TRUE(again.save());
  EXPECT_EQ(ResultsManager("saves/results.bin", 10).results("k", 10).size(), 0u);
}

// Recorded from an earlier build: how fast the file is written may change,
// its bytes may not.
TEST_F(ResultsManagerTest, TheFileKeepsItsRecordedBytes) {
  {
    ResultsManager results("saves/results.bin", 10);
    // Multiples of 20 go under "j" and the rest under "k": 8 entries and 7, each under the cap, so
    // the file holds two tables.
    for (int score = 10; score <= 150; score += 10)
      results.add(score % 20 ? "k" : "j", score_entry("p" + std::to_string(score), score));
  }
  // The size and hash pin the exact layout of tables and entries; any change to the format breaks
  // this check.
  const std::string bytes = dir().read("saves/results.bin");
  EXPECT_EQ(bytes.size(), 989u);
  EXPECT_EQ(coretest::fnv1a(bytes), 0x59481ef2197fc621ull);
}

TEST_F(ResultsManagerTest, AnOverlongTableLoadsWholeAndTheNextAddTrims) {
  {
    ResultsManager wide("saves/results.bin", 12);
    // With a cap of 12, all twelve entries are written to the file.
    for (int i = 1; i <= 12; ++i) wide.add("k", score_entry("p", i));
  }
  ResultsManager results("saves/results.bin", 10);
  // The load keeps all twelve even though this manager's cap is ten; trimming comes only with an
  // add.
  EXPECT_EQ(results.results("k", 100).size(), 12u);
  // 50 ranks first, then the table is cut to ten, so three of the lowest go.
  results.add("k", score_entry("q", 50));
  EXPECT_EQ(results.results("k", 100).size(), 10u);
}

TEST_F(ResultsManagerTest, DamagedFilesLoadWhatCameBeforeTheDamage) {
  {
    ResultsManager results("saves/results.bin", 10);
    results.add("a", score_entry("first", 1));
    // With one entry under "a" and ten under "k", cutting the tail damages only the second table,
    // and 9 of its entries still load.
    fill_ten(results);
  }
  const std::string whole = dir().read("saves/results.bin");
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t a_entries;
    std::size_t k_entries;
  };
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"header only", whole.substr(0, 21), 0, 0},
      {"cut in the second table", whole.substr(0, whole.size() - 40), 1, 9},
      {"foreign bytes", std::string(200, '\x7f'), 0, 0},
  };
  for (const Case& c : cases) {
    dir().write("saves/results.bin", c.bytes);
    ResultsManager results("saves/results.bin", 10);
    // damage() gives why the file failed to load; calling load() again still returns false.
    EXPECT_EQ(results.damage(), "it does not read whole") << c.what;
    EXPECT_FALSE(results.load()) << c.what;
    EXPECT_EQ(results.results("a", 10).size(), c.a_entries) << c.what;
    EXPECT_EQ(results.results("k", 10).size(), c.k_entries) << c.what;
    // Each damage in a copy of its own.
    ASSERT_FALSE(results.kept_as().empty()) << c.what;
    EXPECT_EQ(dir().read(results.kept_as()), c.bytes) << c.what;
  }
  dir().write("saves/results.bin", whole);
  // With the whole file written back, damage() is empty, so no earlier damage carries over.
  EXPECT_TRUE(ResultsManager("saves/results.bin", 10).damage().empty());
}

// A file that cannot be read, or is damaged and cannot be copied aside, is
// left as it is: a new result is kept in memory only.
TEST_F(ResultsManagerTest, AFileThatCannotBeReadOrCopiedAsideIsHeldAndNeverWrittenOver) {
  {
    ResultsManager results("saves/results.bin", 10);
    fill_ten(results);
  }
  const std::string whole = dir().read("saves/results.bin");
  const struct {
    const char* name;
    std::string bytes;
    const char* refused; // every open of it fails
    std::size_t read;
    const char* held;
  } cases[] = {
      {"unreadable", whole, "saves/results.bin", 0, "cannot be read: Access is denied."},
      {"damaged, no copy", whole.substr(0, whole.size() - 40), "saves/results.bin.damaged.tmp", 9,
       "and cannot be copied aside: Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir().write("saves/results.bin", c.bytes);
    // Each create_file call on the refused path fails with access denied. The first case blocks
    // the read itself; the second blocks only the copy aside of the damaged file.
    platform::faults::inject_under("create_file", c.refused, platform::files::error_access_denied);
    {
      ResultsManager results("saves/results.bin", 10);
      // The unreadable file gives no entries, while the damaged one still yields the nine entries
      // before the cut.
      EXPECT_EQ(results.results("k", 10).size(), c.read);
      EXPECT_NE(results.held().find(c.held), std::string::npos) << results.held();
      // The new score still ranks first in memory, but save() returns false because the file is
      // held.
      EXPECT_EQ(results.add("k", score_entry("new", 1000)), 1);
      EXPECT_FALSE(results.save());
    }
    platform::faults::clear();
    // Once the faults are cleared, the file still holds exactly the bytes it had, and no
    // ".damaged" copy was made.
    EXPECT_EQ(dir().read("saves/results.bin"), c.bytes);
    EXPECT_FALSE(dir().exists("saves/results.bin.damaged"));
  }
  dir().write("saves/results.bin", whole);
  EXPECT_EQ(ResultsManager("saves/results.bin", 10).results("k", 10).size(), 10u);
}

// A result of a class this program does not know.
class StrangeResult : public LevelResultI {
public:
  // write() and read() pass the same single int32, so the stream stays in step. equals and less
  // always answer false.
  void write(io::OStream& out) const override { out.write_int32(std::int32_t(42)); }
  void read(io::IStream& in) override {
    std::int32_t v;
    io::read_int32(in, v);
  }
  bool equals(const LevelResultI&) const override { return false; }
  bool less(const LevelResultI&) const override { return false; }
};

TEST_F(ResultsManagerTest, AResultOfAnUnknownClassFailsTheLoad) {
  {
    // The file is built by hand in the order the loader reads: int32 0, int32 1, the key "k",
    // int32 2, then a known entry followed by one of an unregistered class.
    vorsk::make_directories("saves/results.bin");
    io::OFStream out("saves/results.bin");
    out.write_int32(std::int32_t(0));
    out.write_int32(std::int32_t(1));
    io::write_string(out, std::string("k"));
    out.write_int32(std::int32_t(2));
    score_entry("known", 5).write(out);
    ResultEntry("strange", boost::shared_ptr<LevelResultI>(new StrangeResult)).write(out);
  }
  ResultsManager results("saves/results.bin", 10);
  // The load fails at the unknown class but keeps the entry read before it.
  EXPECT_FALSE(results.load());
  EXPECT_EQ(names(results.results("k", 10)), (std::vector<std::string>{"known"}));
}

TEST_F(ResultsManagerTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  ResultsManager results("saves/results.bin", 10);
  results.add("k", score_entry("kept", 7));
  const std::string before = dir().read("saves/results.bin");
  // The temporary file cannot be put in place of a folder.
  ResultsManager blocked("saves/blocked", 10);
  // Writing a file inside "saves/blocked" makes that path a folder, so the temporary file cannot
  // be moved over it.
  dir().write("saves/blocked/inside", "x");
  // The add still ranks the entry in memory and returns place 1.
  EXPECT_EQ(blocked.add("k", score_entry("lost", 3)), 1);
  EXPECT_FALSE(blocked.save());
  // The temporary file is gone after the failed save, and the other manager's file is untouched.
  EXPECT_FALSE(dir().exists("saves/blocked.tmp"));
  EXPECT_EQ(dir().read("saves/results.bin"), before);
}

// Every save that does not reach the file (a new result, the default
// entries, a cleared table) tells the failure handler the system's reason; a
// held file was told of when it was read.
TEST_F(ResultsManagerTest, ASaveThatFailsTellsTheHandlerWhy) {
  const struct {
    const char* folder;
    std::function<void()> set_up;
    const char* told; // nothing when empty
  } cases[] = {
      {"folder-is-a-file", [&] { dir().write("folder-is-a-file", "a file where the folder should be"); },
       "The path does not exist."},
      {"disk-full",
       [&] {
         platform::faults::inject_under("create_file", "disk-full", platform::files::error_disk_full);
       },
       "There is not enough space on the disk."},
      {"held",
       [&] {
         dir().write("held/results.bin", "best results of an earlier run");
         // The existing file cannot be opened, so the manager holds it and reports its reason
         // while reading, before any handler is set.
         platform::faults::inject_under("create_file", "held", platform::files::error_access_denied);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // set_up runs before the manager opens its folder, so the blocking file or fault is already in
    // place for the first read.
    c.set_up();
    std::vector<std::string> told;
    {
      ResultsManager results(std::string(c.folder) + "/results.bin", 10);
      results.set_save_failure_handler([&](const std::string& why) { told.push_back(why); });
      EXPECT_EQ(results.add("k", score_entry("new", 5)), 1) << "kept for this run";
      results.clear();
      EXPECT_FALSE(results.save());
    }
    // Faults are cleared only after the manager's scope ends, so every save it makes sees them.
    platform::faults::clear();
    // The two failing folders expect two messages, each holding the system's reason; the held
    // folder expects none.
    ASSERT_EQ(told.size(), *c.told != 0 ? 2u : 0u);
    for (const std::string& why : told) EXPECT_NE(why.find(c.told), std::string::npos) << why;
  }
}

TEST(CoreClasses, EveryPersistentClassIsRegisteredUnderItsName) {
  // find_factory returns a factory for these names only after register_core_classes has run.
  register_core_classes();
  for (const char* name :
       {"class vorsk::zv::core::Profile", "class vorsk::zv::core::CampaignPlayer",
        "class vorsk::zv::core::ScoreLevelResult"})
    EXPECT_NE(vorsk::find_factory(name), nullptr) << name;
}

} // namespace
