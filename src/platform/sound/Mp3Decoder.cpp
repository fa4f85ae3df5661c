/*
 * Decodes MP3 with libmpg123, reading bytes from a ByteInput through custom callbacks rather than
 * a file. Source holds the input and the current byte position, which read_cb advances and seek_cb
 * moves, and the handle is opened on a pointer to the decoder's Source. open fixes the output to
 * signed 16-bit and records channels and rate; read then fills frames and seek moves by frame.
 */
#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/PcmReaders.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace platform::sound {

namespace {

struct Source {
  std::unique_ptr<ByteInput> in;
  std::uint64_t pos = 0;
};

mpg123_ssize_t read_cb(void* user, void* out, size_t n) {
  auto* s = static_cast<Source*>(user);
  const std::size_t got = s->in->read_at(s->pos, out, n);
  s->pos += got;
  return mpg123_ssize_t(got);
}

// The base is the current position for SEEK_CUR, the input's size for SEEK_END, and 0 otherwise; a
// target before the start fails with -1.
off_t seek_cb(void* user, off_t offset, int whence) {
  auto* s = static_cast<Source*>(user);
  const std::int64_t base = whence == SEEK_CUR   ? std::int64_t(s->pos)
                            : whence == SEEK_END ? std::int64_t(s->in->size())
                                                 : 0;
  const std::int64_t to = base + offset;
  if (to < 0) return -1;
  s->pos = std::uint64_t(to);
  return off_t(to);
}

class Mp3Decoder final : public Decoder {
public:
  ~Mp3Decoder() override {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
  }

  static std::unique_ptr<Decoder> open(std::unique_ptr<ByteInput> in, std::string* error) {
    static std::once_flag once;
    // mpg123_init runs once per process, even when several threads open decoders at once.
    std::call_once(once, [] { mpg123_init(); });
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
    d->source_.in = std::move(in);
    auto refuse = [&](const char* why) -> std::unique_ptr<Decoder> {
      if (error) *error = why;
      return nullptr;
    };
    d->handle_ = mpg123_new(nullptr, nullptr);
    if (!d->handle_) return refuse("no MP3 decoder");
    mpg123_param(d->handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Garbage must not pass for a stream found somewhere further in.
    mpg123_param(d->handle_, MPG123_RESYNC_LIMIT, 2048, 0.0);
    // Clearing every format and then allowing each supported rate in mono or stereo, signed 16-bit
    // only, makes 16-bit samples the sole output whatever the file holds.
    mpg123_format_none(d->handle_);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
      mpg123_format(d->handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(d->handle_, read_cb, seek_cb, nullptr) != MPG123_OK ||
        mpg123_open_handle(d->handle_, &d->source_) != MPG123_OK)
      return refuse("not an MP3 stream");
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(d->handle_, &rate, &channels, &encoding) != MPG123_OK)
      return refuse("not an MP3 stream");
    if (!playable(channels, std::uint32_t(rate))) return refuse("unsupported channels or rate");
    d->channels_ = channels;
    d->rate_ = std::uint32_t(rate);
    d->bits_ = 16;
    return d;
  }

  // want counts bytes; mpg123_read may give fewer per call, so the loop keeps asking until want is
  // met, the stream ends or the format changes.
  long read(void* out, long frames) override {
    unsigned char* b = static_cast<unsigned char*>(out);
    const std::size_t want = std::size_t(frames) * std::size_t(block());
    std::size_t got = 0;
    while (got < want) {
      std::size_t done = 0;
      const int r = mpg123_read(handle_, b + got, want - got, &done);
      got += done;
      if (r == MPG123_OK) continue;
      if (r == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(handle_, &rate, &channels, &encoding);
        // A mid-stream change to other channels or rate stops the read with what was decoded so
        // far, because callers read frames in the format set at open.
        if (channels != channels_ || std::uint32_t(rate) != rate_) break;
        continue;
      }
      if (r == MPG123_DONE) break;
      // An error after some data returns those frames; -1 only when nothing was decoded.
      return got ? long(got / std::size_t(block())) : -1;
    }
    // Bytes of an incomplete trailing frame are dropped by the division.
    return long(got / std::size_t(block()));
  }

  bool seek(std::uint64_t frame) override {
    // The offset is in samples per channel, the same as a frame count.
    return mpg123_seek(handle_, off_t(frame), SEEK_SET) >= 0;
  }

private:
  Mp3Decoder() = default;
  Source source_;
  mpg123_handle* handle_ = nullptr;
};

} // namespace

std::unique_ptr<Decoder> mp3_decoder(std::unique_ptr<ByteInput> in, std::string* error) {
  return Mp3Decoder::open(std::move(in), error);
}

} // namespace platform::sound
