#pragma once
// The drawable description of one sub-level: frame, sprites, animated
// sprites, portals, background, play-field size, way files and the rail.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorsk {
class XmlAttributeDocument;
} // namespace vorsk

namespace vorsk::zv::core {

// A still image: an image file name, its top-left position and its layer.
class SpriteDescriptor {
public:
  SpriteDescriptor();
  SpriteDescriptor(const SpriteDescriptor& other);
  SpriteDescriptor& operator=(const SpriteDescriptor& other);
  ~SpriteDescriptor();

  // Reads prefix + "/@id", "/@position" ("x;y") and "/@level".
  bool load(const XmlAttributeDocument& document, const std::string& prefix);

  const std::string& id() const;
  std::int32_t x() const;
  std::int32_t y() const;
  std::int32_t level() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A skin image strip played in place.
struct AnimatedSpriteDescriptor {
  std::string id;
  float x = 0;
  float y = 0;
  std::int32_t level = 0;
  float angle = 0;
  float play_time = 0;

  void load(const XmlAttributeDocument& document, const std::string& prefix);
};

// The two animated ends of a portal.
struct PortalDescriptor {
  AnimatedSpriteDescriptor first;
  AnimatedSpriteDescriptor second;
};

class SubLevelGraphics {
public:
  SubLevelGraphics();
  SubLevelGraphics(const SubLevelGraphics& other);
  SubLevelGraphics& operator=(const SubLevelGraphics& other);
  ~SubLevelGraphics();

  // False when the frame file the document names does not load; failure()
  // then says which file and why.
  bool load(const XmlAttributeDocument& document);
  // Why the last load returned false ("frame file ... cannot be read: ...");
  // empty after a load that succeeded.
  const std::string& failure() const;
  // Positions the last load could not read as two numbers, each with its
  // file, attribute and text and what is used instead; the load takes them
  // as they read and goes on.
  const std::vector<std::string>& problems() const;

  unsigned frame_sprites_count() const;
  unsigned sprites_count() const;
  unsigned animated_sprites_count() const;
  unsigned portals_count() const;

  const SpriteDescriptor& frame_sprite(unsigned i) const;
  const SpriteDescriptor& sprite(unsigned i) const;
  const AnimatedSpriteDescriptor& animated_sprite(unsigned i) const;
  const PortalDescriptor& portal_descriptor(unsigned i) const;

  const std::string& background_image() const;
  const std::string& way_file() const;
  const std::string& contour_file() const;
  float desktop_lx() const;
  float desktop_ly() const;
  float platform_position_y() const;
  float platform_limit_left() const;
  float platform_limit_right() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A position text read as up to `max` numbers, each followed by one separator
// character of any kind ("120;45"); returns how many numbers were read.
int read_number_list(const std::string& text, std::int32_t* values, int max);
int read_number_list(const std::string& text, float* values, int max);

} // namespace vorsk::zv::core
