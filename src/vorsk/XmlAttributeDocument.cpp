/*
 * Reads an XML file into a flat map of attribute values and answers typed lookups from it. load
 * clears all earlier state and then fills the map, keyed by element path, "/@" and attribute name.
 * The getters only read that map: a missing key gives the default, and a number that will not
 * convert throws an error that names its place and value.
 */
#include "vorsk/XmlAttributeDocument.h"

#include "framework/xml/XMLParser.h"
#include "vorsk/Failure.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigAttribute.h"

namespace vorsk {

XmlAttributeDocument::XmlAttributeDocument() = default;

bool XmlAttributeDocument::load(const std::string& path) {
  // Cleared first, so a load that cannot open the file leaves an empty table and no error from an
  // earlier file.
  values_.clear();
  error_.clear();
  path_ = path;
  why_not_loaded_.clear();
  Kit::XMLParser parser;
  if (!parser.OpenFile(path)) {
    why_not_loaded_ = is_directory(path) ? "is a folder" : "cannot be read: " + unreadable_reason(path);
    return false;
  }
  Kit::XMLElement element;
  while (parser.NextElement(&element)) {
    // Only start elements are used; end and other elements add nothing.
    if (element.kind != Kit::XMLElement::KindStart) continue;
    std::string full = element.section + "/" + element.value + "/@";
    // Everything up to the first slash is dropped: section "root/level" with element "sub-levels"
    // gives full "root/level/sub-levels/@" and prefix "level/sub-levels/@".
    std::string prefix = full.substr(full.find('/') + 1);
    // A later element with the same path replaces the earlier values.
    for (const auto& [name, value] : element.attributes) values_[prefix + name] = value;
  }
  if (parser.HasFailed()) error_ = parser.GetErrorText();
  // The values read before the damage stand; the file and line are told.
  const std::string problem = parser.DescribeProblem();
  // The problem is logged even though load still returns true.
  if (!problem.empty()) channels::warning().entry() << "XML file " << problem << std::endl;
  return true;
}

namespace {

// The conversion failures' own words, as the configuration's values say them.
const char* cannot_convert(int) { return "Cannot convert value to Int"; }
const char* cannot_convert(unsigned int) { return "Cannot convert value to UInt"; }
const char* cannot_convert(float) { return "Cannot convert value to float"; }

// A value quoted for a message: a damaged file may hold anything there.
std::string quoted(const std::string& value) {
  constexpr std::size_t most = 40;
  std::string shown;
  // Control characters become '?', and at most 40 characters are shown. A longer value ends in
  // "..." inside the quotes.
  for (char c : value.substr(0, most)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return "\"" + shown + (value.size() > most ? "...\"" : "\"");
}

} // namespace

std::string XmlAttributeDocument::place(const std::string& key) const {
  // The last "/@" splits the key: "level/sub/@storage" gives section "level/sub" and attribute
  // "storage". A key without "/@" gives an empty section and the whole key as the attribute.
  const std::size_t at = key.rfind("/@");
  const std::string section = at == std::string::npos ? std::string() : key.substr(0, at);
  const std::string attribute = at == std::string::npos ? key : key.substr(at + 2);
  return path_ + ", section " + section + ", attribute " + attribute;
}

template <class T>
T XmlAttributeDocument::get(const std::string& key, T default_value) const {
  auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  // The value-initialized value also selects the cannot_convert overload by type, so a failed read
  // names the target type.
  T value{};
  if (app::ConfigAttribute(it->second).read(value)) return value;
  // Which file and which attribute, or nobody can mend it.
  throw_domain_error(VORSK_HERE("vorsk::XmlAttributeDocument::get"),
                     std::string(cannot_convert(value)) + ": " + place(key) + ", value " +
                         quoted(it->second));
}

std::string XmlAttributeDocument::get_string(const std::string& key,
                                             const std::string& default_value) const {
  auto it = values_.find(key);
  // The raw text is returned unconverted, so this getter never throws on content.
  return it == values_.end() ? default_value : it->second;
}

int XmlAttributeDocument::get_int(const std::string& key, int default_value) const {
  return get<int>(key, default_value);
}

unsigned int XmlAttributeDocument::get_unsigned(const std::string& key,
                                                unsigned int default_value) const {
  return get<unsigned int>(key, default_value);
}

float XmlAttributeDocument::get_float(const std::string& key, float default_value) const {
  return get<float>(key, default_value);
}

} // namespace vorsk
