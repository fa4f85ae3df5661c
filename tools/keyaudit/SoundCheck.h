#pragma once
// Sounds and music read as the program reads them: every sample through the
// platform's decoders to its last frame, and each playlist line opened from
// the game's folder, where the music player opens it.
#include <string>
#include <utility>
#include <vector>

namespace keyaudit {

// Empty when the file decodes to its end; else the decoder's message.
std::string check_sound_file(const std::string& path);

// The playlist's lines as the player splits them (LF; a CR left at a line's
// end is a fault of the file), each with the problem of its track (empty when
// it decodes). An unreadable or empty playlist gives one entry named after it.
std::vector<std::pair<std::string, std::string>> check_playlist(const std::string& path);

} // namespace keyaudit
