#pragma once
// Decoders over the system's libraries: Ogg Vorbis (Tremor), MP3 (libmpg123)
// and tracker modules (libxmp).
#include "platform/sound/ByteInput.h"
#include "platform/sound/Decoder.h"

#include <memory>
#include <string>

namespace platform::sound {

std::unique_ptr<Decoder> ogg_decoder(std::unique_ptr<ByteInput> in, std::string* error);
std::unique_ptr<Decoder> mp3_decoder(std::unique_ptr<ByteInput> in, std::string* error);

// A module rendered at 44100 Hz stereo. It loops by itself (to the module's
// own restart position) while looping is on.
class ModuleDecoder : public Decoder {
public:
  // Null with the reason when no module reader takes the file.
  static std::unique_ptr<ModuleDecoder> open(const std::string& path, std::string* error);
  // Jumps to an order (and row); with reset the player starts afresh there.
  virtual bool set_position(int order, int row, bool reset) = 0;
};

} // namespace platform::sound
