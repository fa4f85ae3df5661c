// The way tool, end to end (the command writes files that the game's reader
// loads) and its geometry.
#include <cmath>
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "logic/Way.h"
#include "logic/WayFile.h"
#include "support/BuiltProgram.h"
#include "support/TempDir.h"
#include "waytool/WayDescription.h"
#include "waytool/WayGeometry.h"
#include "waytool/WayValidation.h"

namespace vorsk::zv::logic {
namespace {

// status stays -1 when the program cannot run, is not built, or does not exit normally.
struct RunResult {
  int status = -1;
  std::string output; // standard output and error together
};

// Runs the built tool through a shell pipe and collects everything it prints.
RunResult run_waytool(const std::string& arguments) {
  RunResult r;
#ifdef WAYTOOL
  // Quotes the program path and redirects standard error into the pipe so messages reach output.
  const std::string command =
      "\"" + testsupport::built_program(WAYTOOL) + "\" " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char chunk[512];
  // Reads in chunks until the pipe reports end of file.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    r.output.append(chunk, n);
  const int status = pclose(pipe);
  // Only a normal exit gives a status; a signal gives -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  (void)arguments;
#endif
  return r;
}

// Two lines of 480 and one of 640 joined by two quarter arcs of radius 50, giving 480 × 2 + 640 +
// π × 50 in length, followed by the rail values.
const char* const contour_block = R"(
contour
  start 30 560 -90
  line 480
  arc 50 90
  line 640
  arc 50 90
  line 480
  rail 550 60 740
end
)";

// A spiral way, an S-curve way with a portal, and the rim, in a field
// shifted by (14, 10).
const std::string level = std::string(R"(
shift 14 10
spacing 5
way
  start -30 100 0
  line 330
  spiral 200 40 2
  hidden 0 300
  roll-in 400
  complete 1800
  finish 1820
end
way                       # comes in from the right
  start 830 150 180
  line 110
  scurve 300 -150
  line 100
  portal 4 300 400 180
  line 100
  roll-in 120
  complete 560
  finish 600
  layer 2 200 300
end
)") + contour_block;

void expect_near(const math::Point2<float>& p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
}

// Converts a copy so the loaded file stays in file units for other callers.
Way load_play_way(const WayFile& file, float sx, float sy) {
  WayFile copy = file;
  to_play_field(copy, sx, sy);
  return Way(copy);
}

TEST(WayToolTest, WrittenFilesLoadThroughTheGamesReader) {
#ifndef WAYTOOL
  GTEST_SKIP() << "the way tool is not built";
#endif
  testsupport::TempDir dir;
  dir.write("level.txt", level);
  const RunResult r = run_waytool("--ways " + dir.file("level.way") + " --contour " +
                                  dir.file("level.contour") + " " + dir.file("level.txt"));
  // Status 0 is success; the output is shown when it fails.
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<WayFile> files;
  std::string error;
  ASSERT_TRUE(load_way_file(dir.file("level.way"), files, &error)) << error;
  ASSERT_EQ(files.size(), 2u);
  // Converting with the description's own shift brings points back to description coordinates, so
  // the start reads as (-30, 100).
  const Way spiral = load_play_way(files[0], 14, 10);
  const Way scurve = load_play_way(files[1], 14, 10);

  // Marks where the description put them, in play-field units.
  EXPECT_NEAR(spiral.roll_in_distance(), 400, 0.05);
  EXPECT_NEAR(spiral.distance_of(spiral.complete_effect_position()), 1800, 0.05);
  EXPECT_NEAR(spiral.finish_distance(), 1820, 0.05);
  EXPECT_NEAR(scurve.finish_distance(), 600, 0.05);
  expect_near(spiral.points().front().point(), -30, 100);

  // Evenly spaced points; the approach cannot be hit.
  for (std::int32_t i = 0; i + 1 < spiral.point_count(); ++i) {
    const float step = spiral.lengths()[i + 1] - spiral.lengths()[i];
    EXPECT_GE(step, 2.5f) << i;
    EXPECT_LE(step, 7.5f) << i;
  }
  EXPECT_FALSE(spiral.hittable_at(0));
  // "hidden 0 300" hides the first 300, so the entry lies past it.
  EXPECT_GT(spiral.lengths()[spiral.entry().index], 299.9f);

  // The jump: one zero-length segment, a later section, the layer range.
  std::int32_t jump = -1;
  // Keeps the last point carrying portal 4.
  for (std::int32_t i = 0; i < scurve.point_count(); ++i)
    if (scurve.points()[i].portal == 4) jump = i;
  ASSERT_GT(jump, 0);
  // The jump to (300, 400) has zero length, and the points after it are in section 1.
  EXPECT_EQ(scurve.lengths()[jump + 1], scurve.lengths()[jump]);
  expect_near(scurve.points()[jump + 1].point(), 300, 400);
  EXPECT_EQ(scurve.section_of(jump + 1), 1);
  WayPosition p = scurve.start_position();
  // 150 along lies before the layer range 200 to 300; another 100 brings it to 250, inside it.
  float d = 150;
  std::int32_t portal = -1;
  ASSERT_TRUE(scurve.move_along(p, d, portal));
  EXPECT_EQ(scurve.layer_at(p.index), -1);
  d = 100;
  ASSERT_TRUE(scurve.move_along(p, d, portal));
  EXPECT_EQ(scurve.layer_at(p.index), 2);

  WayFile rim;
  ASSERT_TRUE(load_contour_file(dir.file("level.contour"), rim, &error)) << error;
  const Way contour = load_play_way(rim, 14, 10);
  // The contour with the rail from the description draws no complaints.
  EXPECT_EQ(waytool::check_contour(contour, {550, 60, 740}), std::vector<std::string>());
  EXPECT_TRUE(contour.roll_in_position().is_absent());
  EXPECT_NEAR(contour.lengths().back(), 480 * 2 + 640 + M_PI * 50, 0.1);
  expect_near(contour.points().front().point(), 30, 560);
  // The contour ends where its pieces lead, back at y 560.
  expect_near(contour.points().back().point(), 770, 560);
}

TEST(WayToolTest, RefusesWhatTheGameCannotUseAndKeepsTheOldFiles) {
#ifndef WAYTOOL
  GTEST_SKIP() << "the way tool is not built";
#endif
  // Valid marks for a way of length 300, shared by the cases that test something else.
  const std::string marks = "  roll-in 50\n  complete 250\n  finish 280\nend\n";
  const struct {
    const char* what;
    std::string description;
    const char* message;
  } cases[] = {
      {"no finish mark",
       "way\n  start 0 100 0\n  line 300\n  roll-in 50\n  complete 250\nend\n" +
           std::string(contour_block),
       "way 0: no finish mark"},
      {"rail wider than the rim",
       "way\n  start 0 100 0\n  line 300\n" + marks +
           "contour\n  start 30 560 -90\n  line 480\n  arc 50 90\n  line 640\n  arc 50 90\n  line "
           "480\n  rail 550 10 740\nend\n",
       "contour: the shot line going up from (10.00, 530.00) meets no part of the contour (and 19 "
       "more)"},
      {"marks out of order",
       "way\n  start 0 100 0\n  line 300\n  roll-in 260\n  complete 250\n  finish 280\nend\n" +
           std::string(contour_block),
       "way 0: the roll-in mark (260.00) does not lie before the complete-effect mark (250.00)"},
      {"mark beyond the end",
       "way\n  start 0 100 0\n  line 300\n  roll-in 50\n  complete 250\n  finish 301\nend\n" +
           std::string(contour_block),
       "line 1: way 0: finish mark at 301.00 lies off the way (length 300.00)"},
      {"portal first",
       "way\n  start 0 100 0\n  portal 1 50 50 0\n  line 300\n" + marks + contour_block,
       "line 3: way 0: a portal needs a piece before and after it"},
      {"unknown statement", "way\n  start 0 100 0\n  bend 30\n" + marks + contour_block,
       "line 3: unknown statement \"bend\" in a way"},
      {"not a number", "way\n  start 0 100 0\n  line 3O0\n" + marks + contour_block,
       "line 3: \"3O0\" is not a number"},
      {"contour without rail",
       "way\n  start 0 100 0\n  line 300\n" + marks + "contour\n  start 0 0 0\n  line 9\nend\n",
       "the contour has no rail"},
      {"endless line", "way\n  start 0 100 0\n  line 1e12\n" + marks + contour_block,
       "the way is too long"},
      {"endless spiral",
       "way\n  start 0 100 0\n  line 300\n  spiral 50 60 1e9\n" + marks + contour_block,
       "the way is too long"},
      {"nothing hittable",
       "way\n  start 0 100 0\n  line 300\n  hidden 0 400\n" + marks + contour_block,
       "way 0: no point of the way can be hit"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The old files are rewritten each round so each case checks its own refusal.
    dir.write("old.way", "old ways");
    dir.write("old.contour", "old contour");
    dir.write("bad.txt", c.description);
    const RunResult r = run_waytool("--ways " + dir.file("old.way") + " --contour " +
                                    dir.file("old.contour") + " " + dir.file("bad.txt"));
    // A refused description exits with 1, prints the message, leaves both old outputs untouched,
    // and leaves no .new file.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(dir.read("old.way"), "old ways");
    EXPECT_EQ(dir.read("old.contour"), "old contour");
    EXPECT_FALSE(dir.exists("old.way.new"));
  }
  // No arguments give status 2; --help succeeds and prints the statement syntax.
  EXPECT_EQ(run_waytool("").status, 2);
  const RunResult help = run_waytool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("spiral R0 R1 TURNS"), std::string::npos);
}

// Heading 0 at (100, 100) runs along +x, with point spacing 5.
WayFile build(const std::string& pieces) {
  const waytool::Description d =
      waytool::parse_description("way\n  start 100 100 0\n" + pieces + "end\n");
  return waytool::build_way(d.ways[0], 5, "way 0");
}

// Direction of the last chord.
math::Point2<float> last_direction(const WayFile& w) {
  const std::size_t n = w.points.size();
  return (w.points[n - 1].point() - w.points[n - 2].point()).normalized();
}

TEST(WayToolTest, PiecesJoinSmoothly) {
  // A right turn of 90 degrees heading along +x ends below the centre's side.
  const WayFile arc = build("  line 50\n  arc 50 90\n");
  // From (150, 100) a right quarter turn of radius 50 ends at (200, 150), heading +y.
  EXPECT_NEAR(arc.points.back().x, 200, 1e-3);
  EXPECT_NEAR(arc.points.back().y, 150, 1e-3);
  EXPECT_NEAR(last_direction(arc).y, 1, 1e-3);

  // The spiral leaves along the heading it is given and ends at its inner
  // radius, having wound twice.
  const WayFile spiral = build("  line 20\n  spiral 100 40 2\n");
  const math::Point2<float> joined =
      (spiral.points[5].point() - spiral.points[4].point()).normalized();
  // A chord of 5 on a radius near 100 turns by about 0.025 on the way.
  EXPECT_NEAR(joined.x, 1, 2e-3);
  EXPECT_NEAR(joined.y, 0, 0.05);
  // The radius changes by 40 - 100 = -60 over two turns, 4π radians, so b is the change per
  // radian.
  const float b = -60 / (4 * M_PI);
  const float theta0 = -std::atan2(100.0f, b);
  // The centre lies 100 from the join (120, 100), back along the starting radius at theta0.
  const math::Point2<float> centre{static_cast<float>(120 - 100 * std::cos(theta0)),
                                   static_cast<float>(100 - 100 * std::sin(theta0))};
  const math::Point2<float> end = spiral.points.back().point() - centre;
  EXPECT_NEAR(std::hypot(end.x, end.y), 40, 1e-2);

  // An S-curve moves sideways and ends on the heading it started with.
  const WayFile s = build("  scurve 200 -60\n  line 10\n");
  // 200 forward and 10 more from x 100 give 310, and 60 sideways from y 100 gives 40.
  EXPECT_NEAR(s.points.back().x, 310, 1e-3);
  EXPECT_NEAR(s.points.back().y, 40, 1e-3);
  EXPECT_NEAR(last_direction(s).x, 1, 1e-4);
  // Each chord, including those on the curve, stays under 7.5.
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    const math::Point2<float> step = s.points[i].point() - s.points[i - 1].point();
    EXPECT_LT(std::hypot(step.x, step.y), 7.5f) << i;
  }
}

} // namespace
} // namespace vorsk::zv::logic
