// The campaign's files: the catalogue below "data/levels-xml" (one folder
// per level with its description and sub-level files, the graphics settings
// and frame file), the way and contour files the build made with the way
// tool, and the default records.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "datagen/DataSet.h"
#include "datagen/Step.h"
#include "datagen/Xml.h"
#include "datagen/levels/LevelGeometry.h"
#include "datagen/levels/LevelTable.h"

namespace datagen::levels {
namespace {

// The files the game reads take distances and speeds in the 1024-wide units
// it scales back by 0.78125.
constexpr float to_file_units = 1.28f;

// %.6g keeps six significant digits and drops trailing zeros: 1.5f gives "1.5", 100.0f gives "100"
// and 1234567.0f gives "1.23457e+06".
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

// The three parts are joined with ';' and each is scaled by 1.28. A speed of 100, a max of 200 and
// an acceleration of 50 give "128;256;64".
std::string speed(const Speed& s) {
  return number(s.speed * to_file_units) + ";" + number(s.max * to_file_units) + ";" +
         number(s.acceleration * to_file_units);
}

// Reads the whole file in binary mode, so the way files' bytes are copied unchanged; a file that
// cannot be opened throws, naming the tool that makes it.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + " (the build makes it with waytool)");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts one attribute per sub-level on a single sub-levels element, named sub-level0-file,
// sub-level1-file and so on, with the same sub_level_file names that sub_level_settings writes to.
void level_description(DataSet& data, const Level& level) {
  XmlElement root("root");
  XmlElement& l = root.at("level");
  l.set("id", level.id);
  XmlElement& list = l.at("sub-levels");
  for (std::size_t s = 0; s < level.sub_levels.size(); ++s)
    list.set("sub-level" + std::to_string(s) + "-file", sub_level_file(s));
  data.write_file("data/levels-xml/" + level.folder + "/level_description.xml", root.document());
}

void sub_level_settings(DataSet& data, const Level& level, std::size_t index) {
  const SubLevel& s = level.sub_levels[index];
  XmlElement root("root");
  XmlElement& sub = root.at("sub-level");
  sub.set("id", s.id).set("graphics_settings", s.name + ".xml");
  XmlElement& settings = sub.at("settings");
  // num_ways is taken from the same vector the loop below walks, so it always equals the number of
  // way-N_settings elements written.
  settings.set("storage", s.storage)
      .set("num_balls_for_bonus_min", number(s.bonus_min))
      .set("num_balls_for_bonus_max", number(s.bonus_max))
      .set("num_balls_for_coin_min", number(s.coin_min))
      .set("num_balls_for_coin_max", number(s.coin_max))
      .set("num_conis_for_life", s.coins_for_life)
      .set("num_balls_for_complete_level", s.balls_to_complete)
      .set("time_block_shoot", number(s.time_block_shoot))
      .set("num_ways", static_cast<int>(s.ways.size()));
  std::string colours;
  // The colours are joined with single spaces, and an empty list gives an empty attribute.
  for (const std::string& c : s.colors) colours += (colours.empty() ? "" : " ") + c;
  settings.at("sequence").set("colors", colours);
  // at creates both nested elements. A bonus kind listed twice keeps its first position, and the
  // later weight replaces the earlier one.
  XmlElement& probability = settings.at("bonus-manager/probability");
  for (const BonusWeight& b : s.bonuses) probability.set(b.kind, number(b.weight));
  settings.at("contour_settings").set("speed", speed(s.contour_speed));
  for (std::size_t i = 0; i < s.ways.size(); ++i) {
    const WayTuning& w = s.ways[i];
    XmlElement& way = settings.at("way" + std::to_string(i) + "_settings");
    // Only the path distances and speeds are scaled to file units; the chain size, uniformity,
    // dtime and bonus increment are written as they are.
    way.set("sequences_size", w.chain_size)
        .set("sequences_uniformity", w.uniformity)
        .set("sequences_dtime", number(w.dtime))
        .set("bonus_increment_for_seqs", number(w.bonus_increment))
        .set("path_roll_out", number(w.path_roll_out * to_file_units))
        .set("path_for_next_sequence", number(w.path_for_next * to_file_units));
    way.at("speeds_sequences")
        .set("speed_roll_out", speed(w.roll_out))
        .set("speed_roll_in", speed(w.roll_in))
        .set("speed_forward", speed(w.forward))
        .set("speed_backward", speed(w.backward))
        .set("speed_go_back", speed(w.go_back))
        .set("speed_bonus_slowing", speed(w.bonus_slowing))
        .set("speed_bonus_go_back", speed(w.bonus_go_back))
        .set("speed_gorvath_region", speed(w.gorvath_region))
        .set("roll_out_braking", number(w.roll_out_braking * to_file_units));
  }
  data.write_file("data/levels-xml/" + level.folder + "/" + sub_level_file(index), root.document());
}

// Writes the attributes shared by animated sprites and by both ends of each portal; the position
// is formatted "x;y".
void animated(XmlElement& e, const AnimatedSprite& a) {
  e.set("id", a.id)
      .set("position", number(a.x) + ";" + number(a.y))
      .set("level", a.level)
      .set("angle", number(a.angle))
      .set("play_time", number(a.play_time));
}

void graphics_settings(DataSet& data, const SubLevel& s) {
  XmlElement root("root");
  XmlElement& sub = root.at("sub-level");
  XmlElement& settings = sub.at("settings");
  // The background, way and contour names come from the same helpers that level_art and
  // level_files use to write those files, so each reference matches a written file.
  settings.set("background-image", background_file(s))
      .set("desktop_lx", number(s.field_width))
      .set("desktop_ly", number(s.field_height));
  settings.at("frame").set("file", frame_file);
  settings.at("way").set("file", way_file(s));
  settings.at("contour").set("file", contour_file(s));
  settings.at("platform")
      .set("position_y", s.platform_y)
      .set("limit_left", s.rail_left)
      .set("limit_right", s.rail_right);
  XmlElement& sprites = sub.at("sprites");
  for (std::size_t i = 0; i < s.sprites.size(); ++i) {
    const Sprite& p = s.sprites[i];
    // Each sprite gets its own spriteN element, numbered from 0 in table order; its integer
    // position is written "x;y".
    sprites.at("sprite" + std::to_string(i))
        .set("id", p.id)
        .set("position", std::to_string(p.x) + ";" + std::to_string(p.y))
        .set("level", p.level);
  }
  XmlElement& moving = sub.at("animated_sprites");
  for (std::size_t i = 0; i < s.animated.size(); ++i)
    animated(moving.at("sprite" + std::to_string(i)), s.animated[i]);
  XmlElement& portals = sub.at("portals");
  for (std::size_t i = 0; i < s.portals.size(); ++i) {
    XmlElement& p = portals.at("portal" + std::to_string(i));
    animated(p.at("portal_first"), s.portals[i].first);
    animated(p.at("portal_second"), s.portals[i].second);
  }
  // Named after the sub-level, matching the graphics_settings attribute that sub_level_settings
  // writes.
  data.write_file("data/levels-xml/graphicssettings/" + s.name + ".xml", root.document());
}

// The frame round the background: four bars on top of everything, not moved
// by the background shift.
void frame(DataSet& data) {
  XmlElement root("root");
  XmlElement& sprites = root.at("sub-level/sprites");
  int i = 0;
  // One element per frame piece, all at frame_level, in the order frame_pieces returns them.
  for (const FramePiece& piece : frame_pieces())
    sprites.at("sprite" + std::to_string(i++))
        .set("id", piece.id)
        .set("position", std::to_string(piece.x) + ";" + std::to_string(piece.y))
        .set("level", frame_level);
  data.write_file("data/levels-xml/graphicssettings/" + std::string(frame_file), root.document());
}

// Routes the unsigned record figures through the int overload of set.
void figure(XmlElement& e, const char* name, unsigned value) {
  e.set(name, static_cast<int>(value));
}

void records(DataSet& data) {
  XmlElement root("records");
  const std::vector<Level>& levels = level_table();
  for (std::size_t l = 0; l < levels.size(); ++l)
    for (std::size_t s = 0; s < levels[l].sub_levels.size(); ++s) {
      const Record& r = levels[l].sub_levels[s].record;
      // Element names are zero-based per level and sub-level, for example sub_level_0_2, so each
      // at call makes a new element.
      XmlElement& e = root.at("sub_level_" + std::to_string(l) + "_" + std::to_string(s));
      e.set("name", r.holder);
      figure(e, "score", r.score);
      figure(e, "chain_num", r.chain_num);
      figure(e, "combo_num", r.combo_num);
      figure(e, "indirect_num", r.indirect_num);
      figure(e, "sniper_num", r.sniper_num);
      figure(e, "coins_num", r.coins_num);
      figure(e, "words_num", r.words_num);
      figure(e, "chain_max", r.chain_max);
      figure(e, "combo_max", r.combo_max);
      figure(e, "indirect_max", r.indirect_max);
      figure(e, "lifes_expend", r.lifes_expend);
      e.set("time_expend", number(r.time_expend));
    }
  data.write_file("data/records.xml", root.document());
}

void level_files(DataSet& data) {
  const std::string ways = built_ways_folder();
  // Way points are authored for this shift; the skin must place the background there.
  XmlElement& shift = data.skin().at("game/background_shift");
  // A missing offset is set first. It is then compared as the string set writes, "x y" with one
  // space: a shift of 12 and 34 must read "12 34". Any other existing value throws before any
  // level file is written.
  if (!shift.attribute("offset")) shift.set("offset", {background_shift_x, background_shift_y});
  if (*shift.attribute("offset") !=
      std::to_string(background_shift_x) + " " + std::to_string(background_shift_y))
    throw std::runtime_error("the skin's background shift is not the one the ways are made for");

  for (const Level& level : level_table()) {
    level_description(data, level);
    for (std::size_t s = 0; s < level.sub_levels.size(); ++s) {
      const SubLevel& sub = level.sub_levels[s];
      // Both way files are read before either is written, so a missing contour file throws before
      // this sub-level's files are written.
      const std::string way_bytes = read_bytes(ways + "/" + sub.name + ".way");
      const std::string contour_bytes = read_bytes(ways + "/" + sub.name + "_contour.way");
      data.write_file("data/" + way_file(sub), way_bytes);
      data.write_file("data/" + contour_file(sub), contour_bytes);
      sub_level_settings(data, level, s);
      graphics_settings(data, sub);
    }
  }
  // The frame and records files are written once, after every level.
  frame(data);
  records(data);
}

} // namespace

DATAGEN_STEP(700, "levels", level_files);

} // namespace datagen::levels
