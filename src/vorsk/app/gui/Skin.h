#pragma once
// The process-wide skin: layout attributes by section path, the language's
// texts, images and fonts by resource id, images read straight from files
// (cached), and the loading of resource groups. While it lives it is also
// the SkinLookup the logic and the game data read.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/graphics/Color.h"
#include "vorsk/SkinLookup.h"

namespace Kit {
class DDImage;
class Font;
class Image;
class ResourceManager;
} // namespace Kit

namespace vorsk {
class TextParams;
}

namespace vorsk::app {

class ResourceManager;

class Skin : public vorsk::SkinLookup {
public:
  using Pair = std::pair<std::int32_t, std::int32_t>;

  // ---- the instance

  // A new skin from the current settings becomes the instance (and the
  // installed SkinLookup); the previous one is deleted afterwards.
  static Skin* create(ResourceManager* resources);
  // create, then load_resources(group) on the new instance.
  static Skin* create_and_load(ResourceManager* resources, const std::string& group);
  // Null before create.
  static Skin* instance();
  static void destroy_instance();

  // ---- settings read by create

  static void set_attributes_file(const std::string& file);
  static void set_text_file(const std::string& file);
  // Default "properties/resources.xml".
  static void set_resources_manifest_path(const std::string& path);
  // Default "data/".
  static void set_data_directory(const std::string& path);
  static void set_screen_size(std::int32_t width, std::int32_t height);
  static const std::string& attributes_file();
  static const std::string& text_file();
  static const std::string& resources_manifest_path();
  static const std::string& data_directory();
  static Pair screen_size();

  ~Skin() override;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // ---- attributes (missing ones never fail)

  // The value of section + "/@" + name, or empty.
  std::string attribute(const std::string& section, const std::string& name) const override;
  bool has_attribute(const std::string& section, const std::string& name) const override;
  // The C library's reading of the value ("C" locale), 0 when missing.
  float float_attribute(const std::string& section, const std::string& name) const;
  // Exactly two whitespace-separated integers, else (0, 0).
  Pair dimensions(const std::string& section) const;
  Pair position(const std::string& section) const;
  Pair offset(const std::string& section) const;
  // Three or more integers: red green blue [alpha]; else opaque black.
  Kit::Color color(const std::string& section) const;
  // The data directory followed by the "path" attribute.
  std::string file_path(const std::string& section) const;
  // The font whose resource id is the "id" attribute; raises when unknown.
  Kit::Font* font_by_path(const std::string& section) const;

  // ---- texts

  // The key itself when the table lacks it.
  std::string text(const std::string& key) const override;
  // The text with its "%name%" placeholders replaced; the key, unreplaced,
  // when missing.
  std::string text_with_params(const std::string& key, const TextParams& params) const;

  // ---- resources

  // The resource manager's image; raises its error when the id is unknown.
  Kit::Image* image(const std::string& id) const;
  // Null when the id is unknown.
  Kit::Image* image_by_path(const std::string& id) const;
  // Raises the resource manager's error when the id is unknown.
  Kit::Font* font(const std::string& id) const;
  // An image read from a file, shared; kept in the cache unless no_cache
  // (images shown once). Null when the file cannot be read.
  std::shared_ptr<Kit::DDImage> shared_image(const std::string& file_name, bool no_cache = false);
  // Loads the group unless it is loaded; raises "Resource group: '<group>'
  // could not be loaded" when that fails.
  void load_resources(const std::string& group);

  ResourceManager* resource_manager() const;

private:
  explicit Skin(ResourceManager* resources);
  // Raises a logic error for a skin made without one.
  Kit::ResourceManager& resources() const;
  // The table's text of the key, or null; noted by the lookup recorder.
  const std::string* find_text(const std::string& key) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
