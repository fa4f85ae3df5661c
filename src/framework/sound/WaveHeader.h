#pragma once
// Little-endian pieces of the wave files the decode cache and the FMOD
// sample cache write.
#include <cstdint>
#include <vector>

namespace Kit::wave {

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// "RIFF" with the size that follows it, "WAVE" and a 16-byte PCM "fmt " chunk.
inline void PutPcmHead(std::vector<std::uint8_t>& out, std::uint32_t riffSize,
                       std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
  const std::uint32_t blockAlign = channels * bits / 8u;
  PutTag(out, "RIFF");
  PutU32(out, riffSize);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1); // PCM
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * blockAlign);
  PutU16(out, blockAlign);
  PutU16(out, bits);
}

} // namespace Kit::wave
