/*
 * Keeps a list of music file names read from a text file and steps the sound functions through it.
 * load fills the list. play resets the failure count and starts a track through next. update runs
 * each loop pass and calls next once the current song stops. next releases the old song, picks the
 * next index in order or at random, and loads and plays the track. Failed loads are logged once
 * per track and counted, and a run of failures as long as the list stops playback.
 */
#include "vorsk/app/MusicPlaylist.h"

#include <cstdio>
#include <set>

#include "platform/crt.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/app/Sound.h"

namespace vorsk::app {

struct MusicPlaylist::Impl {
  bool playing = false;
  std::int32_t mode = in_order;
  std::vector<std::string> tracks;
  // The handle from load_music, or -1 when no song is held.
  std::int32_t current_song = -1;
  // Position in tracks of the last choice; -1 makes in-order playback start at 0.
  std::int32_t index = -1;
  // Tracks in a row that failed to load; a whole cycle of them stops the
  // list instead of retrying every pass of the main loop.
  std::size_t failures = 0;
  // The file the tracks came from, for the log.
  std::string file_name;
  // Tracks whose failure to load has been logged.
  std::set<std::string> told;
};

MusicPlaylist::MusicPlaylist() : impl_(new Impl) {}

MusicPlaylist::~MusicPlaylist() = default;

bool MusicPlaylist::load(const std::string& file_name) {
  // Read-only: a playlist shipped read-only still plays.
  std::FILE* file = platform::crt::fopen(file_name, "rb");
  if (file == nullptr) {
    const std::string why = unreadable_reason(file_name);
    channels::warning().entry() << "Music playlist " << file_name << " cannot be read: " << why
                                << std::endl;
    return false;
  }
  std::vector<std::string> tracks;
  // fgets keeps at most 1023 characters plus the terminator, so a line fits with its line feed
  // only up to 1022 characters, the limit the warning quotes.
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
    } else {
      // No line feed: the end of the file, or a line longer than the buffer,
      // which ends the reading.
      const int next = std::fgetc(file);
      // A further character shows the line was cut; at end of file the text read is simply a last
      // line without a line feed.
      if (next != EOF) {
        channels::warning().entry() << "Music playlist " << file_name << ", line "
                                    << tracks.size() + 1 << " is longer than " << sizeof buffer - 2
                                    << " characters; the list ends before it" << std::endl;
        break;
      }
    }
    // Strips the carriage return of CRLF files; an empty line is still kept as a track.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    tracks.push_back(line);
  }
  std::fclose(file);
  if (tracks.empty())
    channels::warning().entry() << "Music playlist " << file_name << " names no track"
                                << std::endl;
  // The list is replaced only after a successful open, and the logged names are forgotten so the
  // new list reports its own failures.
  impl_->tracks.swap(tracks);
  impl_->file_name = file_name;
  impl_->told.clear();
  return true;
}

void MusicPlaylist::set_mode(std::int32_t mode) { impl_->mode = mode; }

void MusicPlaylist::play() {
  impl_->playing = true;
  impl_->failures = 0;
  next();
}

void MusicPlaylist::next() {
  Impl& d = *impl_;
  if (d.current_song != -1) {
    stop_music(d.current_song);
    unload_music(d.current_song);
    d.current_song = -1;
  }
  if (d.tracks.empty()) return;
  const auto count = static_cast<std::int32_t>(d.tracks.size());
  if (d.mode == in_order) {
    // In order wraps after the last track: with 3 tracks, index 2 goes to 0, and -1 also starts at
    // 0.
    d.index = (d.index == -1 || d.index >= count - 1) ? 0 : d.index + 1;
  } else if (d.mode == random) {
    d.index = platform::crt::rand() % count;
  } else {
    // An unknown mode leaves current_song at -1, so update will not call next again.
    return;
  }
  bool loaded = false;
  const std::string& track = d.tracks[std::size_t(d.index)];
  d.current_song = load_music(track, &loaded);
  // A handle that came back without a loaded song counts as a failure; when the file itself can be
  // read, the warning blames its format.
  if (d.current_song != -1 && !loaded) {
    if (d.told.insert(track).second) {
      const std::string unreadable = unreadable_reason(track);
      channels::warning().entry() << "Music file \"" << track << "\" of the playlist "
                                  << d.file_name << " cannot be loaded: "
                                  << (unreadable.empty() ? "it is no music the player reads"
                                                         : unreadable)
                                  << std::endl;
    }
    // With 3 tracks the third failure in a row stops playback; in order, each track has then been
    // tried once.
    if (++d.failures >= d.tracks.size()) {
      channels::error().entry() << "No track of the playlist could be loaded (" << d.file_name
                                << "); the music stops" << std::endl;
      d.playing = false;
      unload_music(d.current_song);
      d.current_song = -1;
      return;
    }
  } else {
    // A track that loads resets the count, so only consecutive failures stop the list.
    d.failures = 0;
  }
  play_music(d.current_song, 0, true);
}

void MusicPlaylist::update() {
  const Impl& d = *impl_;
  // A list stopped by failures stays silent until play is called again.
  if (d.playing && d.current_song != -1 && !is_music_playing(d.current_song)) next();
}

bool MusicPlaylist::is_playing() const { return impl_->playing; }
std::int32_t MusicPlaylist::mode() const { return impl_->mode; }
const std::vector<std::string>& MusicPlaylist::tracks() const { return impl_->tracks; }
std::int32_t MusicPlaylist::current_song() const { return impl_->current_song; }
std::int32_t MusicPlaylist::index() const { return impl_->index; }

} // namespace vorsk::app
