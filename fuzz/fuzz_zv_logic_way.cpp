// Way files, contour files and saved ways from arbitrary bytes: a damaged
// file must fail the stream (or be refused by the checks), never crash, hang
// or allocate without bound; a way that passes the checks must answer every
// query.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "logic/Way.h"
#include "logic/WayFile.h"
#include "vorsk/Exception.h"
#include "vorsk/Log.h"
#include "vorsk/Stream.h"

namespace {

using namespace vorsk::zv::logic;

void exercise(const Way& way) {
  const WayFile& file = way.file();
  for (const WayPosition* mark :
       {&file.roll_in_position, &file.finish_position, &file.complete_effect_position}) {
    if (mark->is_absent()) continue;
    WayPosition p = *mark;
    float d = 37.5f;
    std::int32_t portal = 0;
    way.move_along(p, d, portal);
    d = -1000;
    way.move_along(p, d, portal);
    float length = 0;
    p = *mark;
    way.move_chord(mark->point(), 25, p, length, portal);
    way.move_chord(mark->point(), -25, p, length, portal);
    way.distance_to_finish(p);
    way.is_ahead(p, *mark);
    way.section_of(p.index);
  }
  WayPosition crossing;
  way.first_crossing(file.points[0].point(), {0, -1}, crossing);
}

void exercise(const WayFile& file) {
  if (!file.problem().empty()) return;
  Way way(file);
  exercise(way);
  way.set_open();
  exercise(way);
}

template <class Read>
void read_all(const std::string& bytes, bool header, Read read) {
  std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
  vorsk::io::IStream in(&buffer);
  try {
    if (header) in.read_header();
    read(in);
  } catch (const vorsk::Exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every damaged input is reported on the log before it fails the stream;
  // millions of log lines would only fill the disk and slow the run down.
  vorsk::load_log_settings();
  ++vorsk::log_settings("!").suspend;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  read_all(bytes, true, [](vorsk::io::IStream& in) {
    for (const WayFile& way : read_way_list(in)) exercise(way);
  });
  read_all(bytes, true, [](vorsk::io::IStream& in) { exercise(read_contour(in)); });
  read_all(bytes, false, [](vorsk::io::IStream& in) {
    Way way;
    way.load(in);
    if (way.file().problem().empty()) exercise(way);
  });
  return 0;
}
