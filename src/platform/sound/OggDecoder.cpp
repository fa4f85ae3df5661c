/*
 * Decodes Ogg Vorbis with the Tremor integer decoder, fed from a ByteInput through read, seek and
 * tell callbacks that share one Source holding the input and byte position. open checks the stream
 * and its opening format; read pulls 16-bit PCM until the request is met, and seek moves by frame.
 */
#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/PcmReaders.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>

namespace platform::sound {

namespace {

struct Source {
  std::unique_ptr<ByteInput> in;
  std::uint64_t pos = 0;
};

size_t read_cb(void* out, size_t size, size_t count, void* user) {
  auto* s = static_cast<Source*>(user);
  const std::size_t got = s->in->read_at(s->pos, out, size * count);
  s->pos += got;
  // Returns whole items, as fread does; a size of 0 returns 0 instead of dividing by zero.
  return size ? got / size : 0;
}

int seek_cb(void* user, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(user);
  std::int64_t base = whence == SEEK_CUR   ? std::int64_t(s->pos)
                      : whence == SEEK_END ? std::int64_t(s->in->size())
                                           : 0;
  const std::int64_t to = base + offset;
  if (to < 0) return -1;
  s->pos = std::uint64_t(to);
  // The vorbisfile seek callback reports success as 0, not as the new offset.
  return 0;
}

long tell_cb(void* user) { return long(static_cast<Source*>(user)->pos); }

class OggDecoder final : public Decoder {
public:
  ~OggDecoder() override { ov_clear(&file_); }

  static std::unique_ptr<Decoder> open(std::unique_ptr<ByteInput> in, std::string* error) {
    std::unique_ptr<OggDecoder> d(new OggDecoder);
    d->source_.in = std::move(in);
    // No close callback: the input belongs to Source and is freed with the decoder.
    const ov_callbacks callbacks = {read_cb, seek_cb, nullptr, tell_cb};
    if (ov_open_callbacks(&d->source_, &d->file_, nullptr, 0, callbacks) != 0) {
      if (error) *error = "not an Ogg Vorbis stream";
      return nullptr;
    }
    // -1 asks for the current section, the one the stream opens on.
    const vorbis_info* info = ov_info(&d->file_, -1);
    if (!info || !playable(info->channels, std::uint32_t(info->rate))) {
      if (error) *error = "unsupported channels or rate";
      return nullptr;
    }
    d->channels_ = info->channels;
    d->rate_ = std::uint32_t(info->rate);
    d->bits_ = 16;
    return d;
  }

  long read(void* out, long frames) override {
    char* b = static_cast<char*>(out);
    const long want = frames * block();
    long got = 0;
    // Up to 15 holes are skipped per call; the 16th is handled as an error.
    int holes = 0;
    while (got < want) {
      int section = 0;
      const long r = ov_read(&file_, b + got, int(want - got), &section);
      if (r == OV_HOLE && ++holes < 16) continue; // a gap in the data, the rest plays
      if (r < 0) return got ? got / block() : -1;
      if (r == 0) break;
      const vorbis_info* info = ov_info(&file_, section);
      // A section with other channels or rate ends the read; its bytes, already written at b +
      // got, are left uncounted.
      if (!info || info->channels != channels_ || std::uint32_t(info->rate) != rate_) break;
      got += r;
    }
    return got / block();
  }

  bool seek(std::uint64_t frame) override { return ov_pcm_seek(&file_, ogg_int64_t(frame)) == 0; }

private:
  OggDecoder() = default;
  Source source_;
  OggVorbis_File file_{}; // a failed open leaves it cleared, so ov_clear stays safe
};

} // namespace

std::unique_ptr<Decoder> ogg_decoder(std::unique_ptr<ByteInput> in, std::string* error) {
  return OggDecoder::open(std::move(in), error);
}

} // namespace platform::sound
