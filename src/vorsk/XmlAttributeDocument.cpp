#include "vorsk/XmlAttributeDocument.h"

#include "framework/xml/XMLParser.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigAttribute.h"

namespace vorsk {

XmlAttributeDocument::XmlAttributeDocument() = default;

bool XmlAttributeDocument::load(const std::string& path) {
  values_.clear();
  error_.clear();
  Kit::XMLParser parser;
  if (!parser.OpenFile(path)) return false;
  Kit::XMLElement element;
  while (parser.NextElement(&element)) {
    if (element.kind != Kit::XMLElement::KindStart) continue;
    std::string full = element.section + "/" + element.value + "/@";
    std::string prefix = full.substr(full.find('/') + 1);
    // A later element with the same path replaces the earlier values.
    for (const auto& [name, value] : element.attributes) values_[prefix + name] = value;
  }
  if (parser.HasFailed()) error_ = parser.GetErrorText();
  // The values read before the damage stand; the file and line are told.
  const std::string problem = parser.DescribeProblem();
  if (!problem.empty()) channels::warning().entry() << "XML file " << problem << std::endl;
  return true;
}

template <class T>
T XmlAttributeDocument::get(const std::string& key, T default_value) const {
  auto it = values_.find(key);
  if (it == values_.end()) return default_value;
  return app::ConfigAttribute(it->second).as<T>();
}

std::string XmlAttributeDocument::get_string(const std::string& key,
                                             const std::string& default_value) const {
  auto it = values_.find(key);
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
