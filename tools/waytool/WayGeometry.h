#pragma once
// Turns a path description into the points of a way: pieces joined end to
// end, sampled at an even spacing, with portals, hidden stretches, layers
// and the three marks placed by path distance.
#include <string>

#include "logic/WayFile.h"
#include "waytool/WayDescription.h"

namespace waytool {

// In play-field units. `name` ("way 2", "contour") heads the messages of the
// DescriptionError thrown for a mark off the way.
vorsk::zv::logic::WayFile build_way(const PathDescription& path, double spacing,
                                    const std::string& name);

// Play-field units to file units: the inverse of what the play screen does.
void to_file_units(vorsk::zv::logic::WayFile& way, double shift_x, double shift_y);

} // namespace waytool
