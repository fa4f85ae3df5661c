#pragma once
// Music files played one after the other, in order or at random.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorsk::app {

class MusicPlaylist {
public:
  enum Mode : std::int32_t { in_order = 0, random = 1 };

  MusicPlaylist();
  // Neither stops nor unloads the current song.
  ~MusicPlaylist();
  MusicPlaylist(const MusicPlaylist&) = delete;
  MusicPlaylist& operator=(const MusicPlaylist&) = delete;

  // One track per line. False when the file cannot be opened; the tracks
  // then stay as they were.
  bool load(const std::string& file_name);
  void set_mode(std::int32_t mode);
  void play();
  // Stops and unloads the current song and starts the next one.
  void next();
  // Once per pass of the main loop: a finished song gives way to the next.
  void update();

  bool is_playing() const;
  std::int32_t mode() const;
  const std::vector<std::string>& tracks() const;
  // -1 when none.
  std::int32_t current_song() const;
  // -1 before the first track.
  std::int32_t index() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
