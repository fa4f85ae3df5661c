/*
 * Checks sounds by running them through the platform's decoder: a file passes only when a decoder
 * opens it, decodes it to the end and yields samples. Each playlist line is checked the same way,
 * as a path from the working directory. Problems come back as text, empty for a good file.
 */
#include "SoundCheck.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/sound/Decoder.h"

namespace keyaudit {

std::string check_sound_file(const std::string& path) {
  std::string error;
  std::unique_ptr<platform::sound::Decoder> decoder = platform::sound::open_decoder(path, &error);
  if (!decoder) return error.empty() ? "no decoder reads it" : error;
  platform::sound::DecodedSound sound;
  if (!platform::sound::decode_whole(*decoder, &sound, &error)) return error.empty() ? "damaged" : error;
  if (sound.bytes.empty()) return "no samples";
  return {};
}

std::vector<std::pair<std::string, std::string>> check_playlist(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{path, "cannot be read"}};
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::pair<std::string, std::string>> tracks;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    // std::getline splits on LF only, so a CRLF playlist leaves '\r' on each line; such lines are
    // reported without decoding.
    if (!line.empty() && line.back() == '\r') {
      tracks.emplace_back(line, "ends in a carriage return");
      continue;
    }
    tracks.emplace_back(line, line.empty() ? "an empty line" : check_sound_file(line));
  }
  if (tracks.empty()) return {{path, "names no track"}};
  return tracks;
}

} // namespace keyaudit
