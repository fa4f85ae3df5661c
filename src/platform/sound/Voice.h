#pragma once
// Voices: what the mixer plays. A PCM voice plays bytes in memory (a sound
// buffer, a sample); a ring voice plays what a decoder wrote ahead into its
// ring (streams and modules), so the mixer never waits on a file.
// Every field is guarded by the mixer's lock unless said otherwise.
#include "platform/sound/Decoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::sound {

constexpr std::uint32_t output_rate = 44100;
// The mixer renders in blocks of at most this many frames.
constexpr int max_block_frames = 1024;

// Linear gain of a level in hundredths of a decibel; -10000 and below is silence.
float centibel_gain(std::int32_t level);

struct PcmFormat {
  int channels = 2;
  int bits = 16;
  std::uint32_t rate = output_rate;
  int block() const { return channels * bits / 8; }
};

// Bytes a PCM voice plays: 8-bit unsigned or 16-bit signed little-endian,
// interleaved. Duplicates share one.
struct SampleData {
  PcmFormat format;
  std::vector<std::uint8_t> bytes;
  std::uint32_t frames() const { return std::uint32_t(bytes.size() / std::size_t(format.block())); }
};

// What tests see of a voice.
struct VoiceState {
  std::string kind;        // "buffer", "sample", "stream", "module"
  std::string name;        // the file played, when there is one
  std::int32_t volume = 0; // in the owner's units
  std::int32_t pan = 0;
  std::uint32_t frequency = 0;
  bool playing = false;
  bool paused = false;
  bool looping = false;
  std::uint64_t position = 0; // frames into the data (PCM) or played (ring)
};

class Voice {
public:
  virtual ~Voice() = default;
  // Adds n output frames (stereo, interleaved) into acc.
  virtual void mix(float* acc, int n) = 0;
  // Decodes ahead; called without the mixer's lock.
  virtual void fill(std::mutex& /*mixer_lock*/) {}

  float gain_left = 1.0f;
  float gain_right = 1.0f;
  std::uint32_t frequency = output_rate;
  bool playing = false;
  bool paused = false;
  // Held by its library (its output stopped): keeps its state, plays nothing.
  bool held = false;
  bool looping = false;
  VoiceState state; // kind, name and owner's units, kept by the owner

  VoiceState describe() const;

protected:
  virtual std::uint64_t position_frames() const = 0;
};

class PcmVoice : public Voice {
public:
  explicit PcmVoice(std::shared_ptr<SampleData> data);
  void mix(float* acc, int n) override;

  const std::shared_ptr<SampleData>& data() const { return data_; }
  std::uint32_t position() const { return std::uint32_t(pos_ >> 32); }
  void set_position(std::uint32_t frame) { pos_ = std::uint64_t(frame) << 32; }
  // Loop region in frames, [start, end); end 0 = the whole data.
  void set_loop(std::uint32_t start, std::uint32_t end);

protected:
  std::uint64_t position_frames() const override { return position(); }

private:
  std::shared_ptr<SampleData> data_;
  std::uint64_t pos_ = 0; // frames, 32.32 fixed point
  std::uint32_t loop_start_ = 0;
  std::uint32_t loop_end_ = 0;
};

class RingVoice : public Voice {
public:
  explicit RingVoice(std::unique_ptr<Decoder> decoder);
  void mix(float* acc, int n) override;
  void fill(std::mutex& mixer_lock) override;

  // Runs `change` on the decoder (under the decoder's own lock), then drops
  // what was decoded ahead, so playing continues from the decoder's new place.
  // `change` answers whether it succeeded; the ring is kept when it did not.
  template <class F>
  bool reposition(std::mutex& mixer_lock, F change) {
    std::lock_guard<std::mutex> decoding(decode_mutex_);
    if (!change(*decoder_)) return false;
    std::lock_guard<std::mutex> lock(mixer_lock);
    drop_ahead();
    return true;
  }
  // The decoder's rate and channels (fixed for its life).
  std::uint32_t source_rate() const { return rate_; }
  int source_channels() const { return channels_; }
  bool ended() const { return ended_ && count_ == 0; }
  std::uint64_t played_frames() const { return played_; }

protected:
  std::uint64_t position_frames() const override { return played_; }

private:
  void drop_ahead();

  std::mutex decode_mutex_; // guards decoder_ and the decode scratch
  std::unique_ptr<Decoder> decoder_;
  std::vector<std::uint8_t> decoded_; // one chunk, native format
  std::vector<std::int16_t> chunk_;   // the chunk as 16 bits
  int channels_;
  std::uint32_t rate_;
  int bits_;

  std::vector<std::int16_t> ring_;
  std::size_t capacity_; // frames
  std::size_t read_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;     // the decoder has nothing more
  std::uint64_t frac_ = 0; // fraction of a frame, 32.32
  std::uint64_t played_ = 0;
  std::vector<std::uint8_t> window_; // linear copy of the frames one block reads
};

} // namespace platform::sound
