/*
 * Serial form of a way and the file-level readers built on it. read and write walk the same
 * layout: a version byte, the point records, then three positions. The list and contour formats
 * each add one leading byte. load_file turns stream failure or an Exception into a text reason;
 * load_way_file and load_contour_file then run problem() and hand over the result only when every
 * check passes.
 */
#include "logic/WayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "vorsk/Exception.h"
#include "vorsk/FStream.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {
namespace {

// Index -1 is what WayPosition::is_absent tests, so an unset optional ends up absent.
const WayPosition absent_position{-1, 0, 0};

// Sets failbit with the text attached, so readers stop at their next good() check.
void fail(io::IStream& in, const char* text) {
  TextualErrorInfo info(text);
  in.setstate(io::Stream::failbit, &info);
}

void read_position(io::IStream& in, WayPosition& p) {
  io::read_int32(in, p.index);
  io::read_int32(in, p.x);
  io::read_int32(in, p.y);
}

void write_position(io::OStream& out, const WayPosition& p) {
  out.write_int32(p.index);
  out.write_int32(p.x);
  out.write_int32(p.y);
}

bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

} // namespace

WayFile::WayFile(std::vector<WayPoint> points_, const std::optional<WayPosition>& roll_in,
                 const std::optional<WayPosition>& finish,
                 const std::optional<WayPosition>& complete_effect)
    : points(std::move(points_)),
      roll_in_position(roll_in.value_or(absent_position)),
      finish_position(finish.value_or(absent_position)),
      complete_effect_position(complete_effect.value_or(absent_position)) {}

void WayFile::read(io::IStream& in) {
  // Both this version byte and each point's version byte are read and never looked at; write
  // always puts 0 in them.
  std::uint8_t version = 0;
  io::read_byte(in, version);
  points.clear();
  const std::int64_t count = io::read_length(in, true);
  // Points are appended as they arrive: a damaged count runs into the end of
  // the stream before it can allocate much.
  points.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, 4096)));
  for (std::int64_t i = 0; i < count && in.good(); ++i) {
    WayPoint p;
    std::uint8_t point_version = 0;
    io::read_byte(in, point_version);
    io::read_int32(in, p.x);
    io::read_int32(in, p.y);
    io::read_int32(in, p.layer);
    io::read_byte(in, p.hittable);
    io::read_int32(in, p.portal);
    // A point is appended only when all six of its fields arrived.
    if (!in.good()) break;
    points.push_back(p);
  }
  // The positions follow the points with no count of their own: always three, in this order.
  read_position(in, roll_in_position);
  read_position(in, finish_position);
  read_position(in, complete_effect_position);
}

void WayFile::write(io::OStream& out) const {
  const std::uint8_t version = 0;
  out.write_byte(version);
  out.write_int32(static_cast<std::int32_t>(points.size()));
  for (const WayPoint& p : points) {
    out.write_byte(version);
    out.write_int32(p.x);
    out.write_int32(p.y);
    out.write_int32(p.layer);
    const std::uint8_t hittable = p.hittable ? 1 : 0;
    out.write_byte(hittable);
    out.write_int32(p.portal);
  }
  write_position(out, roll_in_position);
  write_position(out, finish_position);
  write_position(out, complete_effect_position);
}

void WayFile::scale(float sx, float sy) {
  for (WayPoint& p : points) {
    p.x *= sx;
    p.y *= sy;
  }
  for (WayPosition* p : {&roll_in_position, &finish_position, &complete_effect_position}) {
    p->x *= sx;
    p->y *= sy;
  }
}

void WayFile::translate(float dx, float dy) {
  for (WayPoint& p : points) {
    p.x += dx;
    p.y += dy;
  }
  for (WayPosition* p : {&roll_in_position, &finish_position, &complete_effect_position}) {
    p->x += dx;
    p->y += dy;
  }
}

std::string WayFile::problem() const {
  const std::size_t n = points.size();
  // Checks run in order and the first failure is returned. Size comes first. Then, per point, a
  // non-finite coordinate is checked before equality with the previous point. Then come the three
  // positions.
  if (n < 2) return "fewer than two points";
  for (std::size_t i = 0; i < n; ++i) {
    if (!finite(points[i].x, points[i].y))
      return "point " + std::to_string(i) + " is not a finite number";
    // Only neighbours are compared, and exactly. Equal coordinates further apart pass, such as a
    // last point repeating point 0.
    if (i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
      return "points " + std::to_string(i - 1) + " and " + std::to_string(i) + " are equal";
  }
  // Member pointers let one loop check all three positions and name the one that fails.
  static const struct {
    const char* name;
    WayPosition WayFile::*position;
  } marks[] = {
      {"roll-in", &WayFile::roll_in_position},
      {"finish", &WayFile::finish_position},
      {"complete-effect", &WayFile::complete_effect_position},
  };
  for (const auto& mark : marks) {
    const WayPosition& p = this->*mark.position;
    // Accepts -1 through n-1: with 5 points, indices -1 to 4 pass, while -2 and 5 fail.
    if (p.index < -1 || p.index >= static_cast<std::int64_t>(n))
      return std::string(mark.name) + " position lies on no segment";
    if (!finite(p.x, p.y)) return std::string(mark.name) + " position is not a finite number";
  }
  return std::string();
}

std::vector<WayFile> read_way_list(io::IStream& in) {
  std::uint8_t unused = 0;
  io::read_byte(in, unused);
  std::int32_t count = 0;
  io::read_int32(in, count);
  std::vector<WayFile> ways;
  // A negative count fails the stream at once; a large one reads until the stream fails.
  if (count < 0) {
    fail(in, "Negative way count.");
    return ways;
  }
  for (std::int32_t i = 0; i < count && in.good(); ++i) {
    WayFile way;
    way.read(in);
    // A way cut off part-way is dropped; the earlier ways are returned with the stream left
    // failed.
    if (!in.good()) break;
    ways.push_back(std::move(way));
  }
  return ways;
}

void write_way_list(io::OStream& out, const std::vector<WayFile>& ways) {
  const std::uint8_t unused = 0;
  out.write_byte(unused);
  out.write_int32(static_cast<std::int32_t>(ways.size()));
  for (const WayFile& way : ways) way.write(out);
}

WayFile read_contour(io::IStream& in) {
  std::uint8_t unused = 0;
  io::read_byte(in, unused);
  WayFile way;
  way.read(in);
  return way;
}

void write_contour(io::OStream& out, const WayFile& contour) {
  const std::uint8_t unused = 0;
  out.write_byte(unused);
  contour.write(out);
}

void to_play_field(WayFile& way, float shift_x, float shift_y) {
  // Scaling comes first, so the shift is in play-field units: file x 1024 becomes 800, then
  // shift_x is added.
  way.scale(way_file_scale, way_file_scale);
  way.translate(shift_x, shift_y);
}

namespace {

// Opens the file as an object stream and hands it to read; false with the
// reason when it does not open or reading fails.
template <class Read>
bool load_file(const std::string& path, std::string* error, Read read) {
  // error may be null; the reason is then dropped, but false is still returned.
  const auto failed = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  try {
    // Opening reads the header; a missing file is told apart from a damaged one.
    io::IFStream in(path, std::ios::in, io::Stream::badbit);
    if (!in.is_open()) return failed("cannot open " + path);
    in.exceptions(io::Stream::default_exceptions);
    read(in);
    // A reader that only set failbit, as fail() does, is reported here rather than in the catch.
    if (!in.good()) return failed(path + ": damaged");
  } catch (const Exception& e) {
    return failed(path + ": " + e.what());
  }
  return true;
}

} // namespace

bool load_way_file(const std::string& path, std::vector<WayFile>& ways, std::string* error) {
  std::vector<WayFile> read;
  // Reads into a local, so ways is left untouched unless the whole file reads and checks.
  if (!load_file(path, error, [&](io::IStream& in) { read = read_way_list(in); })) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const std::string problem = read[i].problem();
    if (!problem.empty()) {
      // The first way with a problem fails the whole file and is named by its place in the list.
      if (error) *error = path + ": way " + std::to_string(i) + ": " + problem;
      return false;
    }
  }
  ways = std::move(read);
  return true;
}

bool load_contour_file(const std::string& path, WayFile& contour, std::string* error) {
  WayFile read;
  // As with way files, contour is assigned only after both the read and the check pass.
  if (!load_file(path, error, [&](io::IStream& in) { read = read_contour(in); })) return false;
  const std::string problem = read.problem();
  if (!problem.empty()) {
    if (error) *error = path + ": " + problem;
    return false;
  }
  contour = std::move(read);
  return true;
}

} // namespace vorsk::zv::logic
