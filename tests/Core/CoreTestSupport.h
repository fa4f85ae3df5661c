#pragma once
// A working folder per test with the configuration at its defaults, so the
// game data's relative paths ("data/levels-xml", "saves/...") land inside it,
// plus writers for small level trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vorsk/app/ConfigStore.h"

namespace coretest {

class CoreTest : public ::testing::Test {
protected:
  CoreTest() : cwd_(dir_.path()) {
    // No file: every key back to its default.
    vorsk::app::ConfigStore::instance().load_file(dir_.file("no-such-config.xml"));
    vorsk::app::ConfigStore::instance().refresh_values();
  }

  const testsupport::TempDir& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const { dir_.write(name, text); }

  // data/levels-xml/<directory>/level_description.xml naming the files.
  void write_level(const std::string& directory, const std::string& id,
                   const std::vector<std::string>& sub_level_files) const {
    std::string attributes;
    for (std::size_t i = 0; i < sub_level_files.size(); ++i)
      attributes += " sub-level" + std::to_string(i) + "-file=\"" + sub_level_files[i] + "\"";
    write("data/levels-xml/" + directory + "/level_description.xml",
          "<zv><level id=\"" + id + "\"><sub-levels" + attributes + "/></level></zv>\n");
  }

  // A sub-level file with the given settings elements, naming graphics file g.xml.
  void write_sub_level(const std::string& directory, const std::string& file, const std::string& id,
                       const std::string& settings = "",
                       const std::string& graphics = "g.xml") const {
    write("data/levels-xml/" + directory + "/" + file,
          "<zv><sub-level id=\"" + id + "\" graphics_settings=\"" + graphics + "\">" + settings +
              "</sub-level></zv>\n");
  }

  // The shared graphics file g.xml with its frame file, unless told otherwise.
  void write_graphics(const std::string& body = "", const std::string& name = "g.xml",
                      const std::string& frame = "frame.xml",
                      const std::string& frame_body = "") const {
    write("data/levels-xml/GraphicsSettings/" + name, "<zv><sub-level><settings><frame file=\"" +
                                                          frame + "\"/></settings>" + body +
                                                          "</sub-level></zv>\n");
    write("data/levels-xml/GraphicsSettings/" + frame, "<zv>" + frame_body + "</zv>\n");
  }

private:
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
};

// A 64-bit digest of a file's bytes, to hold files to bytes recorded earlier.
inline std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The text of what `f` throws; empty when it does not throw.
template <class F>
std::string thrown_text(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

} // namespace coretest
