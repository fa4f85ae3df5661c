/*
 * Plays tracker modules through libxmp at a fixed 44100 Hz, stereo, 16 bits. ModuleDecoder::open
 * reads the whole file into memory, loads it into a fresh libxmp context and starts the player;
 * after that, read renders frames, seek and set_position move playback, and set_looping decides
 * whether the module's end stops reads or wraps. The loaded_ and started_ flags record how far
 * setup got, so the destructor undoes only those steps.
 */
#include "platform/sound/CompressedDecoders.h"

#include <xmp.h>

#include <vector>

namespace platform::sound {

namespace {

// Module files are small; a larger one is refused before it is read.
constexpr std::uint64_t max_module_bytes = 64u << 20;

class XmpDecoder final : public ModuleDecoder {
public:
  ~XmpDecoder() override {
    if (started_) xmp_end_player(context_);
    if (loaded_) xmp_release_module(context_);
    xmp_free_context(context_);
  }

  // A refusal after d exists destroys it, and its flags keep the destructor from ending a player
  // or releasing a module that was never set up.
  static std::unique_ptr<ModuleDecoder> open(const std::string& path, std::string* error) {
    auto refuse = [&](const char* why) -> std::unique_ptr<ModuleDecoder> {
      if (error) *error = why;
      return nullptr;
    };
    std::unique_ptr<FileInput> in = FileInput::open(path);
    if (!in) return refuse("cannot open the file");
    if (in->size() == 0 || in->size() > max_module_bytes) return refuse("not a module");
    std::vector<std::uint8_t> bytes(std::size_t(in->size()));
    if (in->read_at(0, bytes.data(), bytes.size()) != bytes.size())
      return refuse("cannot read the file");
    std::unique_ptr<XmpDecoder> d(new XmpDecoder);
    if (xmp_load_module_from_memory(d->context_, bytes.data(), long(bytes.size())) != 0)
      return refuse("not a module");
    d->loaded_ = true;
    if (xmp_start_player(d->context_, 44100, 0) != 0) return refuse("the module cannot play");
    d->started_ = true;
    return d;
  }

  // frames * 4 is the byte size for the fixed stereo 16-bit output.
  long read(void* out, long frames) override {
    // loop 0 lets the module repeat from its own restart position.
    const int r = xmp_play_buffer(context_, out, int(frames * 4), looping_ ? 0 : 1);
    // Any failure, the end of an unlooped module included, yields 0 frames; otherwise the whole
    // request counts as rendered.
    return r < 0 ? 0 : frames;
  }

  bool seek(std::uint64_t frame) override {
    if (frame == 0) return set_position(0, 0, true);
    // Frames become milliseconds at 44100 Hz, so frame 88200 seeks to 2000 ms; frame 0 goes
    // through set_position instead, to restart from the top.
    const bool ok = xmp_seek_time(context_, int(frame * 1000 / 44100)) >= 0;
    xmp_play_buffer(context_, nullptr, 0, 0);
    return ok;
  }

  void set_looping(bool looping) override { looping_ = looping; }
  bool loops_itself() const override { return true; }

  bool set_position(int order, int row, bool reset) override {
    if (reset) {
      xmp_end_player(context_);
      started_ = xmp_start_player(context_, 44100, 0) == 0;
      if (!started_) return false;
    }
    // A freshly restarted player already stands at order 0, so the order is set only when it is
    // past 0 or no reset was done.
    if ((order > 0 || !reset) && xmp_set_position(context_, order) < 0) return false;
    if (row > 0) xmp_set_row(context_, row);
    xmp_play_buffer(context_, nullptr, 0, 0); // forget what was rendered for the old place
    return true;
  }

private:
  XmpDecoder() : context_(xmp_create_context()) {
    channels_ = 2;
    rate_ = 44100;
    bits_ = 16;
  }
  xmp_context context_;
  bool loaded_ = false;
  bool started_ = false;
  bool looping_ = false;
};

} // namespace

std::unique_ptr<ModuleDecoder> ModuleDecoder::open(const std::string& path, std::string* error) {
  return XmpDecoder::open(path, error);
}

} // namespace platform::sound
