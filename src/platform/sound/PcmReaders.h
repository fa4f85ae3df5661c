#pragma once
// Our readers of uncompressed sound files: RIFF WAVE (PCM, 8 or 16 bits) and
// Sun .au (8-bit mu-law, 8-bit linear, 16-bit linear). Every size in a header
// is checked against the file before anything is read or allocated.
#include "platform/sound/ByteInput.h"
#include "platform/sound/Decoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::sound {

enum class PcmCoding { le_pcm, mulaw, signed8, be16 };

struct PcmLayout {
  PcmCoding coding = PcmCoding::le_pcm;
  int channels = 0;
  int bits = 0; // as decoded: 8 or 16
  std::uint32_t rate = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t frames = 0;
  int file_block = 0; // bytes of one frame in the file
};

bool read_wave_header(ByteInput& in, PcmLayout* out, std::string* error);
bool read_au_header(ByteInput& in, PcmLayout* out, std::string* error);

// Decodes the frames a header describes.
std::unique_ptr<Decoder> pcm_decoder(std::unique_ptr<ByteInput> in, const PcmLayout& layout);

std::int16_t mulaw_sample(std::uint8_t byte);

// Rates and channel counts the mixer plays.
bool playable(int channels, std::uint32_t rate);

} // namespace platform::sound
