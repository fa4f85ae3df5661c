/*
 * Parses the way tool's text description into a Description. statements splits the text into
 * keyword-and-words records with comments stripped. parse_description walks them at the top level,
 * and read_block consumes each way or contour block up to its end, filling a PathDescription and,
 * for the contour's rail, the shared Description. Every problem throws DescriptionError naming a
 * line, so a description is either read whole or refused.
 */
#include "waytool/WayDescription.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace waytool {

const char* const description_help =
    R"(Description format (one statement a line, '#' starts a comment).
Lengths, distances and positions are in play-field units (the 800 x 600
field, y grows downwards); files are written in file units, that is
(play - shift) / 0.78125. Headings are in degrees: 0 along +x, 90 along +y
(down the screen). Positive turns are clockwise on the screen.

  shift DX DY          the skin's background shift (default 0 0)
  spacing S            distance between the points of a way (default 5)

  way                  a main way; the way file keeps them in this order
    start X Y HEADING  the first point and the direction of travel
    line LENGTH        straight on
    arc RADIUS DEGREES circular turn; negative degrees turn left
    spiral R0 R1 TURNS Archimedean spiral from radius R0 to radius R1,
                       starting along the current heading; negative turns
                       wind left
    scurve LENGTH OFFSET
                       S-curve LENGTH ahead and OFFSET to the right
                       (negative: left), ending with the same heading
    portal N X Y HEADING
                       jump of length 0 to X Y (portal number N of the
                       sub-level's graphics), going on along HEADING
    roll-in D          chains roll in up to path distance D
    complete D         the level-complete effect starts at distance D
    finish D           a ball reaching distance D costs a life
    hidden FROM TO     balls between these distances cannot be hit
    layer N FROM TO    drawing layer N between these distances
  end

  contour              the rim the ball store runs on (at most one)
    start, line, arc, spiral, scurve as above
    rail Y LEFT RIGHT  the platform's rail: every shot line going up
                       from (x, Y - 20), LEFT <= x <= RIGHT, must meet
                       the contour
  end

Every main way needs roll-in < complete <= finish. Pieces join smoothly:
each starts where and in the direction the one before ended.
)";

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
  throw DescriptionError("line " + std::to_string(line) + ": " + what);
}

// std::from_chars takes no leading '+', so one is skipped first. The whole word must be consumed
// and the value finite, so "5x", "inf" and "nan" fail while "+2.5" and "-1e3" pass.
double number(const std::string& word, int line) {
  double value = 0;
  const char* first = word.data();
  const char* last = first + word.size();
  if (!word.empty() && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || !std::isfinite(value))
    fail(line, "\"" + word + "\" is not a number");
  return value;
}

struct Statement {
  int line = 0;
  std::string keyword;
  std::vector<std::string> words;

  // The word count is checked before any parsing, so "arc 10" reports the count rather than a
  // parse error.
  std::vector<double> numbers(std::size_t count) const {
    if (words.size() != count)
      fail(line, keyword + " takes " + std::to_string(count) + " number" + (count == 1 ? "" : "s"));
    std::vector<double> values;
    for (const std::string& w : words) values.push_back(number(w, line));
    return values;
  }
};

std::vector<Statement> statements(const std::string& text) {
  std::vector<Statement> result;
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  while (std::getline(lines, line)) {
    ++line_number;
    // Everything from the first '#' is dropped, so a comment may also follow a statement on its
    // line.
    const std::size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    Statement s;
    s.line = line_number;
    // Blank and comment-only lines add no statement, but they still advance the line number used
    // in messages.
    if (!(words >> s.keyword)) continue;
    for (std::string w; words >> w;) s.words.push_back(w);
    result.push_back(s);
  }
  return result;
}

// Each piece keyword with its exact count of numbers; main_ways_only keeps portals out of the
// contour.
const struct {
  const char* keyword;
  PieceKind kind;
  std::size_t count;
  bool main_ways_only;
} piece_keywords[] = {
    {"line", PieceKind::line, 1, false},     {"arc", PieceKind::arc, 2, false},
    {"spiral", PieceKind::spiral, 3, false}, {"scurve", PieceKind::scurve, 2, false},
    {"portal", PieceKind::portal, 4, true},
};

// Refuses only values tracing cannot use: lengths and radii must be positive and turns non-zero,
// while an S-curve's offset and a portal's position and heading may be anything. Portal numbers
// are capped at 1000000, so the later cast to int stays in range.
void check_piece(const Piece& piece) {
  const std::vector<double>& v = piece.values;
  switch (piece.kind) {
    case PieceKind::line:
      if (v[0] <= 0) fail(piece.line_number, "a line needs a positive length");
      break;
    case PieceKind::arc:
      if (v[0] <= 0) fail(piece.line_number, "an arc needs a positive radius");
      if (v[1] == 0) fail(piece.line_number, "an arc needs a turn other than 0 degrees");
      break;
    case PieceKind::spiral:
      if (v[0] <= 0 || v[1] <= 0) fail(piece.line_number, "a spiral needs positive radii");
      if (v[2] == 0) fail(piece.line_number, "a spiral needs a number of turns other than 0");
      break;
    case PieceKind::scurve:
      if (v[0] <= 0) fail(piece.line_number, "an S-curve needs a positive length");
      break;
    case PieceKind::portal:
      if (v[0] < 0 || v[0] != std::floor(v[0]) || v[0] > 1000000)
        fail(piece.line_number, "a portal number is a whole number, 0 or more");
      break;
  }
}

// Reads a block up to its "end"; returns the index of the statement after it.
std::size_t read_block(const std::vector<Statement>& all, std::size_t at, bool main_way,
                       PathDescription& path, Description& description) {
  // The block's own line is kept for errors about the block as a whole, such as a missing end or a
  // mark off the way.
  path.line_number = all[at].line;
  for (++at; at < all.size(); ++at) {
    const Statement& s = all[at];
    if (s.keyword == "end") {
      // Start and pieces are checked only at "end", once the whole block has been seen.
      if (!path.has_start) fail(s.line, "the block has no start");
      if (path.pieces.empty()) fail(s.line, "the block has no pieces");
      return at + 1;
    }
    if (s.keyword == "start") {
      if (path.has_start) fail(s.line, "a second start");
      const std::vector<double> v = s.numbers(3);
      path.start_x = v[0];
      path.start_y = v[1];
      path.start_heading = v[2];
      path.has_start = true;
      continue;
    }
    bool known = false;
    for (const auto& k : piece_keywords) {
      if (s.keyword != k.keyword) continue;
      if (k.main_ways_only && !main_way) fail(s.line, std::string("a contour has no ") + k.keyword);
      // Each piece continues from the position and heading set by start, so a piece before start
      // is refused.
      if (!path.has_start) fail(s.line, "pieces follow the start");
      Piece piece;
      piece.kind = k.kind;
      piece.line_number = s.line;
      piece.values = s.numbers(k.count);
      check_piece(piece);
      path.pieces.push_back(piece);
      known = true;
    }
    if (known) continue;

    // Pointers to members let the three marks share one check: each may be given once, and only in
    // a main way.
    const struct {
      const char* keyword;
      std::optional<double> PathDescription::*mark;
    } marks[] = {
        {"roll-in", &PathDescription::roll_in},
        {"complete", &PathDescription::complete_effect},
        {"finish", &PathDescription::finish},
    };
    for (const auto& m : marks) {
      if (s.keyword != m.keyword) continue;
      if (!main_way) fail(s.line, std::string("a contour has no ") + m.keyword + " mark");
      // This tests whether the optional holds a value, so a mark already given at distance 0 still
      // counts as a second one.
      if (path.*m.mark) fail(s.line, std::string("a second ") + m.keyword + " mark");
      path.*m.mark = s.numbers(1)[0];
      known = true;
    }
    if (known) continue;

    if (s.keyword == "hidden" || s.keyword == "layer") {
      if (!main_way) fail(s.line, "a contour is hittable and on the ordinary layer everywhere");
      const bool layer = s.keyword == "layer";
      const std::vector<double> v = s.numbers(layer ? 3 : 2);
      Range r;
      if (layer) {
        // The layer must be a whole number within ±1000000 before it is cast to int.
        if (v[0] != std::floor(v[0]) || std::fabs(v[0]) > 1000000)
          fail(s.line, "a layer is a whole number");
        r.value = static_cast<int>(v[0]);
      }
      r.from = v[layer ? 1 : 0];
      r.to = v[layer ? 2 : 1];
      // Ranges are half-open, [FROM, TO), so TO must exceed FROM; "hidden 10 10" is refused.
      if (r.to <= r.from) fail(s.line, s.keyword + " needs FROM below TO");
      (layer ? path.layers : path.hidden).push_back(r);
      continue;
    }
    if (s.keyword == "rail") {
      if (main_way) fail(s.line, "only the contour has a rail");
      // The rail is stored in the Description rather than the path, and at most one is allowed.
      if (description.rail) fail(s.line, "a second rail");
      const std::vector<double> v = s.numbers(3);
      // LEFT equal to RIGHT is accepted: a rail with a single shot position.
      if (v[2] < v[1]) fail(s.line, "the rail's left end lies right of its right end");
      if (v[2] - v[1] > 100000) fail(s.line, "the rail is too long");
      description.rail = Rail{v[0], v[1], v[2]};
      continue;
    }
    fail(s.line, "unknown statement \"" + s.keyword + "\" in a " + (main_way ? "way" : "contour"));
  }
  // Reached only when the statements run out inside the block; the error points at the block's
  // opening line.
  fail(path.line_number, std::string("the ") + (main_way ? "way" : "contour") + " has no end");
}

} // namespace

Description parse_description(const std::string& text) {
  Description d;
  const std::vector<Statement> all = statements(text);
  bool shift_given = false;
  bool spacing_given = false;
  // at moves one statement forward for shift and spacing, and past a block's end for way and
  // contour, using the index read_block returns.
  for (std::size_t at = 0; at < all.size();) {
    const Statement& s = all[at];
    if (s.keyword == "shift") {
      if (shift_given) fail(s.line, "a second shift");
      const std::vector<double> v = s.numbers(2);
      d.shift_x = v[0];
      d.shift_y = v[1];
      shift_given = true;
      ++at;
    } else if (s.keyword == "spacing") {
      if (spacing_given) fail(s.line, "a second spacing");
      d.spacing = s.numbers(1)[0];
      // Spacing is limited to the range 0.5 to 100 play-field units.
      if (d.spacing < 0.5 || d.spacing > 100) fail(s.line, "the spacing lies between 0.5 and 100");
      spacing_given = true;
      ++at;
    } else if (s.keyword == "way") {
      if (!s.words.empty()) fail(s.line, "way takes nothing after it");
      PathDescription path;
      at = read_block(all, at, true, path, d);
      d.ways.push_back(path);
    } else if (s.keyword == "contour") {
      if (!s.words.empty()) fail(s.line, "contour takes nothing after it");
      if (d.contour) fail(s.line, "a second contour");
      PathDescription path;
      at = read_block(all, at, false, path, d);
      // The rail is written inside the contour block, so it can only be checked after that block
      // ends; a rail at the top level is an unknown statement.
      if (!d.rail) fail(path.line_number, "the contour has no rail");
      d.contour = path;
    } else {
      fail(s.line, "unknown statement \"" + s.keyword + "\"");
    }
  }
  // A description with only ways or only a contour is accepted; only one with neither is refused.
  if (d.ways.empty() && !d.contour)
    throw DescriptionError("the description holds no way and no contour");
  return d;
}

} // namespace waytool
