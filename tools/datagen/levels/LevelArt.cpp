// The campaign's pictures: a background per sub-level with its ways worn
// into the ground, the still sprites (holes, bridges, the frame), the torch
// and portal strips, and the campaign map with its skin sections.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "datagen/ArtShapes.h"
#include "datagen/ArtStyle.h"
#include "datagen/DataSet.h"
#include "datagen/Step.h"
#include "datagen/Typefaces.h"
#include "datagen/levels/LevelGeometry.h"
#include "datagen/levels/LevelTable.h"

namespace datagen::levels {

using namespace art;

namespace {

// --- The ways, as far as the pictures need them ---------------------------

struct TrackPoint {
  double x, y; // on the background image
};

// The points of every way in a way file (stream header, a byte, the count,
// the bodies), moved onto the background image.
std::vector<std::vector<TrackPoint>> read_tracks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 22;
  auto take = [&](std::size_t n) {
    if (at + n > bytes.size()) throw std::runtime_error(path + ": shorter than its ways");
    const char* p = bytes.data() + at;
    at += n;
    return p;
  };
  auto int32 = [&] {
    std::int32_t v;
    std::memcpy(&v, take(4), 4);
    return v;
  };
  auto real = [&] {
    float v;
    std::memcpy(&v, take(4), 4);
    return static_cast<double>(v);
  };
  const std::int32_t ways = int32();
  std::vector<std::vector<TrackPoint>> tracks;
  for (std::int32_t w = 0; w < ways; ++w) {
    take(1);
    const std::int32_t n = int32();
    if (n < 0 || static_cast<std::size_t>(n) > bytes.size()) throw std::runtime_error(path + ": bad point count");
    std::vector<TrackPoint> points;
    for (std::int32_t i = 0; i < n; ++i) {
      take(1);
      const double x = real() * 0.78125, y = real() * 0.78125;
      int32();
      take(1); // hittable
      int32(); // portal
      points.push_back({x, y});
    }
    take(36); // the three marks
    tracks.push_back(points);
  }
  return tracks;
}

// --- Colours of each level ------------------------------------------------

struct Theme {
  Rgba ground_top, ground_bottom, track, track_edge;
};

const Theme themes[] = {
    {rgba(70, 122, 58), rgba(40, 86, 44), rgba(150, 120, 76), rgba(96, 74, 44)},
    {rgba(46, 96, 98), rgba(28, 62, 70), rgba(108, 110, 84), rgba(60, 66, 52)},
    {rgba(104, 110, 128), rgba(62, 66, 84), rgba(170, 160, 150), rgba(96, 90, 88)},
};

// No pixel of a still sprite may be opaque white: the game would show the
// background through it.
void no_pure_white(Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const Rgba p = c.at(x, y);
      if (p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255) c.set(x, y, rgba(254, 254, 254));
    }
}

// The worn track: ground the balls roll on with a darker edge, by each
// pixel's nearness to the way points (a few pixels apart, so this follows
// the way within a fraction of a pixel); half a pixel of blend at each
// boundary keeps the edges smooth.
void wear_tracks(Canvas& c, const Theme& theme, const std::vector<std::vector<TrackPoint>>& tracks) {
  constexpr double inner = 13, outer = 17;
  const int reach = static_cast<int>(outer) + 1;
  const std::size_t w = static_cast<std::size_t>(c.width());
  std::vector<std::uint8_t> edge(w * static_cast<std::size_t>(c.height()));
  std::vector<std::uint8_t> ground(edge.size());
  for (const auto& track : tracks)
    for (const TrackPoint& p : track) {
      const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
      for (int y = std::max(0, cy - reach); y <= std::min(c.height() - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(c.width() - 1, cx + reach); ++x) {
          const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
          const double d = std::sqrt(dx * dx + dy * dy);
          const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
          const auto level = [d](double boundary) {
            return static_cast<std::uint8_t>(std::clamp(boundary + 0.5 - d, 0.0, 1.0) * 255 + 0.5);
          };
          edge[at] = std::max(edge[at], level(outer));
          ground[at] = std::max(ground[at], level(inner));
        }
    }
  for (std::size_t at = 0; at < edge.size(); ++at) {
    if (!edge[at]) continue;
    const int x = static_cast<int>(at % w), y = static_cast<int>(at / w);
    c.blend(x, y, theme.track_edge, edge[at] / 255.0);
    if (ground[at]) c.blend(x, y, theme.track, ground[at] / 255.0);
  }
}

Canvas background(const SubLevel& s, const Theme& theme, std::uint64_t seed,
                  const std::vector<std::vector<TrackPoint>>& tracks) {
  Canvas c(s.background_width, s.background_height);
  c.gradient_rect(0, 0, c.width(), c.height(), theme.ground_top, theme.ground_bottom);
  c.noise(seed, 60, 0.18);
  wear_tracks(c, theme, tracks);
  // A line round the field where the store runs, and the rail.
  const Rgba line = with_alpha(theme.track_edge, 0.8);
  c.fill_rect(6, 40, c.width() - 12, 3, line);
  c.fill_rect(6, c.height() - 9, c.width() - 12, 3, line);
  c.fill_rect(6, 40, 3, c.height() - 46, line);
  c.fill_rect(c.width() - 9, 40, 3, c.height() - 46, line);
  c.fill_rect(40, s.platform_y - background_shift_y + 22, c.width() - 80, 4,
              with_alpha(theme.track_edge, 0.7));
  return c;
}

Canvas hole() {
  Canvas c(44, 44);
  c.glow(22, 22, 22, rgba(0, 0, 0, 160));
  c.disc(22, 22, 16, rgba(12, 10, 8));
  c.ring(22, 22, 16, 3, rgba(90, 70, 50));
  return c;
}

Canvas bridge(int w, int h) {
  Canvas c(w, h);
  c.round_gradient(0, 0, w, h, 8, rgba(150, 136, 118), rgba(96, 86, 74));
  c.round_frame(0, 0, w, h, 8, 2, rgba(60, 52, 44));
  for (int x = 14; x < w - 6; x += 18) c.line(x, 3, x, h - 3, 1.5, rgba(80, 70, 60, 160));
  return c;
}

// A flame flickering over eight cels above a short post.
Canvas torch() {
  return cels(24, 40, 8, [](Canvas& c, double t) {
    c.fill_rect(10, 24, 4, 16, rgba(90, 62, 34));
    const double flick = std::sin(2 * kPi * t) * 2;
    c.glow(12, 16, 12, rgba(255, 170, 60, 120));
    c.polygon({6, 24, 18, 24, 14 + flick, 6, 12, 2 + std::fabs(flick), 10 + flick, 6}, rgba(250, 150, 40));
    c.polygon({9, 24, 15, 24, 13 + flick * 0.5, 12, 12, 8, 11 + flick * 0.5, 12}, rgba(255, 230, 120));
  });
}

// A ring whose spark runs once round it while a ball passes through.
Canvas portal_ring() {
  return cels(portal_cel, portal_cel, 8, [](Canvas& c, double t) {
    const double m = portal_cel / 2.0;
    c.glow(m, m, m, rgba(150, 90, 255, 90));
    c.ring(m, m, m - 5, 5, rgba(120, 70, 220));
    c.ring(m, m, m - 5, 1.5, rgba(220, 200, 255));
    const double a = 2 * kPi * t;
    c.glow(m + (m - 5) * std::cos(a), m + (m - 5) * std::sin(a), 8, rgba(255, 240, 255, 230));
  });
}

void level_art(DataSet& data) {
  const std::string ways = built_ways_folder();
  const std::vector<Level>& levels = level_table();
  for (std::size_t l = 0; l < levels.size(); ++l)
    for (std::size_t i = 0; i < levels[l].sub_levels.size(); ++i) {
      const SubLevel& s = levels[l].sub_levels[i];
      data.write_png("data/gui/backgrounds/" + background_file(s),
                     background(s, themes[l % 3], 0x1E7E1 + 97 * (3 * l + i),
                                read_tracks(ways + "/" + s.name + ".way")));
      for (const Sprite& sprite : s.sprites) {
        const std::string path = "data/gui/sprites/" + sprite.id + ".png";
        if (data.files().count(path)) continue;
        Canvas c = sprite.id == "hole" ? hole() : bridge(sprite.width, sprite.height);
        if (c.width() != sprite.width || c.height() != sprite.height)
          throw std::runtime_error("sprite " + sprite.id + " is painted at another size than placed");
        no_pure_white(c);
        data.write_png(path, c);
      }
    }
  for (const FramePiece& piece : frame_pieces()) {
    Canvas c(piece.width, piece.height, rgba(20, 22, 30));
    c.noise(0xF7A3E, 8, 0.2);
    data.write_png("data/gui/sprites/" + piece.id + ".png", c);
  }
  data.image("torch", "game/scenery/torch.png", torch(), 8);
  data.image("portal_ring", "game/scenery/portal_ring.png", portal_ring(), 8);
}

// --- The campaign map -----------------------------------------------------

// Sizes of the map buttons' pictures.
constexpr int level_button = 72;
constexpr int sub_level_button = 44;

struct Spot {
  int cx, cy;
};

Spot level_spot(std::size_t l) { return {170 + 230 * static_cast<int>(l), 200}; }

// Sub-levels on a short zig-zag below their level, in play order.
Spot sub_level_spot(std::size_t l, std::size_t s) {
  const Spot level = level_spot(l);
  return {level.cx - 70 + 70 * static_cast<int>(s), 330 + (s % 2 ? 50 : 0)};
}

void campaign_map(DataSet& data) {
  const std::vector<Level>& levels = level_table();
  XmlElement& map = data.skin().at("campaign");
  map.set("position", {0, 0}).set("dimensions", {800, 600});
  // Back, statistics and start along the bottom, centred.
  const char* buttons[][2] = {{"back", "back"}, {"stats", "stats"}, {"start", "start"}};
  const int large_w = 128, gap = 16, bottom = 532;
  int x = (800 - 3 * large_w - 2 * gap) / 2;
  for (const auto& b : buttons) {
    map.at(b[0]).set("position", {x, bottom}).set("type", "large").set("text_path", b[1]);
    x += large_w + gap;
  }

  Canvas c = backdrop(12, "Campaign");
  Typefaces& type = Typefaces::get();
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const Spot spot = level_spot(l);
    const std::string p = "level-button/stage" + std::to_string(l);
    XmlElement& button = map.at(p);
    button.set("position", {spot.cx - level_button / 2, spot.cy - level_button / 2})
        .set("dimensions", {level_button, level_button});
    button.at("sound").set("path", "sounds/ui/button_%state%.wav");
    button.at("image").set("position", {0, 0}).set("shine_dynamic_play_time", "1.2");
    // A plate under the button and the level's name below it.
    c.round_gradient(spot.cx - 104, spot.cy - 54, 208, 276, 18, rgba(40, 48, 96, 200),
                     rgba(22, 26, 56, 200));
    c.round_frame(spot.cx - 104, spot.cy - 54, 208, 276, 18, 2, rgba(150, 170, 235, 200));
    c.disc(spot.cx, spot.cy, level_button / 2 + 4, rgba(10, 12, 30, 220));
    type.draw_centered(c, Face::Bold, 18, spot.cx, spot.cy + level_button / 2 + 24,
                       levels[l].name, rgba(255, 214, 110));
  }
  // The trail through every sub-level in play order.
  std::vector<Spot> trail;
  for (std::size_t l = 0; l < levels.size(); ++l)
    for (std::size_t s = 0; s < levels[l].sub_levels.size(); ++s)
      trail.push_back(sub_level_spot(l, s));
  for (std::size_t i = 1; i < trail.size(); ++i)
    for (double d = 0; d < 1; d += 0.08) {
      const double px = trail[i - 1].cx + (trail[i].cx - trail[i - 1].cx) * d;
      const double py = trail[i - 1].cy + (trail[i].cy - trail[i - 1].cy) * d;
      c.disc(px, py, 3, rgba(200, 180, 120, 200));
    }

  for (std::size_t l = 0; l < levels.size(); ++l)
    for (std::size_t s = 0; s < levels[l].sub_levels.size(); ++s) {
      const Spot sub = sub_level_spot(l, s);
      const std::string q =
          "sublevel-button/stage" + std::to_string(l) + "-" + std::to_string(s);
      XmlElement& b = map.at(q);
      b.set("position", {sub.cx - sub_level_button / 2, sub.cy - sub_level_button / 2})
          .set("dimensions", {sub_level_button, sub_level_button});
      // Heard in single mode only: campaign sub-levels are silent.
      b.at("sound").set("path", "sounds/ui/button_%state%.wav");
      b.at("image").set("position", {0, 0}).set("shine_dynamic_play_time", "1");
      b.at("animation").set("position", {0, 0}).set("play_time", "0.6");
      c.disc(sub.cx, sub.cy, sub_level_button / 2 + 3, rgba(10, 12, 30, 200));
      type.draw_centered(c, Face::Regular, 12, sub.cx, sub.cy + sub_level_button / 2 + 16,
                         std::to_string(l + 1) + "-" + std::to_string(s + 1), rgba(220, 225, 245));
    }
  data.image("menu/campaign/background", "menu/campaign/background.png", c);
}

} // namespace

DATAGEN_STEP(705, "level-art", level_art);
DATAGEN_STEP(710, "campaign-map", campaign_map);

} // namespace datagen::levels
