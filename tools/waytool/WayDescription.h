#pragma once
// The small text description the way tool reads: main ways and a contour,
// each built from pieces joined end to end, in play-field units.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace waytool {

// A description the tool cannot build from; the text names the line.
class DescriptionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class PieceKind { line, arc, spiral, scurve, portal };

struct Piece {
  PieceKind kind = PieceKind::line;
  int line_number = 0;
  // line: length. arc: radius, degrees. spiral: start radius, end radius,
  // turns. scurve: length, offset. portal: number, x, y, heading.
  std::vector<double> values;
};

// A stretch of path distance [from, to) with a value (a layer, or nothing).
struct Range {
  double from = 0;
  double to = 0;
  int value = 0;
};

struct PathDescription {
  int line_number = 0; // where the block starts
  double start_x = 0;
  double start_y = 0;
  double start_heading = 0; // degrees, 0 along +x, 90 along +y (down)
  bool has_start = false;
  std::vector<Piece> pieces;
  std::optional<double> roll_in;
  std::optional<double> complete_effect;
  std::optional<double> finish;
  std::vector<Range> hidden;
  std::vector<Range> layers;
};

// The platform's rail: shots leave from (x, y - 20) for x in [left, right].
struct Rail {
  double y = 0;
  double left = 0;
  double right = 0;
};

struct Description {
  double shift_x = 0;
  double shift_y = 0;
  double spacing = 5;
  std::vector<PathDescription> ways;
  std::optional<PathDescription> contour;
  std::optional<Rail> rail;
};

Description parse_description(const std::string& text);

// The description format, as --help shows it.
extern const char* const description_help;

} // namespace waytool
