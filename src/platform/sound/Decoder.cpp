/*
 * Picks a decoder for a file from its first bytes, and can drain any decoder into one memory
 * block. open_decoder reads up to 12 header bytes and lets recognise classify them. For WAV or AU,
 * a header parser fills a layout for the PCM decoder; Ogg and MP3 inputs go to their own decoders.
 * Each path takes ownership of the opened file. decode_whole copies the decoder's format, then
 * grows the buffer by fixed chunks and trims it to what each read returned.
 */
#include "platform/sound/Decoder.h"

#include "platform/sound/CompressedDecoders.h"
#include "platform/sound/PcmReaders.h"

#include <cstring>

namespace platform::sound {

namespace {
// A whole sound in memory is at most as large as a sound buffer may be.
constexpr std::size_t max_decoded_bytes = 0x0FFFFFFF;
constexpr long chunk_frames = 4096;
} // namespace

// Each test checks n before comparing, so a file shorter than a kind's magic is never compared
// against it; for example, a 2-byte file is always unknown.
FileKind recognise(const std::uint8_t* h, std::size_t n) {
  if (n >= 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
    return FileKind::wave;
  if (n >= 4 && std::memcmp(h, ".snd", 4) == 0) return FileKind::au;
  if (n >= 4 && std::memcmp(h, "OggS", 4) == 0) return FileKind::ogg;
  if (n >= 3 && std::memcmp(h, "ID3", 3) == 0) return FileKind::mp3;
  // An MPEG audio frame header: sync bits, a layer, a bit rate other than "bad".
  if (n >= 3 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0 &&
      (h[2] & 0xF0) != 0xF0)
    return FileKind::mp3;
  return FileKind::unknown;
}

std::unique_ptr<Decoder> open_decoder(const std::string& path, std::string* error) {
  std::unique_ptr<FileInput> in = FileInput::open(path);
  if (!in) {
    if (error) *error = "cannot open the file";
    return nullptr;
  }
  std::uint8_t head[12] = {};
  const std::size_t n = in->read_at(0, head, sizeof head);
  PcmLayout layout;
  switch (recognise(head, n)) {
    case FileKind::wave:
      if (!read_wave_header(*in, &layout, error)) return nullptr;
      return pcm_decoder(std::move(in), layout);
    case FileKind::au:
      if (!read_au_header(*in, &layout, error)) return nullptr;
      return pcm_decoder(std::move(in), layout);
    case FileKind::ogg:
      return ogg_decoder(std::move(in), error);
    case FileKind::mp3:
      return mp3_decoder(std::move(in), error);
    case FileKind::unknown:
      break;
  }
  if (error) *error = "not a sound file we read";
  return nullptr;
}

bool decode_whole(Decoder& decoder, DecodedSound* out, std::string* error) {
  out->channels = decoder.channels();
  out->rate = decoder.rate();
  out->bits = decoder.bits();
  out->bytes.clear();
  const std::size_t block = std::size_t(decoder.block());
  for (;;) {
    const std::size_t at = out->bytes.size();
    // Fails before growing past the cap. For 16-bit stereo, one chunk is 4096 × 4 = 16384 bytes.
    if (at + chunk_frames * block > max_decoded_bytes) {
      if (error) *error = "the sound is too long";
      return false;
    }
    out->bytes.resize(at + chunk_frames * block);
    const long got = decoder.read(out->bytes.data() + at, chunk_frames);
    if (got < 0) {
      if (error) *error = "the data is damaged";
      return false;
    }
    // Trims the unread space, so the buffer holds only decoded frames; a read of 0 adds nothing
    // and ends the loop.
    out->bytes.resize(at + std::size_t(got) * block);
    if (got == 0) break;
  }
  if (out->bytes.empty()) {
    if (error) *error = "the sound is empty";
    return false;
  }
  return true;
}

} // namespace platform::sound
