#include "gui/MedalRow.h"

#include <cstdint>

#include "gui/GameDesktop.h"
#include "gui/MedalRenderer.h"
#include "vorsk/Stream.h"

namespace vorsk::zv::gui {

void MedalRow::reset() {
  places_used_ = 0;
  for (auto& medal : cells_)
    for (Cell& c : medal) c = Cell();
}

void MedalRow::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int32(static_cast<std::int32_t>(places_used_));
  for (const auto& medal : cells_)
    for (const Cell& c : medal) {
      out.write_int32(static_cast<std::int32_t>(c.count));
      out.write_int32(static_cast<std::int32_t>(c.x));
      out.write_int32(static_cast<std::int32_t>(c.y));
    }
}

void MedalRow::load(io::IStream& in) {
  std::uint8_t version = 0;
  io::read_byte(in, version);
  std::int32_t places = 0;
  io::read_int32(in, places);
  // Read the whole block first: a short stream leaves the row as it was
  // (and the stream failed for the caller to see).
  std::int32_t values[logic::medal_kind_count][grade_count][3];
  for (auto& medal : values)
    for (auto& c : medal)
      for (std::int32_t& v : c) io::read_int32(in, v);
  if (!in.good()) return;
  reset();
  // A damaged count must not run the next place off the int range.
  const std::int32_t most = logic::medal_kind_count * grade_count;
  places_used_ = places < 0 ? 0 : places > most ? most : places;
  for (int m = 0; m < logic::medal_kind_count; ++m)
    for (int g = 0; g < grade_count; ++g) {
      Cell& c = cells_[m][g];
      c.count = values[m][g][0];
      c.x = values[m][g][1];
      c.y = values[m][g][2];
      if (c.count == 0) continue;
      c.renderer.reset(new MedalStaticRenderer(desktop_, m, g, math::Point2<int>(c.x, c.y)));
      c.renderer->set_count(c.count);
      desktop_->add_renderer(c.renderer);
    }
}

} // namespace vorsk::zv::gui
