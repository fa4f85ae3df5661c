#pragma once
// Where the campaign's files go, and the frame round the background.
#include <cstddef>
#include <string>
#include <vector>

#include "datagen/levels/LevelTable.h"

namespace datagen::levels {

// The skin's background shift the ways are authored for (the way-tool texts
// say "shift 14 10"); the background image is placed there.
constexpr int background_shift_x = 14;
constexpr int background_shift_y = 10;
// The background image; the frame covers the screen round it.
constexpr int background_width = 772;
constexpr int background_height = 580;

// Names inside the catalogue and the data folder.
std::string sub_level_file(std::size_t index); // "s1.xml"... in its level's folder
std::string background_file(const SubLevel& s); // below "data/gui/backgrounds/"
std::string way_file(const SubLevel& s);        // below "data/"
std::string contour_file(const SubLevel& s);
// The folder the build's way tool wrote the way and contour files into, found
// from the generator's own folder: no build path is compiled in, so the
// objects are the same wherever the checkout lies.
std::string built_ways_folder();
constexpr const char* frame_file = "frame.xml";
// Frame sprites lie over everything else of the field.
constexpr int frame_level = 5500;

// A frame sprite: image id (a file below "data/gui/sprites/"), top-left, size.
struct FramePiece {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};
// Four bars filling the screen round the background.
std::vector<FramePiece> frame_pieces();

// Size of one cel of the portal strip ("portal_ring").
constexpr int portal_cel = 48;

} // namespace datagen::levels
