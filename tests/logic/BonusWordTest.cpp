// Bonus words: letters light, a completed word pays and starts again, lit
// letters travel between sub-levels.
#include <string>
#include <vector>

#include "BonusFixture.h"
#include "logic/BonusWord.h"

namespace logic_test {
namespace {

// Adds only a reader for the letter_activate actions that the recorder has collected since it was
// last cleared.
class BonusWordTest : public BonusFixture {
protected:
  // Returns the index field of each letter_activate record in recorded order, so a test sees which
  // positions lit and in what sequence.
  std::vector<int> activated() const {
    std::vector<int> out;
    for (const auto& a : recorder.actions_of(logic::GameActionType::letter_activate))
      out.push_back(a->record<logic::GameActionLetterActivate>()->index);
    return out;
  }
};

TEST_F(BonusWordTest, ALetterLightsItsPositionAndAnAbsentOneIsIgnored) {
  start_field();
  logic::BonusWord& word = *bonuses().words().front();
  // The later tests spell the default word B, O, N, U, S (B at 0, U at 3, S at 4), so N lights
  // index 2.
  EXPECT_TRUE(word.offer('N'));
  EXPECT_EQ(activated(), std::vector<int>{2});
  recorder.clear();
  EXPECT_FALSE(word.offer('X'));
  EXPECT_FALSE(word.offer('b')) << "letters are compared exactly";
  // A rejected offer records no event of any kind.
  EXPECT_TRUE(recorder.events().empty());
}

TEST_F(BonusWordTest, TheLastLetterCompletesTheWordWhichPaysALifeAndStartsAgain) {
  start_field();
  for (char c : std::string("BONU")) bonuses().offer_letter(c);
  recorder.clear();
  // Lives are read after the first four letters, so only the completing letter's payout is
  // measured.
  const int lives = game->lives();
  bonuses().offer_letter('S');
  // The one offer of S produces both actions, the lighting first and then the completion.
  EXPECT_EQ(recorder.action_types(),
            (std::vector<int>{static_cast<int>(logic::GameActionType::letter_activate),
                              static_cast<int>(logic::GameActionType::word_complete)}));
  EXPECT_EQ(activated(), std::vector<int>{4});
  EXPECT_EQ(game->lives(), lives + 1);
  // After completion no letter stays lit, so the word starts again from nothing.
  EXPECT_TRUE(bonuses().lit_letters().empty());
}

TEST_F(BonusWordTest, ARepeatedLetterLightsEachOccurrenceInTurnSoTheWordCanBeCompleted) {
  skin.set_text("menu/bonus_word", "LETTER");
  // A new game is made after the skin text changes; the test relies on that game taking LETTER as
  // its word.
  game.reset(new logic::Game);
  start_field();
  bonuses().offer_letter('E');
  bonuses().offer_letter('E');
  // Each E takes the first unlit E: the first offer lights index 1 and the second lights index 4.
  EXPECT_EQ(activated(), (std::vector<int>{1, 4}));
  // L, T, T, R light positions 0, 2, 3 and 5, which completes the word once.
  for (char c : std::string("LTTR")) bonuses().offer_letter(c);
  EXPECT_EQ(recorder.count(logic::GameActionType::word_complete), 1u);
  // Both E lit: a further E is still taken, by the last E.
  for (char c : std::string("LETTE")) bonuses().offer_letter(c);
  recorder.clear();
  bonuses().offer_letter('E');
  EXPECT_EQ(activated(), std::vector<int>{4});
}

TEST_F(BonusWordTest, LitLettersLeaveWithTheStatsAndComeBackInTheNextSubLevel) {
  start_field();
  bonuses().offer_letter('U');
  bonuses().offer_letter('B');
  // Letters are listed in word order, B before U, not in the order they were offered.
  EXPECT_EQ(bonuses().lit_letters(), (std::vector<char>{'B', 'U'}));
  const boost::shared_ptr<logic::GameStats> stats = game->get_stats();
  EXPECT_EQ(stats->letters, (std::vector<char>{'B', 'U'}));

  // In a fresh game, set_stats restores the lit letters and announces them again as activations at
  // indices 0 and 3.
  game.reset(new logic::Game);
  start_field();
  game->set_stats(*stats);
  EXPECT_EQ(bonuses().lit_letters(), (std::vector<char>{'B', 'U'}));
  EXPECT_EQ(activated(), (std::vector<int>{0, 3}));
}

TEST_F(BonusWordTest, APointsWordPaysPoints) {
  start_field();
  // The word is built directly on AB; completing it takes points from 0 to 5000.
  logic::BonusWordBonus word(game.get(), "AB");
  word.offer('A');
  word.offer('B');
  EXPECT_EQ(game->points(), 5000);
}

TEST_F(BonusWordTest, ASavedWordReadsBackWithItsLitLetters) {
  start_field();
  logic::BonusWordLife word(game.get(), "BONUS");
  word.offer('O');
  const std::string bytes = saved_body(word);
  // A count of 1 + 4 + 3 × 5 = 20 bytes, that is three bytes for each of the five letters after a
  // five-byte head.
  EXPECT_EQ(bytes.size(), 1u + 4u + 5u * 3u);
  // A default-built word loaded from these bytes gets its letters and lit flags back, but no game.
  logic::BonusWordLife back;
  MemoryIn in(bytes);
  back.load(in.stream());
  ASSERT_EQ(back.letters().size(), 5u);
  EXPECT_EQ(back.letters()[1], std::make_pair('O', true));
  EXPECT_EQ(back.letters()[0], std::make_pair('B', false));
  EXPECT_EQ(back.game(), nullptr);
}

} // namespace
} // namespace logic_test
