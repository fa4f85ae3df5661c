#include "logic/BonusWord.h"

#include <cstdint>

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Tunables.h"

namespace vorsk::zv::logic {

BonusWord::BonusWord(Game* game, const char* text) : game_(game) {
  for (const char* c = text; c && *c; ++c) letters_.emplace_back(*c, false);
}

void BonusWord::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int32(static_cast<std::int32_t>(letters_.size()));
  for (const auto& l : letters_) {
    out.write_byte(std::uint8_t(0));
    out.write_byte(l.first);
    out.write_byte(std::uint8_t(l.second ? 1 : 0));
  }
}

void BonusWord::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  game_ = nullptr;
  letters_.clear();
  // Each letter reads bytes of its own, so a damaged count ends with the stream.
  std::int64_t count = io::read_length(in, true);
  for (; count > 0 && in.good(); --count) {
    std::uint8_t pair_version = 0, lit = 0;
    char letter = 0;
    io::read_byte(in, pair_version);
    io::read_byte(in, letter);
    io::read_byte(in, lit);
    if (!in.good()) break;
    letters_.emplace_back(letter, lit != 0);
  }
}

// A letter that occurs twice must be completable: the first unlit occurrence
// lights. When every occurrence is lit the last one takes the offer again.
bool BonusWord::offer(char c) {
  const int n = static_cast<int>(letters_.size());
  int found = -1;
  for (int i = 0; i < n && found < 0; ++i)
    if (letters_[i].first == c && !letters_[i].second) found = i;
  for (int i = n - 1; i >= 0 && found < 0; --i)
    if (letters_[i].first == c) found = i;
  if (found < 0) return false;
  letters_[found].second = true;
  game_->emit(make_game_action<GameActionLetterActivate>(GameActionType::letter_activate, found));
  check_complete();
  return true;
}

void BonusWord::check_complete() {
  for (const auto& l : letters_)
    if (!l.second) return;
  game_->emit(make_game_action(GameActionType::word_complete));
  reward();
  for (auto& l : letters_) l.second = false;
}

void BonusWordLife::reward() { game()->add_life(); }

void BonusWordBonus::reward() { game()->add_points(tunables::bonus_word_points_for_word.value()); }

} // namespace vorsk::zv::logic
