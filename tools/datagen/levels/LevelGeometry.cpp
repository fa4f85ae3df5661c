/*
 * Turns a sub-level's position or name into the file names the catalogue uses. It finds the built
 * way files next to the running generator and lays four frame bars on the 800 by 600 screen round
 * the background image.
 */
#include "datagen/levels/LevelGeometry.h"

#include <filesystem>

namespace datagen::levels {

// Numbering starts at one: index 0 gives "s1.xml" and index 2 gives "s3.xml".
std::string sub_level_file(std::size_t index) { return "s" + std::to_string(index + 1) + ".xml"; }
std::string background_file(const SubLevel& s) { return s.name + ".png"; }
std::string way_file(const SubLevel& s) { return "ways/" + s.name + ".way"; }
std::string contour_file(const SubLevel& s) { return "ways/" + s.name + "_contour.way"; }

std::string built_ways_folder() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path() / DATAGEN_LEVEL_WAYS).lexically_normal().string();
}

std::vector<FramePiece> frame_pieces() {
  const int right = background_shift_x + background_width;
  const int bottom = background_shift_y + background_height;
  // With the header's values, right is 14 + 772 = 786 and bottom is 10 + 580 = 590. That gives an
  // 800x10 top bar, an 800x10 bottom bar at y 590, a 14x580 left bar, and a 14x580 right bar at x
  // 786.
  return {{"frame_top", 0, 0, 800, background_shift_y},
          {"frame_bottom", 0, bottom, 800, 600 - bottom},
          {"frame_left", 0, background_shift_y, background_shift_x, bottom - background_shift_y},
          {"frame_right", right, background_shift_y, 800 - right, bottom - background_shift_y}};
}

} // namespace datagen::levels
