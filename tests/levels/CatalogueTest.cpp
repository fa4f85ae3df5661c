// The generated catalogue as the game's readers see it: its shape and ids,
// every file its graphics settings name, the ways on the background, and the
// scenery where the ways need it.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "CampaignFixture.h"
#include "Core/Session_Impl_.h"
#include "logic/Way.h"
#include "logic/WayFile.h"

namespace levelstest {
namespace {

namespace fs = std::filesystem;
namespace logic = vorsk::zv::logic;

// Decoded image: width and height in pixels and four bytes per pixel in rgba, red first. A file
// that fails to read leaves it at zero size with no pixels.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// The data set is written in lower case; the game finds its capitals
// ("data/Gui/Sprites/") case-insensitively.
std::string on_disk(std::string path) {
  // Lower-cases the whole path, folders and extension included, byte by byte; the cast to unsigned
  // char keeps tolower defined for bytes above 127, which are otherwise left as they are.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

// An image named as the game names it: the name as given, or with one of the
// extensions it tries.
std::string image_file(const std::string& name) {
  // Tries the bare name first, then each extension in this order, and returns the first regular
  // file found, in its lower-case form. For example, "data/Gui/Sprites/hole" gives
  // "data/gui/sprites/hole.png" only when neither the bare name nor the .tga or .jpg file exists.
  // An empty string means nothing matched.
  for (const char* ext : {"", ".tga", ".jpg", ".png", ".gif"})
    if (fs::is_regular_file(on_disk(name + ext))) return on_disk(name + ext);
  return std::string();
}

// Uses libpng's simplified API and asks for RGBA, so every image comes back with four bytes per
// pixel whatever format it is stored in.
Picture read_png(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // A failed decode releases the image and returns an empty Picture. Width and height are set only
  // after the pixels decode, so callers can treat width 0 as unreadable.
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return Picture();
  }
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// Counts pixels whose four bytes are all 255. The i + 3 bound stops before a trailing partial
// pixel, and an empty picture counts 0.
int opaque_white_pixels(const Picture& p) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    if (p.rgba[i] == 255 && p.rgba[i + 1] == 255 && p.rgba[i + 2] == 255 && p.rgba[i + 3] == 255)
      ++n;
  return n;
}

// The manifest's images: id -> width of one cel (0 when the file does not read).
std::map<std::string, int> manifest_images() {
  // Reads the manifest as plain text rather than as XML, from its lower-case path on disk; a
  // missing file gives empty text and so an empty map.
  std::ifstream in(on_disk("data/resources.xml"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Finds name="..." preceded by a space, searching from the tag's start. A match past the tag's
  // '>' belongs to a later tag and counts as absent. The value starts after the space, the equals
  // sign and the quote on top of the name, hence + 3, and runs to the next quote: ' cols="4"'
  // gives "4".
  const auto value = [&](std::size_t from, std::size_t end, const std::string& name) {
    const std::size_t at = text.find(" " + name + "=\"", from);
    if (at == std::string::npos || at > end) return std::string();
    const std::size_t start = at + name.size() + 3;
    return text.substr(start, text.find('"', start) - start);
  };
  std::map<std::string, int> images;
  // Visits every <Image tag in turn. end is the tag's closing '>', which confines each attribute
  // lookup to that tag.
  for (std::size_t at = text.find("<Image "); at != std::string::npos;
       at = text.find("<Image ", at + 1)) {
    const std::size_t end = text.find('>', at);
    const std::string cols = value(at, end, "cols");
    const Picture p = read_png("data/gui/" + value(at, end, "path"));
    // The cel width is the image width divided by cols, or the whole width when there is no cols:
    // a 256-pixel strip with cols="4" gives 64. An unreadable file gives 0, and a repeated id
    // keeps the last tag's value.
    images[value(at, end, "id")] = p.width / (cols.empty() ? 1 : std::stoi(cols));
  }
  return images;
}

// Screen rectangle whose edges are all inclusive, so a point lying exactly on the right or bottom
// edge counts as inside.
struct Rect {
  float left, top, right, bottom;
  bool contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class CatalogueTest : public CampaignTest {
protected:
  // The ways and contour of a sub-level as the play screen places them.
  std::vector<logic::WayFile> ways(const core::SubLevelDescriptor& d) {
    std::vector<logic::WayFile> loaded;
    std::string error;
    // A failed load is reported as a test failure, but whatever was loaded is still shifted and
    // returned, so the callers carry on.
    EXPECT_TRUE(logic::load_way_file("data/" + d.graphics().way_file(), loaded, &error))
        << d.id() << ": " << error;
    const Point shift = background_shift();
    // The background shift moves way coordinates into screen space, where sprites, frame and
    // background are compared with them.
    for (logic::WayFile& w : loaded) logic::to_play_field(w, shift.x, shift.y);
    return loaded;
  }
  logic::WayFile contour(const core::SubLevelDescriptor& d) {
    logic::WayFile c;
    std::string error;
    EXPECT_TRUE(logic::load_contour_file("data/" + d.graphics().contour_file(), c, &error))
        << d.id() << ": " << error;
    const Point shift = background_shift();
    logic::to_play_field(c, shift.x, shift.y);
    return c;
  }

  // A sprite's rectangle on the screen; frame sprites are not shifted.
  Rect sprite_rect(const core::SpriteDescriptor& s, bool frame) {
    // The size comes from the sprite's own file. A missing or unreadable file gives a zero-size
    // rectangle at the sprite's position.
    const Picture p = read_png(image_file("data/Gui/Sprites/" + s.id()));
    // Frame sprites are placed in screen coordinates; other sprites are placed relative to the
    // background and so take its shift.
    const Point shift = frame ? Point(0, 0) : background_shift();
    const float x = static_cast<float>(s.x()) + shift.x, y = static_cast<float>(s.y()) + shift.y;
    return {x, y, x + static_cast<float>(p.width), y + static_cast<float>(p.height)};
  }
};

TEST_F(CatalogueTest, ThreeLevelsOfThreeSubLevelsInTheOrderOfTheirFolders) {
  ASSERT_EQ(levels().size(), 3u);
  for (unsigned l = 0; l < levels().size(); ++l)
    EXPECT_EQ(levels().get(l).sub_level_count(), 3u) << levels().get(l).id();
  // The campaign's structure must also pass the session's own invariant check without throwing.
  EXPECT_NO_THROW(core::Session_Impl_::check_levels_invariant(levels()));

  // Level folders sorted by name give the play order; the graphics folder
  // holds no level description, so it is no level.
  std::vector<std::string> folders;
  for (const fs::directory_entry& e : fs::directory_iterator("data/levels-xml"))
    if (e.is_directory()) folders.push_back(e.path().filename().string());
  std::sort(folders.begin(), folders.end());
  std::vector<std::string> ids;
  for (const std::string& f : folders) {
    const std::string description = "data/levels-xml/" + f + "/level_description.xml";
    // The graphics folder is recognised in any letter case and must carry no description. Every
    // other folder must load one, and it adds its level id in the sorted order.
    if (on_disk(f) == "graphicssettings") {
      EXPECT_FALSE(fs::exists(description));
      continue;
    }
    vorsk::XmlAttributeDocument doc;
    ASSERT_TRUE(doc.load(description)) << description;
    ids.push_back(doc.get_string("level/@id"));
  }
  // The ids read from the sorted folders must match the catalogue's levels one by one, in the same
  // order.
  ASSERT_EQ(ids.size(), levels().size());
  for (unsigned l = 0; l < levels().size(); ++l) EXPECT_EQ(ids[l], levels().get(l).id());

  for (const Entry& e : sub_levels()) {
    const std::vector<std::string> problems = e.descriptor->settings().problems();
    // gtest streams the message only when the check fails, so front() is read only when there is
    // at least one problem.
    EXPECT_TRUE(problems.empty()) << e.name() << ": " << problems.front();
  }
}

TEST_F(CatalogueTest, EveryGraphicsFileNamesWhatExists) {
  const std::map<std::string, int> manifest = manifest_images();
  for (const Entry& e : sub_levels()) {
    const core::SubLevelGraphics& g = e.descriptor->graphics();
    SCOPED_TRACE(e.name());
    EXPECT_FALSE(image_file("data/Gui/Backgrounds/" + g.background_image()).empty())
        << g.background_image();
    // Every way the settings declare must come from the way file: the number loaded must equal
    // ways_count.
    EXPECT_EQ(ways(*e.descriptor).size(), e.descriptor->settings().ways_count());
    // A contour needs at least two points to form a rim.
    EXPECT_GE(contour(*e.descriptor).points.size(), 2u);
    EXPECT_GT(g.desktop_lx(), 0);
    EXPECT_GT(g.desktop_ly(), 0);
    EXPECT_LT(g.platform_limit_left(), g.platform_limit_right());

    ASSERT_GT(g.frame_sprites_count(), 0u);
    for (unsigned i = 0; i < g.frame_sprites_count(); ++i)
      EXPECT_FALSE(image_file("data/Gui/Sprites/" + g.frame_sprite(i).id()).empty())
          << g.frame_sprite(i).id();
    for (unsigned i = 0; i < g.sprites_count(); ++i) {
      const std::string file = image_file("data/Gui/Sprites/" + g.sprite(i).id());
      ASSERT_FALSE(file.empty()) << g.sprite(i).id();
      // The game shows the background through opaque white: none by accident.
      const Picture p = read_png(file);
      EXPECT_GT(p.width, 0) << file;
      EXPECT_EQ(opaque_white_pixels(p), 0) << file;
    }
    // Animated sprites and both ends of each portal are checked against the manifest's image ids
    // rather than the sprite folder.
    for (unsigned i = 0; i < g.animated_sprites_count(); ++i)
      EXPECT_TRUE(manifest.count(g.animated_sprite(i).id)) << g.animated_sprite(i).id;
    for (unsigned i = 0; i < g.portals_count(); ++i) {
      EXPECT_TRUE(manifest.count(g.portal_descriptor(i).first.id));
      EXPECT_TRUE(manifest.count(g.portal_descriptor(i).second.id));
    }
  }
  // Somewhere in the campaign: an animated sprite, and a portal pair.
  unsigned animated = 0, portals = 0;
  for (const Entry& e : sub_levels()) {
    animated += e.descriptor->graphics().animated_sprites_count();
    portals += e.descriptor->graphics().portals_count();
  }
  EXPECT_GT(animated, 0u);
  EXPECT_GT(portals, 0u);
}

// Way points lie on the background; those that do not are stretches shots
// cannot reach, hidden under the frame or off the screen.
TEST_F(CatalogueTest, WayPointsLieOnTheBackgroundExceptUnderTheFrame) {
  const Point shift = background_shift();
  // The screen is taken as 800 by 600, starting at the top-left corner.
  const Rect screen{0, 0, 800, 600};
  for (const Entry& e : sub_levels()) {
    const core::SubLevelGraphics& g = e.descriptor->graphics();
    const Picture background = read_png(image_file("data/Gui/Backgrounds/" + g.background_image()));
    ASSERT_GT(background.width, 0) << e.name();
    const Rect on_background{shift.x, shift.y, shift.x + static_cast<float>(background.width),
                             shift.y + static_cast<float>(background.height)};
    std::vector<Rect> frame;
    for (unsigned i = 0; i < g.frame_sprites_count(); ++i)
      frame.push_back(sprite_rect(g.frame_sprite(i), true));
    const auto under_frame = [&](float x, float y) {
      // A point off the screen counts as out of view, just as a point inside any frame sprite
      // does.
      if (!screen.contains(x, y)) return true;
      return std::any_of(frame.begin(), frame.end(), [&](const Rect& r) { return r.contains(x, y); });
    };

    std::vector<logic::WayFile> all = ways(*e.descriptor);
    for (std::size_t w = 0; w < all.size(); ++w)
      for (std::size_t i = 0; i < all[w].points.size(); ++i) {
        const logic::WayPoint& p = all[w].points[i];
        // A point on the background needs no check. A point off it must both be unshootable and be
        // out of view.
        if (on_background.contains(p.x, p.y)) continue;
        EXPECT_FALSE(p.hittable) << e.name() << ", way " << w << ", point " << i << " (" << p.x
                                 << ", " << p.y << ") can be shot off the background";
        EXPECT_TRUE(under_frame(p.x, p.y)) << e.name() << ", way " << w << ", point " << i << " ("
                                           << p.x << ", " << p.y << ") shows beside the frame";
      }
    // Contour points have no exception: every one must lie on the background.
    for (const logic::WayPoint& p : contour(*e.descriptor).points)
      EXPECT_TRUE(on_background.contains(p.x, p.y))
          << e.name() << ": the store's rim leaves the background at (" << p.x << ", " << p.y
          << ")";
  }
}

// A hole over every finish, a sprite over the balls of every stretch shots
// cannot reach between entry and finish, the portal ends where the way jumps.
TEST_F(CatalogueTest, SceneryFollowsTheWays) {
  const Point shift = background_shift();
  const std::map<std::string, int> cel_width = manifest_images();
  for (const Entry& e : sub_levels()) {
    const core::SubLevelGraphics& g = e.descriptor->graphics();
    unsigned jumps = 0;
    for (const logic::WayFile& w : ways(*e.descriptor)) {
      const logic::Way way(w);
      // Covers lie above every layer the way's balls are drawn at.
      std::int32_t balls_layer = -1;
      // balls_layer ends at the highest layer of any point of this way, or -1 when the way has no
      // points, so a cover's level must be strictly above it.
      for (const logic::WayPoint& p : w.points) balls_layer = std::max(balls_layer, p.layer);
      std::vector<Rect> holes, covers;
      for (unsigned i = 0; i < g.sprites_count(); ++i) {
        const Rect r = sprite_rect(g.sprite(i), false);
        // Holes are found by the sprite id "hole". One sprite can be both a hole and a cover.
        if (g.sprite(i).id() == "hole") holes.push_back(r);
        if (g.sprite(i).level() > balls_layer) covers.push_back(r);
      }
      const Point finish = w.finish_position.point();
      // A hole matches when its centre lies within 2 pixels of the finish on both axes. For
      // example, a 40-wide hole at left 380 has its centre at 400 and fits a finish at x 401.
      EXPECT_TRUE(std::any_of(holes.begin(), holes.end(), [&](const Rect& r) {
        return std::fabs((r.left + r.right) / 2 - finish.x) < 2 &&
               std::fabs((r.top + r.bottom) / 2 - finish.y) < 2;
      })) << e.name() << ": no hole over the finish at (" << finish.x << ", " << finish.y << ")";

      const float finish_at = way.finish_distance();
      // Walks forward from the entry point. Every point that is not hittable, is not a portal and
      // lies no farther along the way than the finish must sit inside a cover. Points past the
      // finish are skipped, and a negative entry index means no points are checked.
      for (std::int32_t i = way.entry().index; i >= 0 && i < way.point_count(); ++i) {
        const logic::WayPoint& p = w.points[static_cast<std::size_t>(i)];
        if (p.hittable || p.is_portal() || way.lengths()[static_cast<std::size_t>(i)] > finish_at)
          continue;
        EXPECT_TRUE(std::any_of(covers.begin(), covers.end(),
                                [&](const Rect& r) { return r.contains(p.x, p.y); }))
            << e.name() << ": hidden point " << i << " (" << p.x << ", " << p.y << ") is in view";
      }
      // Stops before the last point, because a portal point pairs with the point after it, where
      // the ball comes out.
      for (std::size_t i = 0; i + 1 < w.points.size(); ++i) {
        if (!w.points[i].is_portal()) continue;
        ++jumps;
        const std::int32_t k = w.points[i].portal;
        // The cast to unsigned makes a negative portal index fail this bound too, before the
        // descriptor is read.
        ASSERT_LT(static_cast<unsigned>(k), g.portals_count()) << e.name();
        const core::PortalDescriptor& portal = g.portal_descriptor(static_cast<unsigned>(k));
        // Portal ends are placed by their top-left; their cels are square.
        const auto centred_on = [&](const core::AnimatedSpriteDescriptor& end,
                                    const logic::WayPoint& p) {
          const auto cel = cel_width.find(end.id);
          if (cel == cel_width.end()) return false;
          // Half a cel from the placed top-left is the centre. For example, a 64-pixel cel at x
          // 100 with a shift of 14 centres at 146, which must lie within 2 of the way point.
          const float half = static_cast<float>(cel->second) / 2;
          return std::fabs(end.x + shift.x + half - p.x) < 2 &&
                 std::fabs(end.y + shift.y + half - p.y) < 2;
        };
        EXPECT_TRUE(centred_on(portal.first, w.points[i])) << e.name() << ", portal " << k;
        EXPECT_TRUE(centred_on(portal.second, w.points[i + 1])) << e.name() << ", portal " << k;
      }
    }
    // A sub-level has portals in its graphics exactly when one of its ways jumps through one.
    EXPECT_EQ(jumps > 0, g.portals_count() > 0) << e.name();
  }
}

} // namespace
} // namespace levelstest
