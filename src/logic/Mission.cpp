#include "logic/Mission.h"

namespace vorsk::zv::logic {

Mission::Mission(int n) : state_(running), progress_(0), rate_(100.001f / static_cast<float>(n)) {}

Mission::Mission() : state_(failed), progress_(0), rate_(0) {}

void Mission::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int32(state_);
  out.write_int32(progress_);
  out.write_int32(rate_);
}

void Mission::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  owner_ = nullptr;
  io::read_int32(in, state_);
  io::read_int32(in, progress_);
  io::read_int32(in, rate_);
}

void Mission::fail() { state_ = failed; }
void Mission::complete() { state_ = completed; }
void Mission::update() {}
bool Mission::is_finished() const { return state_ != running; }

// Float accumulation: with very many balls (about 800 and more) the n-th ball
// can leave the progress a hair below 100, and one more ball is needed.
void Mission::add_progress(int n) {
  progress_ += static_cast<float>(n) * rate_;
  limit_progress();
}

void Mission::add_raw_progress(float x) {
  progress_ += x;
  limit_progress();
}

void Mission::reset_progress() { progress_ = 0; }

void Mission::limit_progress() {
  if (!(progress_ < 100.0f)) progress_ = 100.0f;
}

} // namespace vorsk::zv::logic
