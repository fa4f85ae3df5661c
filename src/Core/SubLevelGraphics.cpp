/*
 * Reads a sub-level's graphics from the graphics settings document and the frame file it names:
 * numbered lists of sprites, animated sprites and portals, plus the desktop and platform values.
 * SubLevelGraphics::load fails only when the frame file does not load. A position that is not two
 * numbers is used as the loader took it and is recorded in problems, which SubLevelDescriptor
 * logs. Lists run from index 0 up to the first index without an id, and each getter by index
 * throws on an index past the end of its list.
 */
#include "Core/SubLevelGraphics.h"

#include <locale>
#include <sstream>
#include <vector>

#include "Core/CoreConfig.h"
#include "vorsk/Failure.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

namespace {

// Reads up to max numbers in the C locale, so a point is always the decimal mark, and skips one
// character after each number. Example: "120;45" with max 3 gives 120 and 45 and returns 2, while
// "7;x" stops at the x and returns 1.
template <class T>
int read_numbers(const std::string& text, T* values, int max) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  int count = 0;
  while (count < max) {
    T value{};
    if (!(in >> value)) break;
    values[count++] = value;
    char separator;
    in >> separator;
  }
  return count;
}

// Whether the text reads whole as two numbers of the type with one
// separator between them ("120;45"), as the level data writes positions.
template <class T>
bool is_number_pair(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T first{}, second{};
  char separator;
  // Trailing blanks are skipped by ws; anything else left over, such as the third number in
  // "1;2;3", keeps eof unset, so the text fails.
  if (!(in >> first >> separator >> second)) return false;
  in >> std::ws;
  return in.eof();
}

template <class T>
std::string pair_text(T x, T y) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Formats the pair for the problem text, for example "(120, 45)".
  out << "(" << x << ", " << y << ")";
  return out.str();
}

// A position that is not two numbers is taken as it reads, and told with
// its place, so that the level's author finds it.
template <class T>
void check_position(const XmlAttributeDocument& document, const std::string& prefix, T x, T y,
                    std::vector<std::string>& problems) {
  const std::string key = prefix + "/@position";
  // A missing position makes no problem, although the loaders then use 0 for both coordinates.
  if (!document.has(key)) return;
  const std::string text = document.get_string(key);
  if (is_number_pair<T>(text)) return;
  // Example: a sprite position "120" reads one number, the sprite takes (0, 0), and the problem
  // ends with "120" is not two numbers; (0, 0) is used.
  problems.push_back(document.place(key) + ": \"" + text + "\" is not two numbers; " +
                     pair_text(x, y) + " is used");
}

// Each list runs from index 0 to the first index without an id.
template <class F>
void for_each_numbered(const XmlAttributeDocument& document, const std::string& stem,
                       const std::string& id_suffix, F&& take) {
  for (unsigned n = 0;; ++n) {
    const std::string prefix = stem + std::to_string(n);
    // Example: sprite0, sprite1 and sprite3 give two entries, and sprite3 is never read.
    if (document.get_string(prefix + id_suffix).empty()) return;
    take(prefix);
  }
}

} // namespace

// These overloads expose the reader for the two element types the loaders use.
int read_number_list(const std::string& text, std::int32_t* values, int max) {
  return read_numbers(text, values, max);
}

int read_number_list(const std::string& text, float* values, int max) {
  return read_numbers(text, values, max);
}

struct SpriteDescriptor::Impl {
  std::string id;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t level = 0;
};

SpriteDescriptor::SpriteDescriptor() : impl_(new Impl) {}
SpriteDescriptor::SpriteDescriptor(const SpriteDescriptor& other) : impl_(new Impl(*other.impl_)) {}
SpriteDescriptor& SpriteDescriptor::operator=(const SpriteDescriptor& other) {
  *impl_ = *other.impl_;
  return *this;
}
SpriteDescriptor::~SpriteDescriptor() = default;

bool SpriteDescriptor::load(const XmlAttributeDocument& document, const std::string& prefix) {
  impl_->id = document.get_string(prefix + "/@id");
  // There is room for three numbers so that a third one is seen: "120;45;7" reads 3, which is not
  // a pair, so the sprite takes (0, 0).
  std::int32_t position[3] = {0, 0, 0};
  bool pair = read_number_list(document.get_string(prefix + "/@position"), position, 3) == 2;
  impl_->x = pair ? position[0] : 0;
  impl_->y = pair ? position[1] : 0;
  impl_->level = document.get_int(prefix + "/@level", 0);
  // The load always returns true; a bad position reaches the problems only through check_position.
  return true;
}

const std::string& SpriteDescriptor::id() const { return impl_->id; }
std::int32_t SpriteDescriptor::x() const { return impl_->x; }
std::int32_t SpriteDescriptor::y() const { return impl_->y; }
std::int32_t SpriteDescriptor::level() const { return impl_->level; }

void AnimatedSpriteDescriptor::load(const XmlAttributeDocument& document,
                                    const std::string& prefix) {
  id = document.get_string(prefix + "/@id");
  // At most two numbers are read: "120;45;7" gives (120, 45), and "120" gives (120, 0) because the
  // zeros stay.
  float position[2] = {0, 0};
  read_number_list(document.get_string(prefix + "/@position"), position, 2);
  x = position[0];
  y = position[1];
  level = document.get_int(prefix + "/@level", 0);
  angle = document.get_float(prefix + "/@angle", 0.0f);
  play_time = document.get_float(prefix + "/@play_time", 0.0f);
}

struct SubLevelGraphics::Impl {
  std::vector<SpriteDescriptor> frame_sprites;
  std::vector<SpriteDescriptor> sprites;
  std::vector<AnimatedSpriteDescriptor> animated_sprites;
  std::vector<PortalDescriptor> portals;
  std::string background_image;
  float desktop_lx = 0;
  float desktop_ly = 0;
  std::string way_file;
  std::string contour_file;
  float position_y = 0;
  float limit_left = 0;
  float limit_right = 0;
  std::string failure;
  std::vector<std::string> problems;

  // An index past the end of the list throws a runtime error instead of reading beyond the vector.
  const SpriteDescriptor& sprite(unsigned i) const {
    if (i >= sprites.size())
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelGraphics::Impl::sprite"),
                          "Attempt to take non-existent sprite");
    return sprites[i];
  }

  const AnimatedSpriteDescriptor& animated_sprite(unsigned i) const {
    if (i >= animated_sprites.size())
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelGraphics::Impl::animated_sprite"),
                          "Attempt to take non-existent animated_sprite");
    return animated_sprites[i];
  }
};

SubLevelGraphics::SubLevelGraphics() : impl_(new Impl) {}
SubLevelGraphics::SubLevelGraphics(const SubLevelGraphics& other) : impl_(new Impl(*other.impl_)) {}
// A deep copy, so the two objects keep separate lists.
SubLevelGraphics& SubLevelGraphics::operator=(const SubLevelGraphics& other) {
  *impl_ = *other.impl_;
  return *this;
}
SubLevelGraphics::~SubLevelGraphics() = default;

namespace {

void load_sprites(const XmlAttributeDocument& document, std::vector<SpriteDescriptor>& sprites,
                  std::vector<std::string>& problems) {
  // The list is cleared first, so a reload replaces it instead of adding to it.
  sprites.clear();
  // The frame file and the graphics file are read with the same sprite path, each from its own
  // document.
  for_each_numbered(document, "sub-level/sprites/sprite", "/@id", [&](const std::string& prefix) {
    SpriteDescriptor sprite;
    sprite.load(document, prefix);
    check_position(document, prefix, sprite.x(), sprite.y(), problems);
    sprites.push_back(sprite);
  });
}

// The position is checked against the values the sprite took, so the problem reports what the
// sprite now holds.
void load_animated(const XmlAttributeDocument& document, const std::string& prefix,
                   AnimatedSpriteDescriptor& sprite, std::vector<std::string>& problems) {
  sprite.load(document, prefix);
  check_position(document, prefix, sprite.x, sprite.y, problems);
}

} // namespace

bool SubLevelGraphics::load(const XmlAttributeDocument& document) {
  Impl& d = *impl_;
  // Both are cleared at the start so that they describe this load only; a failed frame load
  // returns before the lists are touched, so they keep what the previous load read.
  d.failure.clear();
  d.problems.clear();
  const std::string frame_key = "sub-level/settings/frame/@file";
  const std::string frame_name = document.get_string(frame_key);
  const std::string frame_path = graphics_settings_dir() + "/" + frame_name;
  XmlAttributeDocument frame;
  if (!frame.load(frame_path)) {
    // The file to mend: the frame file, or the graphics file that names none.
    d.failure = frame_name.empty()
                    ? "no frame file is named (" + document.place(frame_key) + ")"
                    : "frame file " + frame_path + " " + frame.why_not_loaded() + " (named in " +
                          document.place(frame_key) + ")";
    return false;
  }

  // Frame problems come first in problems, followed by those of the sprites, the animated sprites
  // and the portals.
  load_sprites(frame, d.frame_sprites, d.problems);
  load_sprites(document, d.sprites, d.problems);

  d.animated_sprites.clear();
  for_each_numbered(document, "sub-level/animated_sprites/sprite", "/@id",
                    [&](const std::string& prefix) {
                      AnimatedSpriteDescriptor sprite;
                      load_animated(document, prefix, sprite, d.problems);
                      d.animated_sprites.push_back(sprite);
                    });

  d.portals.clear();
  // A portal counts when its first half has an id; each half loads as an animated sprite under
  // portal_first or portal_second, and the second half is read without a check of its own.
  for_each_numbered(document, "sub-level/portals/portal", "/portal_first/@id",
                    [&](const std::string& prefix) {
                      PortalDescriptor portal;
                      load_animated(document, prefix + "/portal_first", portal.first, d.problems);
                      load_animated(document, prefix + "/portal_second", portal.second, d.problems);
                      d.portals.push_back(portal);
                    });

  // Each number missing from the document falls back to 0.
  const std::string s = "sub-level/settings/";
  d.background_image = document.get_string(s + "@background-image");
  d.desktop_lx = document.get_float(s + "@desktop_lx", 0.0f);
  d.desktop_ly = document.get_float(s + "@desktop_ly", 0.0f);
  d.way_file = document.get_string(s + "way/@file");
  d.contour_file = document.get_string(s + "contour/@file");
  d.position_y = document.get_float(s + "platform/@position_y", 0.0f);
  d.limit_left = document.get_float(s + "platform/@limit_left", 0.0f);
  d.limit_right = document.get_float(s + "platform/@limit_right", 0.0f);
  return true;
}

const std::string& SubLevelGraphics::failure() const { return impl_->failure; }
const std::vector<std::string>& SubLevelGraphics::problems() const { return impl_->problems; }

unsigned SubLevelGraphics::frame_sprites_count() const {
  return static_cast<unsigned>(impl_->frame_sprites.size());
}
unsigned SubLevelGraphics::sprites_count() const {
  return static_cast<unsigned>(impl_->sprites.size());
}
unsigned SubLevelGraphics::animated_sprites_count() const {
  return static_cast<unsigned>(impl_->animated_sprites.size());
}
unsigned SubLevelGraphics::portals_count() const {
  return static_cast<unsigned>(impl_->portals.size());
}

const SpriteDescriptor& SubLevelGraphics::frame_sprite(unsigned i) const {
  // The index is checked, and a runtime error naming the method is thrown past the end.
  if (i >= impl_->frame_sprites.size())
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelGraphics::frame_sprite"),
                        "Attempt to take non-existent frame sprite");
  return impl_->frame_sprites[i];
}

// The index is checked inside Impl.
const SpriteDescriptor& SubLevelGraphics::sprite(unsigned i) const { return impl_->sprite(i); }

const AnimatedSpriteDescriptor& SubLevelGraphics::animated_sprite(unsigned i) const {
  return impl_->animated_sprite(i);
}

const PortalDescriptor& SubLevelGraphics::portal_descriptor(unsigned i) const {
  if (i >= impl_->portals.size())
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::SubLevelGraphics::portal_descriptor"),
                        "Attempt to take non-existent portal");
  return impl_->portals[i];
}

const std::string& SubLevelGraphics::background_image() const { return impl_->background_image; }
const std::string& SubLevelGraphics::way_file() const { return impl_->way_file; }
const std::string& SubLevelGraphics::contour_file() const { return impl_->contour_file; }
float SubLevelGraphics::desktop_lx() const { return impl_->desktop_lx; }
float SubLevelGraphics::desktop_ly() const { return impl_->desktop_ly; }
float SubLevelGraphics::platform_position_y() const { return impl_->position_y; }
float SubLevelGraphics::platform_limit_left() const { return impl_->limit_left; }
float SubLevelGraphics::platform_limit_right() const { return impl_->limit_right; }

} // namespace vorsk::zv::core
