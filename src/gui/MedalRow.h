#pragma once
// The medals earned in the running game: one cell per medal and grade, each
// with its count, its place in the row and the medal resting there.
#include <boost/shared_ptr.hpp>

#include "logic/Medals.h"

namespace vorsk::io {
class IStream;
class OStream;
} // namespace vorsk::io

namespace vorsk::zv::gui {

class GameDesktop;
class MedalStaticRenderer;

class MedalRow {
public:
  static constexpr int grade_count = 3;

  struct Cell {
    int count = 0;
    int x = 0;
    int y = 0;
    boost::shared_ptr<MedalStaticRenderer> renderer;
  };

  explicit MedalRow(GameDesktop* desktop) : desktop_(desktop) {}

  // Places used 0; every cell zeroed and its resting medal released.
  void reset();
  // Version byte 0, places used, then count, x, y of every cell, medal by
  // medal and grade by grade.
  void save(io::OStream& out) const;
  // Reads the same and lays a resting medal, with its count, in every cell
  // that has one; the desktop's renderers get them. A stream that ends
  // early raises its error and changes nothing.
  void load(io::IStream& in);

  Cell& cell(int medal, int grade) { return cells_[medal][grade]; }
  const Cell& cell(int medal, int grade) const { return cells_[medal][grade]; }
  int places_used() const { return places_used_; }
  void set_places_used(int n) { places_used_ = n; }

private:
  GameDesktop* desktop_;
  int places_used_ = 0;
  Cell cells_[logic::medal_kind_count][grade_count];
};

} // namespace vorsk::zv::gui
