// waytool: writes the way file and the contour file of a sub-level from a
// small text description, then loads them back through the game's reader and
// checks what the game needs before putting them in place.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "logic/Way.h"
#include "logic/WayFile.h"
#include "platform/files.h"
#include "vorsk/Exception.h"
#include "vorsk/FStream.h"
#include "waytool/WayDescription.h"
#include "waytool/WayGeometry.h"
#include "waytool/WayValidation.h"

namespace {

using namespace vorsk::zv::logic;
using waytool::Description;
using waytool::DescriptionError;

// The tool exits with 0 when written, 1 when refused or when reading or writing fails, and 2 on
// bad arguments; main prints this text to stderr for status 2, and to stdout followed by
// description_help for --help.
const char* const usage = R"(Usage: waytool [--ways WAY_FILE] [--contour CONTOUR_FILE] DESCRIPTION
       waytool --help

Builds the main ways and the contour of a sub-level from DESCRIPTION and
writes them as a way file and a contour file. Both are read back through
the game's own reader and checked (every main way has its roll-in,
complete-effect and finish marks in order, no segment has length 0, every
shot line from the platform's rail meets the contour); a file is only put
in place when everything passes. A summary goes to standard output,
problems to standard error. Exit status: 0 written, 1 refused, 2 usage.

)";

// Mark distances read back may differ from the description by rounding only.
constexpr double mark_tolerance = 0.05;

struct Options {
  std::string description;
  std::string ways;
  std::string contour;
};

// Returns false for an unknown option, a second positional argument, a flag with no value after
// it, or no description. For example, a trailing "--ways" fails i + 1 < argc and falls to the last
// branch. Help returns true at once, before the description is required.
bool parse_arguments(int argc, char** argv, Options& o, bool& help) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      help = true;
      return true;
    }
    // A repeated --ways or --contour keeps only the last value.
    if ((a == "--ways" || a == "--contour") && i + 1 < argc) {
      (a == "--ways" ? o.ways : o.contour) = argv[++i];
    } else if (!a.empty() && a[0] != '-' && o.description.empty()) {
      o.description = a;
    } else {
      return false;
    }
  }
  return !o.description.empty();
}

std::string format(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Written, read back and converted as the play screen does it.
struct Written {
  // Files are first written to staging (target + ".new") and only renamed onto target once every
  // check has passed.
  std::string staging;
  std::string target;
};

template <class Write>
void write_file(const std::string& path, Write write) {
  vorsk::io::OFStream out(path);
  write(out);
  out.close();
}

void summarise_way(std::ostream& out, const std::string& name, const Way& way) {
  // lengths().back() is printed as the way's total length.
  out << name << ": " << way.point_count() << " points, length " << format(way.lengths().back());
  const struct {
    const char* name;
    const WayPosition& p;
  } marks[] = {{"roll-in", way.roll_in_position()},
               {"complete", way.complete_effect_position()},
               {"finish", way.finish_position()}};
  for (const auto& m : marks)
    if (!m.p.is_absent()) out << ", " << m.name << " " << format(way.distance_of(m.p));
  if (!way.entry().is_absent()) out << ", entry point " << way.entry().index;
  for (const WayPoint& p : way.points())
    if (p.is_portal()) out << ", portal " << p.portal;
  out << "\n";
}

int run(const Options& o) {
  std::ifstream file(o.description, std::ios::binary);
  if (!file) {
    std::cerr << "waytool: cannot read " << o.description << "\n";
    return 1;
  }
  std::ostringstream text;
  // The whole description is read into memory before it is parsed.
  text << file.rdbuf();

  Description d;
  std::vector<WayFile> ways;
  WayFile contour;
  try {
    d = waytool::parse_description(text.str());
    // Each file option must be given exactly when the description has the matching part, so a
    // misspelt or missing option is refused before anything is built.
    if (!d.ways.empty() && o.ways.empty())
      throw DescriptionError("the description has ways: name the way file with --ways");
    if (d.ways.empty() && !o.ways.empty())
      throw DescriptionError("--ways given, but the description has no way");
    if (d.contour && o.contour.empty())
      throw DescriptionError("the description has a contour: name the contour file with --contour");
    if (!d.contour && !o.contour.empty())
      throw DescriptionError("--contour given, but the description has no contour");
    for (std::size_t i = 0; i < d.ways.size(); ++i)
      ways.push_back(waytool::build_way(d.ways[i], d.spacing, "way " + std::to_string(i)));
    if (d.contour) contour = waytool::build_way(*d.contour, d.spacing, "contour");
  } catch (const DescriptionError& e) {
    std::cerr << "waytool: " << o.description << ": " << e.what() << "\n";
    return 1;
  }
  // Everything is converted to file units before writing, and play_field converts it back, so the
  // checks see what the game would see.
  for (WayFile& w : ways) waytool::to_file_units(w, d.shift_x, d.shift_y);
  waytool::to_file_units(contour, d.shift_x, d.shift_y);

  std::vector<Written> written;
  std::vector<std::string> problems;
  std::ostringstream summary;
  // Takes the WayFile by value, so the loaded data stays in file units.
  const auto play_field = [&](WayFile w) {
    to_play_field(w, static_cast<float>(d.shift_x), static_cast<float>(d.shift_y));
    return Way(w);
  };
  try {
    if (!ways.empty()) {
      const Written w{o.ways + ".new", o.ways};
      written.push_back(w);
      write_file(w.staging, [&](vorsk::io::OStream& out) { write_way_list(out, ways); });
      std::vector<WayFile> loaded;
      std::string error;
      // A load failure adds its error, but any ways it did load are still checked and summarised.
      if (!load_way_file(w.staging, loaded, &error)) problems.push_back(error);
      for (std::size_t i = 0; i < loaded.size(); ++i) {
        const std::string name = "way " + std::to_string(i);
        const Way way = play_field(loaded[i]);
        for (const std::string& p : waytool::check_main_way(way))
          problems.push_back(name + ": " + p);
        const struct {
          const char* name;
          const std::optional<double>& wanted;
          const WayPosition& got;
        } marks[] = {{"roll-in", d.ways[i].roll_in, way.roll_in_position()},
                     {"complete", d.ways[i].complete_effect, way.complete_effect_position()},
                     {"finish", d.ways[i].finish, way.finish_position()}};
        for (const auto& m : marks) {
          // Marks missing from the description or unreadable on the way are skipped here, because
          // check_main_way has already reported them.
          if (!m.wanted || m.got.is_absent() || m.got.index < 0 || m.got.index >= way.point_count())
            continue;
          const double at = way.distance_of(m.got);
          // A distance that drifts by more than 0.05 from the requested one is reported, because
          // rounding alone should stay within that.
          if (std::fabs(at - *m.wanted) > mark_tolerance)
            problems.push_back(name + ": the " + m.name + " mark reads back at " + format(at) +
                               ", not " + format(*m.wanted));
        }
        summarise_way(summary, name, way);
      }
    }
    if (d.contour) {
      const Written w{o.contour + ".new", o.contour};
      written.push_back(w);
      write_file(w.staging, [&](vorsk::io::OStream& out) { write_contour(out, contour); });
      WayFile loaded;
      std::string error;
      if (!load_contour_file(w.staging, loaded, &error)) {
        problems.push_back(error);
      } else {
        const Way way = play_field(loaded);
        for (const std::string& p : waytool::check_contour(way, *d.rail))
          problems.push_back("contour: " + p);
        summarise_way(summary, "contour", way);
        // A summary is produced only when the contour loaded, so the front and back points come
        // from a usable way.
        summary << "contour: from (" << format(way.points().front().x) << ", "
                << format(way.points().front().y) << ") to (" << format(way.points().back().x)
                << ", " << format(way.points().back().y) << ")\n";
      }
    }
  } catch (const vorsk::Exception& e) {
    problems.push_back(std::string("writing failed: ") + e.what());
  }

  if (!problems.empty()) {
    // Any problem removes every staging file, and no target is touched.
    for (const Written& w : written) platform::files::delete_file(w.staging.c_str());
    for (const std::string& p : problems)
      std::cerr << "waytool: " << o.description << ": " << p << "\n";
    std::cerr << "waytool: nothing written\n";
    return 1;
  }
  for (const Written& w : written) {
    // Targets are replaced in the order they were written, and the tool stops at the first one
    // that cannot be replaced.
    if (!platform::files::replace_file(w.staging.c_str(), w.target.c_str())) {
      std::cerr << "waytool: cannot put " << w.target << " in place\n";
      return 1;
    }
  }
  // The summary is printed only after every file is in place.
  std::cout << summary.str();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  // A parse failure prints usage to stderr with status 2, even when --help was also given.
  if (!parse_arguments(argc, argv, o, help)) {
    std::cerr << usage;
    return 2;
  }
  if (help) {
    std::cout << usage << waytool::description_help;
    return 0;
  }
  return run(o);
}
