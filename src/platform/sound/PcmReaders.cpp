/*
 * Parses RIFF WAVE and Sun .au headers into a PcmLayout and decodes the frames that layout
 * describes. Both readers check the format against what the mixer plays and every size against the
 * file before reporting success. The decoder made by pcm_decoder reads frames at their file offset
 * through the ByteInput and converts them in place to 8-bit unsigned or 16-bit little-endian
 * samples. Small helpers read little- and big-endian fields and turn a failure reason into a false
 * answer.
 */
#include "platform/sound/PcmReaders.h"

#include <cstring>
#include <vector>

namespace platform::sound {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}

// Stores the reason only when a string was given, and always answers false so a parser can return
// it directly.
bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

class PcmDecoder final : public Decoder {
public:
  PcmDecoder(std::unique_ptr<ByteInput> in, const PcmLayout& layout)
      : in_(std::move(in)), layout_(layout) {
    channels_ = layout.channels;
    rate_ = layout.rate;
    bits_ = layout.bits;
  }

  // Reads at most the frames left before layout_.frames, converts them in place and advances;
  // asking 1000 frames with 300 left gives 300. A short read answers -1 and leaves the position
  // unchanged. out must hold n frames at the decoded size, which for mu-law is twice the file's.
  long read(void* out, long frames) override {
    if (frames <= 0 || pos_ >= layout_.frames) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(frames), layout_.frames - pos_);
    const std::size_t file_bytes = std::size_t(n) * std::size_t(layout_.file_block);
    // The file's bytes go to the front of out; conversions that widen run backwards.
    const std::size_t got = in_->read_at(
        layout_.data_offset + pos_ * std::uint64_t(layout_.file_block), out, file_bytes);
    if (got != file_bytes) return -1;
    std::uint8_t* b = static_cast<std::uint8_t*>(out);
    switch (layout_.coding) {
      case PcmCoding::le_pcm:
        break;
      case PcmCoding::signed8:
        // Flipping the top bit turns signed 8-bit into the unsigned form the mixer reads: 0x00
        // becomes 0x80, silence.
        for (std::size_t i = 0; i < got; ++i) b[i] ^= 0x80;
        break;
      case PcmCoding::be16:
        for (std::size_t i = 0; i + 1 < got; i += 2) std::swap(b[i], b[i + 1]);
        break;
      case PcmCoding::mulaw:
        // Each byte grows to two; going from the last byte down, byte i is read before the writes
        // to bytes 2i and 2i+1 can reach any byte still unread.
        for (std::size_t i = got; i-- > 0;) {
          const std::int16_t s = mulaw_sample(b[i]);
          std::memcpy(b + 2 * i, &s, 2);
        }
        break;
    }
    pos_ += n;
    return long(n);
  }

  bool seek(std::uint64_t frame) override {
    // Seeking to the very end is allowed, and the next read then gives 0.
    if (frame > layout_.frames) return false;
    pos_ = frame;
    return true;
  }

private:
  std::unique_ptr<ByteInput> in_;
  PcmLayout layout_;
  std::uint64_t pos_ = 0;
};

} // namespace

bool playable(int channels, std::uint32_t rate) {
  return channels >= 1 && channels <= 2 && rate >= 100 && rate <= 100000;
}

// Expands a mu-law byte to 16-bit linear: 0xFF gives 0, and 0x00 gives 0x84 - (252 << 7) = -32124.
std::int16_t mulaw_sample(std::uint8_t byte) {
  const int u = ~byte & 0xFF;
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return std::int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

bool read_wave_header(ByteInput& in, PcmLayout* out, std::string* error) {
  std::uint8_t head[12];
  if (in.read_at(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  const std::uint64_t size = in.size();
  bool have_format = false;
  PcmLayout layout;
  std::uint64_t pos = 12;
  // Walks the chunks from just past the 12-byte RIFF header, skipping unknown ones, until fewer
  // than 8 bytes remain.
  while (pos + 8 <= size) {
    std::uint8_t chunk[8];
    if (in.read_at(pos, chunk, 8) != 8) break;
    const std::uint64_t body = pos + 8;
    const std::uint64_t length = le32(chunk + 4);
    if (length > size - body) return fail(error, "a chunk is larger than the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t f[16];
      if (length < 16 || in.read_at(body, f, 16) != 16) return fail(error, "short format chunk");
      if (le16(f) != 1) return fail(error, "not PCM");
      layout.channels = le16(f + 2);
      layout.rate = le32(f + 4);
      layout.bits = le16(f + 14);
      if (!playable(layout.channels, layout.rate) || (layout.bits != 8 && layout.bits != 16))
        return fail(error, "unsupported PCM format");
      // Bytes per frame in the file, such as 4 for 16-bit stereo.
      layout.file_block = layout.channels * layout.bits / 8;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return fail(error, "data before the format");
      layout.coding = PcmCoding::le_pcm;
      layout.data_offset = body;
      // A trailing partial frame is not counted.
      layout.frames = length / std::uint64_t(layout.file_block);
      *out = layout;
      return true;
    }
    // Chunk bodies are padded to even length, so a 5-byte body puts the next header 6 bytes on.
    pos = body + length + (length & 1);
  }
  return fail(error, "no data chunk");
}

bool read_au_header(ByteInput& in, PcmLayout* out, std::string* error) {
  std::uint8_t h[24];
  if (in.read_at(0, h, 24) != 24 || std::memcmp(h, ".snd", 4) != 0)
    return fail(error, "not a Sun audio file");
  const std::uint64_t size = in.size();
  // The .au header's fields are big-endian: data offset, data size, encoding, rate and channels.
  const std::uint64_t offset = be32(h + 4);
  std::uint64_t bytes = be32(h + 8);
  const std::uint32_t encoding = be32(h + 12);
  PcmLayout layout;
  layout.rate = be32(h + 16);
  const std::uint32_t channels = be32(h + 20);
  if (offset < 24 || offset > size) return fail(error, "data offset outside the file");
  if (bytes == 0xFFFFFFFFu) bytes = size - offset; // length unknown: up to the end
  if (bytes > size - offset) return fail(error, "data larger than the file");
  if (channels < 1 || channels > 2 || !playable(int(channels), layout.rate))
    return fail(error, "unsupported channels or rate");
  layout.channels = int(channels);
  // file_block counts file bytes, so stereo mu-law takes 2 bytes per frame in the file and 4 once
  // decoded.
  switch (encoding) {
    case 1:
      layout.coding = PcmCoding::mulaw;
      layout.bits = 16;
      layout.file_block = layout.channels;
      break;
    case 2:
      layout.coding = PcmCoding::signed8;
      layout.bits = 8;
      layout.file_block = layout.channels;
      break;
    case 3:
      layout.coding = PcmCoding::be16;
      layout.bits = 16;
      layout.file_block = 2 * layout.channels;
      break;
    default:
      return fail(error, "unsupported encoding");
  }
  layout.data_offset = offset;
  layout.frames = bytes / std::uint64_t(layout.file_block);
  *out = layout;
  return true;
}

std::unique_ptr<Decoder> pcm_decoder(std::unique_ptr<ByteInput> in, const PcmLayout& layout) {
  return std::make_unique<PcmDecoder>(std::move(in), layout);
}

} // namespace platform::sound
