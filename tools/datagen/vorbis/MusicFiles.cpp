// The music tracks and the playlist. This file and the encoder join the
// generator's command only (see CMakeLists.txt).
#include "datagen/DataSet.h"
#include "datagen/MusicScore.h"
#include "datagen/Step.h"
#include "datagen/vorbis/OggVorbisWriter.h"

#include <stdexcept>

namespace datagen {

namespace {

void music(DataSet& data) {
  OggVorbisSettings settings;
  settings.channels = 2;
  settings.rate = kMusicRate;
  for (const MusicTrack& track : music_tracks()) {
    const std::string path = "data/" + track.path;
    std::vector<std::uint8_t> bytes;
    try {
      bytes = encode_ogg_vorbis(render_track(track), settings);
    } catch (const std::exception& e) {
      throw std::runtime_error(path + ": " + e.what());
    }
    data.write_file(path, bytes);
  }
  // Named from the game's folder: the player opens them as written.
  data.write_file("data/music/playlist.txt", playlist_text("data/"));
}

} // namespace

DATAGEN_STEP(610, "music", music);

} // namespace datagen
