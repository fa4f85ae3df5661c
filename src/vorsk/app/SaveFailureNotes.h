#pragma once
// What the player was told of failed saves in one run, so that a save that
// keeps failing does not bury the game in boxes: the same file failing for
// the same reason is told once, and a full disk once, whatever the file.
#include <set>
#include <string>
#include <utility>

namespace vorsk::app {

class SaveFailureNotes {
public:
  // The text that tells of the failed save of `what` ("players") to the file,
  // or empty when the player knows already.
  std::string news(const std::string& what, const std::string& path, const std::string& why);

private:
  std::set<std::pair<std::string, std::string>> told_;
  bool disk_full_told_ = false;
};

} // namespace vorsk::app
