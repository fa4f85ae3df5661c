#pragma once
// Decoders: PCM out of a sound file, recognised by its content.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::sound {

class Decoder {
public:
  virtual ~Decoder() = default;
  int channels() const { return channels_; }
  std::uint32_t rate() const { return rate_; }
  // 8 (unsigned) or 16 (signed, little-endian).
  int bits() const { return bits_; }
  int block() const { return channels_ * bits_ / 8; }
  // Up to `frames` frames in the native format; 0 at the end, -1 on an error.
  virtual long read(void* out, long frames) = 0;
  // Back to frame n of the decoded sound.
  virtual bool seek(std::uint64_t frame) = 0;
  // Whether it loops by itself at its end (a module's own restart); the voice
  // rewinds the others.
  virtual void set_looping(bool) {}
  virtual bool loops_itself() const { return false; }

protected:
  int channels_ = 2;
  std::uint32_t rate_ = 44100;
  int bits_ = 16;
};

enum class FileKind { unknown, wave, au, ogg, mp3 };

// The kind by the first bytes of a file.
FileKind recognise(const std::uint8_t* head, std::size_t size);

// A decoder over a WAV, Sun .au, Ogg Vorbis or MP3 file; null with the reason
// when the file is missing, unknown or damaged.
std::unique_ptr<Decoder> open_decoder(const std::string& path, std::string* error);

// The whole sound decoded into memory, in its native format.
struct DecodedSound {
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  std::vector<std::uint8_t> bytes;
};
bool decode_whole(Decoder& decoder, DecodedSound* out, std::string* error);

} // namespace platform::sound
