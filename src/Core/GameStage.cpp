/*
 * Stores a level and a sub-level behind a private Impl that is copied, never shared, so every
 * GameStage owns its own values. write and read use a fixed layout of three int32 words, the first
 * being a version word that read takes and does not use.
 */
#include "Core/GameStage.h"

#include "vorsk/Stream.h"

namespace vorsk::zv::core {

struct GameStage::Impl {
  std::int32_t level = 0;
  std::int32_t sub_level = 0;
};

GameStage::GameStage() : impl_(new Impl) {}

GameStage::GameStage(std::int32_t level, std::int32_t sub_level)
    : impl_(new Impl{level, sub_level}) {}

// Copying allocates a new Impl, so changing the copy leaves the original as it is.
GameStage::GameStage(const GameStage& other) : impl_(new Impl(*other.impl_)) {}

// Assignment copies the values into this stage's own Impl rather than replacing the pointer.
GameStage& GameStage::operator=(const GameStage& other) {
  *impl_ = *other.impl_;
  return *this;
}

GameStage::~GameStage() = default;

void GameStage::set(std::int32_t level, std::int32_t sub_level) {
  impl_->level = level;
  impl_->sub_level = sub_level;
}

std::int32_t GameStage::level() const { return impl_->level; }
std::int32_t GameStage::sub_level() const { return impl_->sub_level; }

std::string GameStage::to_text() const {
  // Numbers are written in decimal without padding, so level 10 and sub-level 2 give "10-2".
  return std::to_string(impl_->level) + "-" + std::to_string(impl_->sub_level);
}

void GameStage::write(io::OStream& out) const {
  const std::int32_t version = 0;
  out.write_int32(version);
  out.write_int32(impl_->level);
  out.write_int32(impl_->sub_level);
}

void GameStage::read(io::IStream& in) {
  std::int32_t version = 0;
  // The version is read and ignored, and the two values follow whatever it holds.
  io::read_int32(in, version);
  io::read_int32(in, impl_->level);
  io::read_int32(in, impl_->sub_level);
}

bool GameStage::operator==(const GameStage& other) const {
  return impl_->level == other.impl_->level && impl_->sub_level == other.impl_->sub_level;
}

} // namespace vorsk::zv::core
