/*
 * Serialises a score result and compares results by score alone. The stage is stored but plays no
 * part in equality or order.
 */
#include "Core/LevelResult.h"

namespace vorsk::zv::core {

namespace {
// Results of other kinds compare as score 0.
std::int32_t score_of(const LevelResultI& result) {
  const auto* score = dynamic_cast<const ScoreLevelResult*>(&result);
  // A result of another kind counts as score 0, so a score of 5 ranks above it and a score of -1
  // below it.
  return score ? score->score() : 0;
}
} // namespace

void ScoreLevelResult::write(io::OStream& out) const {
  const std::int32_t version = 0;
  out.write_int32(version);
  out.write_int32(score_);
  stage_.write(out);
}

void ScoreLevelResult::read(io::IStream& in) {
  std::int32_t version = 0;
  io::read_int32(in, version);
  // Any version other than 0 returns at once, leaving the score and stage as they were.
  if (version != 0) return;
  io::read_int32(in, score_);
  stage_.read(in);
}

bool ScoreLevelResult::equals(const LevelResultI& other) const { return score_ == score_of(other); }

bool ScoreLevelResult::less(const LevelResultI& other) const { return score_ < score_of(other); }

} // namespace vorsk::zv::core
