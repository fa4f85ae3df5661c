/*
 * Checks that colour_name gives the nine names for 1 to 9 and reads red for 0, 10 and -1; each
 * failing case prints its colour number.
 */
#include "gui/ColourName.h"

#include <gtest/gtest.h>

#include <string>

namespace vorsk::zv::gui {
namespace {

TEST(ColourName, NamesTheNineColoursAndReadsRedOutsideThem) {
  const struct {
    int colour;
    const char* name;
  } cases[] = {{1, "red"},    {2, "green"}, {3, "blue"}, {4, "yellow"}, {5, "black"}, {6, "grey"},
               {7, "purple"}, {8, "white"}, {9, "wild"}, {0, "red"},    {10, "red"},  {-1, "red"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(c.name), colour_name(c.colour)) << c.colour;
}

} // namespace
} // namespace vorsk::zv::gui
