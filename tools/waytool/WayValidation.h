#pragma once
// What the game needs of the ways it is given, checked on ways loaded back
// through the game's own reader and converted to play-field units.
#include <string>
#include <vector>

#include "logic/Way.h"
#include "waytool/WayDescription.h"

namespace waytool {

// A main way: usable by the queries, its three marks on the way with
// roll-in < complete-effect <= finish, and a point that shots can hit.
// One text per problem; none when the way is fine.
std::vector<std::string> check_main_way(const vorsk::zv::logic::Way& way);

// The contour: usable by the queries, without portals, and met by every
// upward shot line from the platform's rail.
std::vector<std::string> check_contour(const vorsk::zv::logic::Way& contour, const Rail& rail);

// Vertical offset of the loaded ball from the rail (a shot leaves from there).
constexpr double shot_offset = -20;

} // namespace waytool
