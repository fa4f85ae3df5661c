/*
 * Checks the binary way formats against a fixed reference file and hand-made byte strings. It
 * covers reading and writing way lists and single contours, and scaling and shifting into
 * play-field units. It also covers the checks that name unusable ways, the file loaders' error
 * text, and the save and load of Way bodies, including older bodies that lack later fields. The
 * helpers build bytes with io::OStream or by concatenating raw pieces, then feed them back through
 * io::IStream, so every test exercises both directions of the stream format.
 */
#include "logic/WayFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "logic/SpeedRecord.h"
#include "logic/Way.h"
#include "support/TempDir.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::logic {
namespace {

// A way file of one way: (0,0), (128,0), (128,128), layer -1, hittable,
// roll-in {0, 12.8, 0}, finish and complete effect {1, 128, 64}.
const unsigned char reference_file[] = {
    0x76, 0x6f, 0x72, 0x73, 0x6b, 0x3a, 0x3a, 0x69, 0x6f, 0x3a, 0x3a, 0x53, 0x74, 0x72, 0x65, 0x61,
    0x6d, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01, 0xff, 0xff, 0xff,
    0xff, 0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01, 0xff,
    0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00, 0x43, 0xff, 0xff, 0xff, 0xff,
    0x01, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xcd, 0xcc, 0x4c, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x80, 0x42, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x80, 0x42,
};
// Built from pointer and length so the zero bytes inside the table are kept; the tests splice and
// compare substrings of this string.
const std::string reference(reinterpret_cast<const char*>(reference_file), sizeof reference_file);
// Length of the prefix the tests treat as the stream header; hand-made files put their own body
// after reference.substr(0, header_size).
constexpr std::size_t header_size = 21;

// Little-endian pieces for hand-made files.
std::string i32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// The value's in-memory bytes, as i32 above.
std::string f32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string byte(unsigned char v) { return std::string(1, static_cast<char>(v)); }
// One hand-made point record in the same field order as the reference points, with only the
// coordinates and the portal chosen by the caller.
std::string point(float x, float y, std::int32_t portal = -1) {
  return byte(0) + f32(x) + f32(y) + i32(-1) + byte(1) + i32(portal);
}
// Three position records with index -1 and zero coordinates; the long-count test shows they read
// back as an absent roll-in.
std::string no_marks() {
  return (i32(-1) + f32(0) + f32(0)) + (i32(-1) + f32(0) + f32(0)) + (i32(-1) + f32(0) + f32(0));
}

// Wraps the bytes in a read-only binary buffer and consumes a stream header before calling the
// reader, so the bytes must begin with a header.
template <class Read>
auto read_bytes(const std::string& bytes, Read read) {
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  io::IStream in(&buffer);
  in.read_header();
  return read(in);
}

// The header is optional because Way::save and SpeedRecord::write bodies are compared and reloaded
// without one.
template <class Write>
std::string write_bytes(Write write, bool header = true) {
  std::stringbuf buffer(std::ios::out | std::ios::binary);
  io::OStream out(&buffer);
  if (header) out.write_header();
  write(out);
  return buffer.str();
}

// The defaults give a hittable point on layer -1 with no portal (-1), as the reference way uses.
WayPoint pt(float x, float y, std::int32_t portal = -1, bool hittable = true,
            std::int32_t layer = -1) {
  WayPoint p;
  p.x = x;
  p.y = y;
  p.layer = layer;
  p.hittable = hittable;
  p.portal = portal;
  return p;
}

TEST(WayFileTest, ReferenceFileReadsAndConvertsToThePlayField) {
  std::vector<WayFile> ways = read_bytes(reference, read_way_list);
  ASSERT_EQ(ways.size(), 1u);
  EXPECT_EQ(ways[0].problem(), "");
  // Still in file units: two segments of 128 give lengths {0, 128, 256}, and the finish {1, 128,
  // 64} lies 64 along the second segment, so 128 + 64 = 192.
  const Way file_units(ways[0]);
  EXPECT_EQ(file_units.lengths(), (std::vector<float>{0, 128, 256}));
  EXPECT_FLOAT_EQ(file_units.roll_in_distance(), 12.8f);
  EXPECT_FLOAT_EQ(file_units.finish_distance(), 192);
  EXPECT_EQ(file_units.entry(), (WayPosition{0, 0, 0}));

  // With no shift only the scale applies: 128 becomes 100, so 12.8 becomes 10 and 192 becomes 150.
  to_play_field(ways[0], 0, 0);
  const Way play(ways[0]);
  EXPECT_EQ(play.points()[1].point(), (math::Point2<float>{100, 0}));
  EXPECT_EQ(play.points()[2].point(), (math::Point2<float>{100, 100}));
  EXPECT_FLOAT_EQ(play.roll_in_distance(), 10);
  EXPECT_FLOAT_EQ(play.finish_distance(), 150);

  // The background shift moves everything after the scaling, absent
  // positions included.
  WayFile shifted = read_bytes(reference, read_way_list)[0];
  shifted.complete_effect_position = WayPosition();
  to_play_field(shifted, 14, 10);
  EXPECT_EQ(shifted.points[2].point(), (math::Point2<float>{114, 110}));
  // The scaled (100, 100) plus the shift (14, 10); the absent position keeps index -1 but moves
  // from (0, 0) to (14, 10).
  EXPECT_EQ(shifted.complete_effect_position, (WayPosition{-1, 14, 10}));
}

TEST(WayFileTest, WritingGivesTheReferenceBytes) {
  const WayFile way({pt(0, 0), pt(128, 0), pt(128, 128)}, WayPosition{0, 12.8f, 0},
                    WayPosition{1, 128, 64}, WayPosition{1, 128, 64});
  // The writer must reproduce the reference byte for byte, so any change to field order or width
  // breaks this.
  EXPECT_EQ(write_bytes([&](io::OStream& out) { write_way_list(out, {way}); }), reference);

  // A contour file is the same header, a byte and one body.
  const std::string contour = write_bytes([&](io::OStream& out) { write_contour(out, way); });
  // The way list carries four bytes more than the contour, the way count after the header and one
  // byte; cutting bytes header_size + 1 to header_size + 4 out of the reference must give the
  // contour.
  EXPECT_EQ(contour, reference.substr(0, header_size + 1) + reference.substr(header_size + 5));
  const WayFile back = read_bytes(contour, read_contour);
  EXPECT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.finish_position, way.finish_position);
}

TEST(WayFileTest, LongCountFormReadsThePointsThatFollow) {
  // A count of -2 selects the long form, where the real point count (3 here) follows as a second
  // int.
  const std::string body =
      byte(0) + i32(-2) + i32(3) + point(0, 0) + point(10, 0, 5) + point(10, 10) + no_marks();
  // The empty writer leaves only a header, and the contour's leading byte is added by hand.
  const WayFile way = read_bytes(write_bytes([](io::OStream&) {}) + byte(0) + body, read_contour);
  ASSERT_EQ(way.points.size(), 3u);
  EXPECT_EQ(way.points[1].portal, 5);
  EXPECT_TRUE(way.roll_in_position.is_absent());
}

TEST(WayFileTest, DamagedFilesFailTheStream) {
  const std::string header = reference.substr(0, header_size);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"absurd way count", header + byte(0) + i32(0x7fffffff) + reference.substr(header_size + 5)},
      {"negative way count", header + byte(0) + i32(-3)},
      {"absurd point count", header + byte(0) + i32(1) + byte(0) + i32(0x7ffffff0) + point(0, 0)},
      {"absurd long point count", header + byte(0) + i32(1) + byte(0) + i32(-2) + i32(0x7fffffff)},
      {"negative point count", header + byte(0) + i32(1) + byte(0) + i32(-7) + no_marks()},
      {"long form with a negative count", header + byte(0) + i32(1) + byte(0) + i32(-2) + i32(-2)},
  };
  // Each case must make the reader throw io::Failure, whether the count is huge, negative, or a
  // long form holding a bad count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // read_bytes returns the reader's result, so the throw comes from read_way_list itself.
    EXPECT_THROW(read_bytes(c.bytes, read_way_list), io::Failure);
  }
  // Every cut of a good file.
  for (std::size_t size = header_size; size < reference.size(); ++size)
    EXPECT_THROW(read_bytes(reference.substr(0, size), read_way_list), io::Failure) << size;
}

TEST(WayFileTest, LoadersRefuseFilesTheGameCannotUse) {
  testsupport::TempDir dir;
  const std::string header = reference.substr(0, header_size);
  const std::string nan_point = point(std::numeric_limits<float>::quiet_NaN(), 0);
  // The first way is the reference body and the second has a NaN in point 1, so the loader must
  // name way 1 even though way 0 reads cleanly.
  const std::string two_ways = header + byte(0) + i32(2) + reference.substr(header_size + 5) +
                               byte(0) + i32(2) + point(0, 0) + nan_point + no_marks();
  dir.write("good.way", reference);
  // Cut mid-body, so the loader's message must start with the file name.
  dir.write("cut.way", reference.substr(0, 60));
  dir.write("nan.way", two_ways);
  // A contour whose first two points coincide, which problem() rejects.
  dir.write("contour.way",
            header + byte(0) + byte(0) + i32(2) + point(1, 1) + point(1, 1) + no_marks());

  std::vector<WayFile> ways;
  std::string error;
  EXPECT_TRUE(load_way_file(dir.file("good.way"), ways, &error)) << error;
  EXPECT_EQ(ways.size(), 1u);

  const struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"missing.way", "cannot open"},
      {"cut.way", "cut.way: "},
      {"nan.way", "way 1: point 1 is not a finite number"},
  };
  for (const auto& r : refused) {
    // Pre-filled with three entries so that a failed load is seen to leave the output vector as it
    // was.
    ways.assign(3, WayFile());
    EXPECT_FALSE(load_way_file(dir.file(r.name), ways, &error)) << r.name;
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    EXPECT_EQ(ways.size(), 3u) << "left as it was";
  }

  WayFile contour;
  // The contour loader applies the same problem() checks as the way loader.
  EXPECT_FALSE(load_contour_file(dir.file("contour.way"), contour, &error));
  EXPECT_NE(error.find("points 0 and 1 are equal"), std::string::npos) << error;
}

TEST(WayFileTest, WaysTheQueriesCannotUseAreNamed) {
  // An L of three points with all marks absent; problem() gives "" for it, and each case damages a
  // fresh copy.
  const auto good = [&] { return WayFile({pt(0, 0), pt(10, 0), pt(10, 10)}, {}, {}, {}); };
  const struct {
    const char* what;
    void (*damage)(WayFile&);
    const char* problem;
  } cases[] = {
      {"no points", [](WayFile& w) { w.points.clear(); }, "fewer than two points"},
      {"one point", [](WayFile& w) { w.points.resize(1); }, "fewer than two points"},
      {"equal neighbours", [](WayFile& w) { w.points[2] = w.points[1]; },
       "points 1 and 2 are equal"},
      {"not a number", [](WayFile& w) { w.points[1].y = std::numeric_limits<float>::quiet_NaN(); },
       "point 1 is not a finite number"},
      {"infinite", [](WayFile& w) { w.points[0].x = std::numeric_limits<float>::infinity(); },
       "point 0 is not a finite number"},
      {"roll-in past the last point",
       [](WayFile& w) {
         // Index 3 is beyond the last point of a three-point way.
         w.roll_in_position = WayPosition{3, 0, 0};
       },
       "roll-in position lies on no segment"},
      {"finish below -1",
       [](WayFile& w) {
         // -1 marks an absent position, so only indexes below it count as lying on no segment.
         w.finish_position = WayPosition{-2, 0, 0};
       },
       "finish position lies on no segment"},
      {"complete effect not a number",
       [](WayFile& w) {
         w.complete_effect_position = WayPosition{1, 10, std::numeric_limits<float>::quiet_NaN()};
       },
       "complete-effect position is not a finite number"},
  };
  // Absent marks are accepted; only present ones are checked.
  EXPECT_EQ(good().problem(), "");
  for (const auto& c : cases) {
    WayFile way = good();
    c.damage(way);
    EXPECT_EQ(way.problem(), c.problem) << c.what;
  }
}

// Covers every saved field: a hidden point on layer 2, a portal on point 1 (sections {0, 1, 1,
// 1}), a layered hittable end point, all three marks, and the open flag.
Way saved_way() {
  Way way(WayFile({pt(0, 0, -1, false, 2), pt(10, 0, 4), pt(10, 10), pt(20, 10, -1, true, 3)},
                  WayPosition{0, 5, 0}, WayPosition{2, 15, 10}, WayPosition{2, 14, 10}));
  way.set_open();
  return way;
}

// Compares the stored fields and the derived lengths, sections, distances and entry, so a load
// that restores the points but rebuilds other fields differently fails here.
void expect_same_way(const Way& a, const Way& b) {
  EXPECT_EQ(a.is_open(), b.is_open());
  ASSERT_EQ(a.point_count(), b.point_count());
  for (std::int32_t i = 0; i < a.point_count(); ++i) {
    EXPECT_EQ(a.points()[i].point(), b.points()[i].point());
    EXPECT_EQ(a.points()[i].layer, b.points()[i].layer);
    EXPECT_EQ(a.points()[i].hittable, b.points()[i].hittable);
    EXPECT_EQ(a.points()[i].portal, b.points()[i].portal);
  }
  EXPECT_EQ(a.roll_in_position(), b.roll_in_position());
  EXPECT_EQ(a.finish_position(), b.finish_position());
  EXPECT_EQ(a.complete_effect_position(), b.complete_effect_position());
  EXPECT_EQ(a.lengths(), b.lengths());
  EXPECT_EQ(a.sections(), b.sections());
  EXPECT_EQ(a.roll_in_distance(), b.roll_in_distance());
  EXPECT_EQ(a.finish_distance(), b.finish_distance());
  EXPECT_EQ(a.entry(), b.entry());
}

TEST(WayFileTest, SavedWayRoundTrips) {
  const Way original = saved_way();
  const std::string bytes = write_bytes([&](io::OStream& out) { original.save(out); }, false);
  Way loaded;
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  io::IStream in(&buffer);
  loaded.load(in);
  expect_same_way(original, loaded);
  // The load must consume exactly the bytes the save wrote, no fewer and no more.
  EXPECT_EQ(in.tell(), static_cast<std::int64_t>(bytes.size()));

  // An empty way (absent distances) round-trips too.
  const Way empty;
  Way empty_back;
  const std::string empty_bytes = write_bytes([&](io::OStream& out) { empty.save(out); }, false);
  std::stringbuf empty_buffer(empty_bytes, std::ios::in | std::ios::binary);
  io::IStream empty_in(&empty_buffer);
  empty_back.load(empty_in);
  expect_same_way(empty, empty_back);
}

// The saved way body of an older version: the same fields without the open
// flag (version 0) or the sections (versions 0 and 1).
std::string old_body(const Way& way, unsigned char version) {
  // Saves without a header, so the body's first byte is the version byte overwritten below.
  std::string bytes = write_bytes([&](io::OStream& out) { way.save(out); }, false);
  // A count plus one int per section; four points give 4 + 16 = 20 bytes cut from the end.
  const std::size_t sections_size = 4 + 4 * way.sections().size();
  bytes.resize(bytes.size() - sections_size);
  // For version 0 one more byte is dropped, the one before the sections.
  if (version == 0) bytes.pop_back();
  bytes[0] = static_cast<char>(version);
  return bytes;
}

TEST(WayFileTest, OldSavedWaysReadWithoutTheLaterFields) {
  const Way way = saved_way();
  ASSERT_EQ(way.sections(), (std::vector<std::int32_t>{0, 1, 1, 1}));
  for (unsigned char version : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(version));
    const std::string bytes = old_body(way, version);
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    io::IStream in(&buffer);
    Way loaded;
    loaded.load(in);
    // saved_way() is open, so only version 1, which still has the flag, loads as open.
    EXPECT_EQ(loaded.is_open(), version == 1);
    // Without stored sections every point gets section 0, although the portal on point 1 would
    // give {0, 1, 1, 1}.
    EXPECT_EQ(loaded.sections(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(loaded.lengths(), way.lengths());
    EXPECT_EQ(in.tell(), static_cast<std::int64_t>(bytes.size()));
  }
}

TEST(WayFileTest, DamagedSavedWayFailsTheStream) {
  const Way way = saved_way();
  const std::string good = write_bytes([&](io::OStream& out) { way.save(out); }, false);
  // Offset of the lengths count; the first case replaces 20 bytes there, a count plus one float
  // per point for four points.
  const std::size_t lengths_at = 1 + 41 + 18 * 4;
  // Offset of the entry index that the second case overwrites with 9, beyond the four points.
  const std::size_t entry_at = lengths_at + 4 + 16 + 8;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"fewer lengths than points",
       good.substr(0, lengths_at) + i32(2) + f32(0) + f32(10) + good.substr(lengths_at + 20)},
      {"entry past the last point", good.substr(0, entry_at) + i32(9) + good.substr(entry_at + 4)},
      {"fewer sections than points",
       good.substr(0, good.size() - 20) + i32(3) + i32(0) + i32(1) + i32(1)},
      {"cut short", good.substr(0, good.size() - 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::stringbuf buffer(c.bytes, std::ios::in | std::ios::binary);
    io::IStream in(&buffer);
    Way loaded;
    // Every damaged body must throw io::Failure from Way::load.
    EXPECT_THROW(loaded.load(in), io::Failure);
  }
}

TEST(WayFileTest, SpeedRecordRoundTrips) {
  const SpeedRecord record{-12.5f, 300, 40};
  const std::string bytes = write_bytes([&](io::OStream& out) { record.write(out); }, false);
  // A zero byte then the three floats in declaration order.
  EXPECT_EQ(bytes, byte(0) + f32(-12.5f) + f32(300) + f32(40));
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  io::IStream in(&buffer);
  SpeedRecord back;
  back.read(in);
  EXPECT_EQ(back, record);
}

} // namespace
} // namespace vorsk::zv::logic
