/*
 * Mixes voices into a float stereo accumulator with linear interpolation, stepping a 32.32
 * fixed-point source position by frequency / output_rate per output frame. PcmVoice reads its
 * shared SampleData directly and may loop a region of it. RingVoice keeps a ring of 16-bit frames
 * that fill tops up from its decoder in chunks outside the mixer lock, and that mix, under the
 * mixer lock, copies into a linear window so the same kernels serve both voices. Long runs go
 * through mix_run where each frame's neighbour is present, and mix_one handles a final frame whose
 * neighbour is the loop start or the frame itself.
 */
#include "platform/sound/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sound {

namespace {

// Scales the low 32 bits of a 32.32 position to a fraction in [0, 1).
constexpr float frac_scale = 1.0f / 4294967296.0f;
constexpr std::size_t ring_frames = 16384;
constexpr long chunk_frames = 2048;
// Frames one block can read at the highest frequency, with room for the
// interpolation neighbour and a carried fraction.
constexpr std::size_t window_frames = std::size_t(max_block_frames) * 100000 / output_rate + 16;

// 8-bit data is unsigned, so it is centred and scaled to the 16-bit range: 0 gives -32768 and 128
// gives 0.
template <int Bits>
inline float sample_at(const std::uint8_t* p) {
  if constexpr (Bits == 16) {
    std::int16_t s;
    std::memcpy(&s, p, 2);
    return float(s);
  } else {
    return float(int(*p) - 128) * 256.0f;
  }
}

// Mixes k frames, each of whose source frame and its neighbour lie in the data.
template <int Bits, int Ch>
void mix_run(const std::uint8_t* data, std::uint64_t& pos, std::uint64_t step, float gl, float gr,
             float* acc, int k) {
  constexpr int bytes = Bits / 8;
  constexpr int block = bytes * Ch;
  // Linear interpolation: a fraction of 0.25 between 1000 and 2000 gives 1250. A mono source feeds
  // the same value to both sides, each with its own gain.
  for (int j = 0; j < k; ++j) {
    const std::uint8_t* p = data + std::size_t(pos >> 32) * block;
    const float f = float(std::uint32_t(pos)) * frac_scale;
    const float l0 = sample_at<Bits>(p);
    const float l = l0 + (sample_at<Bits>(p + block) - l0) * f;
    float r = l;
    if constexpr (Ch == 2) {
      const float r0 = sample_at<Bits>(p + bytes);
      r = r0 + (sample_at<Bits>(p + block + bytes) - r0) * f;
    }
    acc[2 * j] += l * gl;
    acc[2 * j + 1] += r * gr;
    pos += step;
  }
}

using RunFn = void (*)(const std::uint8_t*, std::uint64_t&, std::uint64_t, float, float, float*,
                       int);

// Anything but 8 bits is taken as 16.
RunFn run_for(int bits, int channels) {
  if (bits == 8) return channels == 2 ? mix_run<8, 2> : mix_run<8, 1>;
  return channels == 2 ? mix_run<16, 2> : mix_run<16, 1>;
}

// Per-sample form of the kernel's read, for the single frames mix_one handles.
float sample(const std::uint8_t* data, const PcmFormat& f, std::size_t frame, int channel) {
  const std::uint8_t* p = data + frame * std::size_t(f.block()) + channel * (f.bits / 8);
  return f.bits == 8 ? sample_at<8>(p) : sample_at<16>(p);
}

// One frame whose interpolation neighbour is `next` (the loop's start, or the
// frame itself at the end of a sound).
void mix_one(const std::uint8_t* data, const PcmFormat& f, std::size_t frame, std::size_t next,
             std::uint64_t pos, float gl, float gr, float* acc) {
  const float t = float(std::uint32_t(pos)) * frac_scale;
  const float l0 = sample(data, f, frame, 0);
  const float l = l0 + (sample(data, f, next, 0) - l0) * t;
  float r = l;
  if (f.channels == 2) {
    const float r0 = sample(data, f, frame, 1);
    r = r0 + (sample(data, f, next, 1) - r0) * t;
  }
  acc[0] += l * gl;
  acc[1] += r * gr;
}

// Source frames per output frame in 32.32: 22050 Hz gives 2^31, half a frame each.
std::uint64_t step_for(std::uint32_t frequency) {
  return (std::uint64_t(frequency) << 32) / output_rate;
}

// Frames from pos (32.32) that stay below `limit` frames, at most `room`.
int frames_below(std::uint64_t pos, std::uint64_t limit_frames, std::uint64_t step, int room) {
  // Counts the steps j for which pos + j * step stays below the limit, rounding up: from 0 with a
  // limit of 10 frames, a step of 1.0 gives 10 and a step of 0.5 gives 20.
  const std::uint64_t limit = limit_frames << 32;
  if (pos >= limit) return 0;
  return int(std::min<std::uint64_t>((limit - pos + step - 1) / step, std::uint64_t(room)));
}

} // namespace

// Amplitude gain is 10^(dB/20) and the level is in hundredths of a decibel, hence 2000: -600 gives
// about 0.5.
float centibel_gain(std::int32_t level) {
  if (level <= -10000) return 0.0f;
  if (level >= 0) return 1.0f;
  return float(std::pow(10.0, double(level) / 2000.0));
}

VoiceState Voice::describe() const {
  VoiceState s = state;
  s.frequency = frequency;
  s.playing = playing;
  // A held voice reads as paused.
  s.paused = paused || held;
  s.looping = looping;
  s.position = position_frames();
  return s;
}

PcmVoice::PcmVoice(std::shared_ptr<SampleData> data) : data_(std::move(data)) {
  // Starts at the data's own rate, so it plays at its recorded pitch.
  frequency = data_->format.rate;
}

void PcmVoice::set_loop(std::uint32_t start, std::uint32_t end) {
  loop_start_ = start;
  loop_end_ = end;
}

// Frames whose right neighbour lies below end go through the kernel in one run; the last frame
// before end is mixed alone with the loop start, or itself, as neighbour.
void PcmVoice::mix(float* acc, int n) {
  if (!playing || paused || held) return;
  const SampleData& d = *data_;
  const std::uint32_t frames = d.frames();
  if (frames == 0) {
    playing = false;
    return;
  }
  std::uint32_t end = frames;
  std::uint32_t start = 0;
  // The loop region applies only when it is non-empty and within the data; otherwise a loop covers
  // all of it.
  if (looping && loop_end_ > loop_start_ && loop_end_ <= frames) {
    start = loop_start_;
    end = loop_end_;
  }
  const std::uint64_t step = step_for(frequency);
  const RunFn run = run_for(d.format.bits, d.format.channels);
  int done = 0;
  while (done < n) {
    const std::uint32_t i = std::uint32_t(pos_ >> 32);
    if (i >= end) {
      if (!looping) {
        playing = false;
        // A sound that runs out stops and rewinds to its start.
        pos_ = 0;
        return;
      }
      // Wraps the overshoot by the loop's length: with a loop of [100, 200) a position of 205.5
      // frames becomes 105.5.
      const std::uint64_t over = pos_ - (std::uint64_t(end) << 32);
      pos_ = (std::uint64_t(start) << 32) + over % (std::uint64_t(end - start) << 32);
      continue;
    }
    if (i + 1 < end) {
      const int k = frames_below(pos_, end - 1, step, n - done);
      run(d.bytes.data(), pos_, step, gain_left, gain_right, acc + 2 * done, k);
      done += k;
    } else {
      mix_one(d.bytes.data(), d.format, i, looping ? start : i, pos_, gain_left, gain_right,
              acc + 2 * done);
      pos_ += step;
      ++done;
    }
  }
}

// decoded_ holds one chunk in the decoder's own block size, chunk_ and ring_ hold 16-bit samples,
// and window_ is sized in bytes of 16-bit frames.
RingVoice::RingVoice(std::unique_ptr<Decoder> decoder)
    : decoder_(std::move(decoder)),
      channels_(decoder_->channels()),
      rate_(decoder_->rate()),
      bits_(decoder_->bits()),
      capacity_(ring_frames) {
  frequency = rate_;
  decoded_.resize(std::size_t(chunk_frames) * std::size_t(decoder_->block()));
  chunk_.resize(std::size_t(chunk_frames) * std::size_t(channels_));
  ring_.resize(capacity_ * std::size_t(channels_));
  window_.resize(window_frames * std::size_t(channels_) * 2);
}

// Decodes chunks until the ring lacks room for a whole chunk or the decoder is done. The decoder
// runs under decode_mutex_ alone, and the mixer lock is taken only to read flags and to store, so
// mixing never waits on decoding; taking decode_mutex_ first, as reposition does, keeps one lock
// order. The room seen under the lock can only grow before the chunk is stored, since mix only
// consumes and drop_ahead needs decode_mutex_.
void RingVoice::fill(std::mutex& mixer_lock) {
  for (;;) {
    std::lock_guard<std::mutex> decoding(decode_mutex_);
    bool loop;
    {
      std::lock_guard<std::mutex> lock(mixer_lock);
      if (ended_ || capacity_ - count_ < std::size_t(chunk_frames)) return;
      loop = looping;
    }
    decoder_->set_looping(loop);
    long got = decoder_->read(decoded_.data(), chunk_frames);
    // A sound that gives nothing even after a rewind ends rather than spin.
    if (got == 0 && loop && !decoder_->loops_itself() && decoder_->seek(0))
      got = decoder_->read(decoded_.data(), chunk_frames);
    // An error (a negative count) ends the voice just as the end of the data does.
    if (got <= 0) {
      std::lock_guard<std::mutex> lock(mixer_lock);
      ended_ = true;
      return;
    }
    const std::size_t samples = std::size_t(got) * std::size_t(channels_);
    if (bits_ == 8) {
      for (std::size_t i = 0; i < samples; ++i)
        chunk_[i] = std::int16_t((int(decoded_[i]) - 128) * 256);
    } else {
      std::memcpy(chunk_.data(), decoded_.data(), samples * 2);
    }
    std::lock_guard<std::mutex> lock(mixer_lock);
    // Writes after the last buffered frame, wrapping at capacity_.
    std::size_t at = (read_ + count_) % capacity_;
    for (long f = 0; f < got; ++f) {
      std::memcpy(&ring_[at * channels_], &chunk_[std::size_t(f) * channels_],
                  std::size_t(channels_) * 2);
      at = at + 1 == capacity_ ? 0 : at + 1;
    }
    count_ += std::size_t(got);
  }
}

// Runs with both locks held, from reposition; played_ restarts at zero too.
void RingVoice::drop_ahead() {
  read_ = 0;
  count_ = 0;
  ended_ = false;
  frac_ = 0;
  played_ = 0;
}

void RingVoice::mix(float* acc, int n) {
  if (!playing || paused || held) return;
  if (ended_ && count_ == 0) {
    playing = false;
    return;
  }
  const std::uint64_t step = step_for(frequency);
  // Index of the last source frame this block reaches: with frac_ 0, a step of 1.0 and n 1024 it
  // is 1023, so 1025 frames are wanted counting its neighbour.
  const std::uint64_t last = (frac_ + std::uint64_t(n - 1) * step) >> 32;
  const std::size_t avail = std::min<std::size_t>({std::size_t(last) + 2, count_, window_frames});
  // A linear window over the ring, so one kernel serves buffers and rings.
  const std::size_t frame_bytes = std::size_t(channels_) * 2;
  // The ring may wrap, so the window is filled in up to two copies.
  const std::size_t first = std::min(avail, capacity_ - read_);
  std::memcpy(window_.data(), &ring_[read_ * channels_], first * frame_bytes);
  std::memcpy(window_.data() + first * frame_bytes, ring_.data(), (avail - first) * frame_bytes);

  PcmFormat f;
  f.channels = channels_;
  f.bits = 16;
  std::uint64_t pos = frac_;
  int done = 0;
  // With fewer frames than needed, only those whose neighbour is present are mixed, and the rest
  // of the block gets nothing added.
  if (avail >= 2) {
    done = frames_below(pos, avail - 1, step, n);
    run_for(16, channels_)(window_.data(), pos, step, gain_left, gain_right, acc, done);
  }
  // The decoder's last frame holds; otherwise wait for more data.
  if (ended_ && avail == count_ && avail >= 1) {
    while (done < n && (pos >> 32) == avail - 1) {
      mix_one(window_.data(), f, avail - 1, avail - 1, pos, gain_left, gain_right, acc + 2 * done);
      pos += step;
      ++done;
    }
  }
  // Whole frames passed leave the ring; what remains of pos, its fraction included, carries into
  // the next block.
  const std::size_t consumed = std::min<std::size_t>(std::size_t(pos >> 32), count_);
  read_ = (read_ + consumed) % capacity_;
  count_ -= consumed;
  frac_ = pos - (std::uint64_t(consumed) << 32);
  played_ += consumed;
  if (ended_ && count_ == 0) playing = false;
}

} // namespace platform::sound
