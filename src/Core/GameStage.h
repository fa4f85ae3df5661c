#pragma once
// Which level and sub-level: catalogue positions (from 0) for the campaign's
// current stage, level and sub-level numbers (from 1) where statistics and
// autosaves record them.
#include <cstdint>
#include <memory>
#include <string>

namespace vorsk::io {
class OStream;
class IStream;
} // namespace vorsk::io

namespace vorsk::zv::core {

class GameStage {
public:
  GameStage();
  GameStage(std::int32_t level, std::int32_t sub_level);
  GameStage(const GameStage& other);
  GameStage& operator=(const GameStage& other);
  ~GameStage();

  void set(std::int32_t level, std::int32_t sub_level);
  std::int32_t level() const;
  std::int32_t sub_level() const;

  // "3-2"
  std::string to_text() const;

  // int32 0 (version), int32 level, int32 sub-level.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  bool operator==(const GameStage& other) const;
  bool operator!=(const GameStage& other) const { return !(*this == other); }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::core
