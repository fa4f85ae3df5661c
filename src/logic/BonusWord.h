#pragma once
// Bonus words: the player lights their letters by catching letter bonuses;
// a word with every letter lit pays its reward and starts again unlit.
#include <utility>
#include <vector>

#include "vorsk/Stream.h"

namespace vorsk::zv::logic {

class Game;

class BonusWord : public io::Object {
public:
  using Letters = std::vector<std::pair<char, bool>>;

  BonusWord() = default;
  // One unlit letter per character of the text.
  BonusWord(Game* game, const char* text);

  // Version byte 0; count; per letter: byte 0, the letter, its lit flag.
  void save(io::OStream& out) const override;
  void load(io::IStream& in) override;

  // Lights the first unlit position holding c (the last position holding it
  // when all are lit, so the offer is still taken); false when the word has
  // no c.
  bool offer(char c);
  // All lit: announces the word, pays the reward and unlights every letter.
  void check_complete();
  virtual void reward() = 0;

  Game* game() const { return game_; }
  void set_game(Game* g) { game_ = g; }
  const Letters& letters() const { return letters_; }

private:
  Game* game_ = nullptr;
  Letters letters_;
};

// Worth one life; the word of every new game.
class BonusWordLife : public BonusWord {
public:
  BonusWordLife() = default;
  BonusWordLife(Game* game, const char* text) : BonusWord(game, text) {}
  void reward() override;
};

// Worth "bonus_word/@points_for_word" points.
class BonusWordBonus : public BonusWord {
public:
  BonusWordBonus() = default;
  BonusWordBonus(Game* game, const char* text) : BonusWord(game, text) {}
  void reward() override;
};

} // namespace vorsk::zv::logic
