#pragma once
// What a way file holds for one way: its points and three fixed positions.
// Also the readers of whole way files (every play way of a sub-level) and
// contour files (one way).
#include <optional>
#include <string>
#include <vector>

#include "logic/WayPoint.h"
#include "logic/WayPosition.h"

namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::logic {

class WayFile {
public:
  std::vector<WayPoint> points;
  WayPosition roll_in_position;
  WayPosition finish_position;
  WayPosition complete_effect_position;

  WayFile() = default;
  // An absent position becomes {-1, 0, 0}.
  WayFile(std::vector<WayPoint> points_, const std::optional<WayPosition>& roll_in,
          const std::optional<WayPosition>& finish,
          const std::optional<WayPosition>& complete_effect);

  // One way body; a count read as -2 is followed by the real count.
  void read(io::IStream& in);
  void write(io::OStream& out) const;

  // Absent positions move along with the rest; their index stays -1.
  void scale(float sx, float sy);
  void translate(float dx, float dy);

  // Why the way queries could not work on this way (fewer than two points, a
  // coordinate that is not a finite number, two equal neighbouring points, a
  // fixed position off the way's segments); empty when they can.
  std::string problem() const;
};

// The play ways of a way file read from behind the stream header: one ignored
// byte, the way count, the bodies. A damaged file fails the stream.
std::vector<WayFile> read_way_list(io::IStream& in);
void write_way_list(io::OStream& out, const std::vector<WayFile>& ways);

// The one way of a contour file read from behind the stream header.
WayFile read_contour(io::IStream& in);
void write_contour(io::OStream& out, const WayFile& contour);

// What the play screen does to file coordinates: scale by 800/1024, then move
// by the background shift.
constexpr float way_file_scale = 0.78125f;
void to_play_field(WayFile& way, float shift_x, float shift_y);

// Open, read and check whole files. False, with the reason in `error`, when
// the file does not open, is damaged, or holds a way the queries cannot use.
bool load_way_file(const std::string& path, std::vector<WayFile>& ways,
                   std::string* error = nullptr);
bool load_contour_file(const std::string& path, WayFile& contour, std::string* error = nullptr);

} // namespace vorsk::zv::logic
