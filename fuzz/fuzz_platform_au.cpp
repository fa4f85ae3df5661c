// Damaged Sun .au files: our reader checks every size against the data and never
// reads or allocates beyond it.
#include "platform/sound/PcmReaders.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::sound;
  PcmLayout layout;
  MemoryInput header(data, size);
  if (!read_au_header(header, &layout, nullptr)) return 0;
  DecodedSound sound;
  auto decoder = pcm_decoder(std::make_unique<MemoryInput>(data, size), layout);
  decode_whole(*decoder, &sound, nullptr);
  return 0;
}
