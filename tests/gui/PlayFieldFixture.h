#pragma once
// The play screen's test world: an application with a display, its resource
// manager, and a skin built from files written into a temporary folder —
// the "menu/game" sections the renderers read, a manifest of numbered-cel
// strips and solid images, and one image font for every font id. The
// configuration is reset to its defaults and the generator seeded.
//
// Every strip cel is filled with one colour that names it: cel_colour(k).
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/graphics/Color.h"
#include "support/TempDir.h"
#include "vorsk/app/ConfigStore.h"

namespace vorsk::app {
class ResourceManager;
} // namespace vorsk::app

namespace gui_test {

// The colour of cel k of every numbered strip (opaque).
inline std::uint32_t cel_colour(int k) {
  return 0xFF000000u | (std::uint32_t(20 + 10 * k) << 16) | 0x00C800u | 0x64u;
}
// The solid images' colour.
constexpr std::uint32_t solid_colour = 0xFF30A050u;

// The strip shapes of the manifest.
constexpr int ball_cels = 16; // ball and bonus rotation strips, 8 × 8 cels
constexpr int ball_size = 8;
constexpr int door_cels = 8;   // the door, 10 × 10 cels
constexpr int region_cels = 4; // heads, tails and animations, 6 × 6 cels
constexpr int platform_width = 40;
constexpr int platform_height = 20;
constexpr int medal_size = 16;
constexpr int lightning_height = 20; // the lightning effect's one cel, 10 × 20
constexpr const char* bonus_word = "ZELVAR";

// Resets the configuration to its defaults, then sets one value and refreshes.
template <class T>
void set_config(const char* key, const T& value) {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  store.set<T>(key, value);
  store.refresh_values();
}
void reset_config();

class PlayFieldFixture : public ::testing::Test {
protected:
  PlayFieldFixture();
  ~PlayFieldFixture() override;

  // Switches the 3-D drawing path on or off.
  void set_3d(bool on);

  testsupport::TempDir dir;
  Kit::AppBase app;
  std::unique_ptr<vorsk::app::ResourceManager> resources;

private:
  void write_images();
  void write_manifest();
  void write_skin();
  void write_texts();
  void write_font();
};

} // namespace gui_test
