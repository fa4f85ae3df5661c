#pragma once
// Comparable results of a game: the best-results tables and the campaign
// player's per-level bests hold them.
#include <cstdint>

#include "Core/GameStage.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::core {

class LevelResultI : public io::Object {
public:
  virtual void write(io::OStream& out) const = 0;
  virtual void read(io::IStream& in) = 0;
  ~LevelResultI() override = default;
  virtual bool equals(const LevelResultI& other) const = 0;
  // True when this result is worse than the other.
  virtual bool less(const LevelResultI& other) const = 0;

  void save(io::OStream& out) const final { write(out); }
  void load(io::IStream& in) final { read(in); }
};

class ScoreLevelResult : public LevelResultI {
public:
  ScoreLevelResult() = default;
  ScoreLevelResult(std::int32_t score, const GameStage& stage) : score_(score), stage_(stage) {}

  std::int32_t score() const { return score_; }
  const GameStage& stage() const { return stage_; }

  // int32 0 (version), int32 score, stage.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool equals(const LevelResultI& other) const override;
  bool less(const LevelResultI& other) const override;

private:
  std::int32_t score_ = 0;
  GameStage stage_;
};

} // namespace vorsk::zv::core
