/*
 * Holds the skin's data: attribute and text tables read from two XML files, plus access to the
 * resource manager's images, fonts and groups, and a cache of images read straight from files.
 * Static setters fill a process-wide Settings record that only the constructor reads, so they must
 * run before create for the values to take effect. create and destroy_instance keep one current
 * skin and also install it as the SkinLookup. Every attribute and text lookup is reported to the
 * LookupRecorder with whether its key was found.
 */
#include "vorsk/app/gui/Skin.h"

#include <locale>
#include <map>
#include <sstream>

#include "framework/app/AppBase.h"
#include "framework/app/LookupRecorder.h"
#include "framework/graphics/DDImage.h"
#include "framework/xml/XMLParser.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"
#include "vorsk/TextParams.h"
#include "vorsk/app/ResourceManager.h"

namespace vorsk::app {

namespace {

// Built on first use as a function-local static, so the setters work even when called during
// static initialisation.
struct Settings {
  std::string attributes_file;
  std::string text_file;
  std::string manifest_path = "properties/resources.xml";
  std::string data_directory = "data/";
  Skin::Pair screen_size{0, 0};
};

Settings& settings() {
  static Settings s;
  return s;
}

// The one current skin; create and destroy_instance are its only writers apart from the
// destructor.
Skin*& current() {
  static Skin* skin = nullptr;
  return skin;
}

using Table = std::map<std::string, std::string>;

// Attributes of a start element go under section + "/" + element + "/@" +
// name (so a top-level element's read "/menu/@name"); a text goes under the
// path of the element holding it. Later entries win.
void read_table(const std::string& file, Table& table) {
  // On a missing or unreadable file the table keeps whatever it held, and the skin still comes up
  // with every lookup falling back.
  Kit::XMLParser parser;
  if (!parser.OpenFile(file)) {
    channels::error().entry() << "Cannot open skin file \"" << file << "\": "
                              << parser.GetErrorText() << std::endl;
    return;
  }
  Kit::XMLElement element;
  // Stays false for a file whose elements carry neither attributes nor text, which is what
  // triggers the "holds no entries" error below.
  bool read_any = false;
  while (parser.NextElement(&element)) {
    if (element.kind == Kit::XMLElement::KindStart) {
      // For example, a top-level element "menu" with attribute name="x" is stored under
      // "/menu/@name".
      const std::string prefix = element.section + "/" + element.value + "/@";
      for (const auto& [name, value] : element.attributes) table[prefix + name] = value;
      read_any = read_any || !element.attributes.empty();
    } else if (element.kind == Kit::XMLElement::KindText) {
      table[element.section] = element.value;
      read_any = true;
    }
  }
  // What was read stands; the damage is told with its place.
  if (parser.HasFailed())
    channels::error().entry() << "Skin file " << parser.DescribeProblem() << std::endl;
  else if (parser.EndedOpen())
    channels::warning().entry() << "Skin file " << parser.DescribeProblem() << std::endl;
  else if (!read_any)
    // An empty file would leave every text showing its key, unexplained.
    channels::error().entry() << "Skin file \"" << file << "\" holds no entries" << std::endl;
}

// Up to `most` integers, read one after the other in the "C" locale; the
// count read.
int read_ints(const std::string& text, int most, int* values) {
  // Extraction stops at the first token that is not an integer, so "10 x 20" reads one value.
  std::istringstream in(text);
  // The classic locale keeps numbers from picking up the user's digit grouping or other locale
  // formatting.
  in.imbue(std::locale::classic());
  int count = 0;
  while (count < most && in >> values[count]) ++count;
  return count;
}

// "10 20" gives (10, 20), while "10", "10 20 30" and an empty string all give (0, 0).
Skin::Pair read_pair(const std::string& text) {
  int values[3] = {};
  // A third number makes the pair invalid.
  if (read_ints(text, 3, values) != 2) return {0, 0};
  return {values[0], values[1]};
}

} // namespace

// The images map caches shared_image results by file name; entries live as long as the skin.
struct Skin::Impl {
  Table attributes;
  Table texts;
  ResourceManager* resources = nullptr;
  std::map<std::string, std::shared_ptr<Kit::DDImage>> images;
};

// ---- the instance

Skin* Skin::create(ResourceManager* resources) {
  // The new skin is installed before the old one is deleted. The old destructor clears the globals
  // only if they still point at it, so here it leaves them pointing at the new skin.
  Skin* skin = new Skin(resources);
  Skin* previous = current();
  current() = skin;
  SkinLookup::set_instance(skin);
  delete previous;
  return skin;
}

Skin* Skin::create_and_load(ResourceManager* resources, const std::string& group) {
  Skin* skin = create(resources);
  skin->load_resources(group);
  return skin;
}

Skin* Skin::instance() { return current(); }

void Skin::destroy_instance() {
  // Clearing the pointer first means the destructor's own check sees no match. It still resets
  // SkinLookup if that pointed at this skin.
  Skin* skin = current();
  current() = nullptr;
  delete skin;
}

Skin::Skin(ResourceManager* resources) : impl_(new Impl) {
  impl_->resources = resources;
  // The settings are read here once, so changing them later affects only the next create.
  const Settings& s = settings();
  if (resources != nullptr && !resources->ParseManifest(s.manifest_path))
    channels::error().entry() << "Resource manifest \"" << s.manifest_path
                              << "\" not fully read: " << resources->GetErrorText() << std::endl;
  else if (resources != nullptr && !resources->GetManifestError().empty())
    channels::warning().entry() << "Resource manifest " << resources->GetManifestError()
                                << std::endl;
  // The tables are read even when the manifest failed or there is no resource manager, so texts
  // and layout still work without resources.
  read_table(s.attributes_file, impl_->attributes);
  read_table(s.text_file, impl_->texts);
}

Skin::~Skin() {
  if (current() == this) current() = nullptr;
  // The logic goes back to the empty skin rather than to freed tables.
  if (&SkinLookup::instance() == this) SkinLookup::set_instance(nullptr);
}

// ---- settings

void Skin::set_attributes_file(const std::string& file) { settings().attributes_file = file; }
void Skin::set_text_file(const std::string& file) { settings().text_file = file; }
void Skin::set_resources_manifest_path(const std::string& path) {
  settings().manifest_path = path;
}
void Skin::set_data_directory(const std::string& path) { settings().data_directory = path; }
void Skin::set_screen_size(std::int32_t width, std::int32_t height) {
  settings().screen_size = {width, height};
}
const std::string& Skin::attributes_file() { return settings().attributes_file; }
const std::string& Skin::text_file() { return settings().text_file; }
const std::string& Skin::resources_manifest_path() { return settings().manifest_path; }
const std::string& Skin::data_directory() { return settings().data_directory; }
Skin::Pair Skin::screen_size() { return settings().screen_size; }

// ---- attributes

std::string Skin::attribute(const std::string& section, const std::string& name) const {
  // The recorder gets the exact key that was searched, whether or not it was found.
  const std::string key = attribute_key(section, name);
  const auto it = impl_->attributes.find(key);
  Kit::LookupRecorder::Record(Kit::LookupRecorder::Kind::SkinAttr, key,
                              it != impl_->attributes.end());
  return it == impl_->attributes.end() ? std::string() : it->second;
}

bool Skin::has_attribute(const std::string& section, const std::string& name) const {
  return impl_->attributes.count(attribute_key(section, name)) != 0;
}

float Skin::float_attribute(const std::string& section, const std::string& name) const {
  // A missing attribute yields an empty string, so extraction fails and the result is 0.
  std::istringstream in(attribute(section, name));
  in.imbue(std::locale::classic());
  double value = 0;
  if (!(in >> value)) return 0.0f;
  return static_cast<float>(value);
}

Skin::Pair Skin::dimensions(const std::string& section) const {
  return read_pair(attribute(section, "dimensions"));
}

Skin::Pair Skin::position(const std::string& section) const {
  return read_pair(attribute(section, "position"));
}

Skin::Pair Skin::offset(const std::string& section) const {
  return read_pair(attribute(section, "offset"));
}

Kit::Color Skin::color(const std::string& section) const {
  // Extraction that fails still writes 0 into its slot, so for "1 2 3 x" the fourth slot is
  // overwritten. That is why the alpha comes from count == 4 and not from the preset 255.
  int values[4] = {0, 0, 0, 255};
  const int count = read_ints(attribute(section, "color"), 4, values);
  // For example, "255 0 0" gives count 3 and opaque red, while "255 0" falls back to opaque black.
  if (count < 3) return Kit::Color(0, 0, 0, 255);
  return Kit::Color(values[0], values[1], values[2], count == 4 ? values[3] : 255);
}

std::string Skin::file_path(const std::string& section) const {
  // A missing "path" attribute yields just the data directory, e.g. "data/".
  return settings().data_directory + attribute(section, "path");
}

Kit::Font* Skin::font_by_path(const std::string& section) const {
  return font(attribute(section, "id"));
}

// ---- texts

const std::string* Skin::find_text(const std::string& key) const {
  const auto it = impl_->texts.find(key);
  const bool found = it != impl_->texts.end();
  Kit::LookupRecorder::Record(Kit::LookupRecorder::Kind::Text, key, found);
  return found ? &it->second : nullptr;
}

std::string Skin::text(const std::string& key) const {
  const std::string* text = find_text(key);
  // On a miss the key is returned, so untranslated texts show their key on screen.
  return text != nullptr ? *text : key;
}

std::string Skin::text_with_params(const std::string& key, const TextParams& params) const {
  const std::string* text = find_text(key);
  // The params are applied only to a found text; a missing key comes back unreplaced.
  if (text == nullptr) return key;
  std::string result = *text;
  params.apply(result);
  return result;
}

// ---- resources

Kit::ResourceManager& Skin::resources() const {
  // Every throwing resource accessor goes through here, so a skin created with a null manager
  // fails at the first such use, not at construction.
  if (impl_->resources == nullptr)
    throw_logic_error(VORSK_HERE("vorsk::app::Skin::resources"),
                      "The skin has no resource manager.");
  return *impl_->resources;
}

Kit::Image* Skin::image(const std::string& id) const {
  return resources().GetImageThrow(id).GetImage();
}

Kit::Image* Skin::image_by_path(const std::string& id) const {
  // This is the non-throwing counterpart of image and also tolerates a skin without a manager.
  return impl_->resources != nullptr ? impl_->resources->GetImage(id).GetImage() : nullptr;
}

Kit::Font* Skin::font(const std::string& id) const { return resources().GetFontThrow(id); }

std::shared_ptr<Kit::DDImage> Skin::shared_image(const std::string& file_name, bool no_cache) {
  const auto it = impl_->images.find(file_name);
  // A cached image is returned even when no_cache is set on this call.
  if (it != impl_->images.end()) return it->second;
  if (Kit::gApplication == nullptr) return nullptr;
  std::shared_ptr<Kit::DDImage> image(Kit::gApplication->GetImage(file_name, true));
  // A failed read is not cached, so the next call tries the file again. Images asked for with
  // no_cache are only held by the caller's shared pointer.
  if (image && !no_cache) impl_->images[file_name] = image;
  return image;
}

void Skin::load_resources(const std::string& group) {
  Kit::ResourceManager& manager = resources();
  // A group the manager lists as loaded is skipped, so repeated calls do not load it again.
  if (manager.mLoadedGroups.count(group) != 0) return;
  // The manager's first error names the file and what is wrong with it.
  if (!manager.LoadResources(group)) {
    // With an empty error text the message is just "Resource group: 'menu' could not be loaded";
    // otherwise ": " and the text follow.
    const std::string why = manager.GetErrorText();
    throw_runtime_error(VORSK_HERE("vorsk::app::Skin::load_resources"),
                        "Resource group: '" + group + "' could not be loaded" +
                            (why.empty() ? std::string() : ": " + why));
  }
}

ResourceManager* Skin::resource_manager() const { return impl_->resources; }

} // namespace vorsk::app
