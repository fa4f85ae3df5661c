#pragma once
// Shapes and cel helpers the game art is drawn with, on top of the canvas.
#include <functional>
#include <vector>

#include "datagen/Canvas.h"

namespace datagen::art {

constexpr double kPi = 3.14159265358979323846;

// The shooter's picture; the skin places its shadow from these.
constexpr int kPlatformWidth = 150;
constexpr int kPlatformHeight = 56;

// The eight ball colours in the game's order (codes 1 to 8).
struct BallColour {
  const char* name;
  Rgba base;
};
const std::vector<BallColour>& ball_colours();

// Colour from hue (degrees), saturation and value (0..1).
Rgba hsv(double hue, double saturation, double value, int alpha = 255);
Rgba with_alpha(Rgba c, double factor);

// Polygons as x, y pairs.
std::vector<double> star_points(double cx, double cy, double outer, double inner, int points,
                                double rotation);
std::vector<double> regular_points(double cx, double cy, double r, int sides, double rotation);
// Points given around (0, 0), turned by `angle`, scaled and moved to (cx, cy).
std::vector<double> placed(const std::vector<double>& shape, double cx, double cy, double scale,
                           double angle);
// A zigzag bolt from (x0, y0) to (x1, y1), `steps` segments, seeded.
std::vector<double> bolt_path(double x0, double y0, double x1, double y1, int steps, double spread,
                              std::uint64_t seed);
void polyline(Canvas& c, const std::vector<double>& xy, double thickness, Rgba colour);

// The picture turned about its centre and drawn centred on (cx, cy), bilinear.
void draw_rotated(Canvas& into, const Canvas& picture, double cx, double cy, double angle);
// Every pixel's alpha times the factor.
void fade(Canvas& c, double factor);
// Cels drawn by `draw` for t = k / count (0 .. 1 exclusive), side by side.
Canvas cels(int width, int height, int count, const std::function<void(Canvas&, double t)>& draw);
// The same, each cel faded out over the strip: alpha 1 at the start, near 0
// in the last cel.
Canvas fading_cels(int width, int height, int count,
                   const std::function<void(Canvas&, double t)>& draw);

} // namespace datagen::art
