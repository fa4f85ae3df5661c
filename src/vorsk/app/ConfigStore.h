#pragma once
// The process-wide configuration: sections named by element paths, each an
// ordered list of attributes with text values. A key names one attribute:
// section path, "/@", attribute name ("app/@dt", "sub-level/settings/@num_ways").
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vorsk/app/ConfigAttribute.h"

namespace vorsk::app {

class BasicConfigValue;

class ConfigStore {
public:
  using Entry = std::pair<std::string, ConfigAttribute>;

  // Created on first use, which happens while static configuration values register.
  static ConfigStore& instance();

  ConfigStore();
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  void register_value(BasicConfigValue* value);
  // Values normally live for the whole run; a shorter-lived one leaves here.
  void unregister_value(BasicConfigValue* value);
  // Refreshes every registered value in registration order; a conversion
  // failure stops the walk and leaves through the caller.
  void refresh_values();

  // Replaces every section with the file's content. False only when the file
  // cannot be opened; a syntax error ends the reading and keeps what was read.
  bool load_file(const std::string& path);
  // Writes every section; failures stay silent (the result is always true).
  bool save_file(const std::string& path) const;

  // The first attribute of that name in the section, or null.
  Entry* find(const std::string& key);
  const Entry* find(const std::string& key) const;
  bool has(const std::string& key) const { return find(key) != nullptr; }
  // Appends without looking for an existing attribute of the name.
  void add(const std::string& key, const ConfigAttribute& value);

  // The stored value read as T, or the default when the key is absent.
  template <class T>
  T get(const std::string& key, T default_value) const {
    const Entry* entry = find(key);
    return entry ? entry->second.as<T>() : default_value;
  }
  // An existing value is replaced by the plain text form (bools as "1"/"0");
  // a missing one is added in its assigned form (bools as "true"/"false").
  template <class T>
  void set(const std::string& key, const T& value) {
    if (Entry* entry = find(key)) {
      entry->second.set_text(replacement_text(value));
    } else {
      ConfigAttribute attribute;
      attribute = value;
      add(key, attribute);
    }
  }

  float get_float(const std::string& key, float default_value) const {
    return get<float>(key, default_value);
  }
  bool get_bool(const std::string& key, bool default_value) const {
    return get<bool>(key, default_value);
  }
  int get_int(const std::string& key, int default_value) const {
    return get<int>(key, default_value);
  }
  void set_bool(const std::string& key, bool value) { set<bool>(key, value); }
  void set_int(const std::string& key, int value) { set<int>(key, value); }

  using Sections = std::map<std::string, std::vector<Entry>>;
  const Sections& sections() const { return sections_; }

private:
  static std::string replacement_text(bool value) { return value ? "1" : "0"; }
  static std::string replacement_text(int value) { return ConfigAttribute::to_text(value); }
  static std::string replacement_text(unsigned int value) {
    return ConfigAttribute::to_text(value);
  }
  static std::string replacement_text(float value) { return ConfigAttribute::to_text(value); }
  static std::string replacement_text(const std::string& value) { return value; }
  static std::string replacement_text(const char* value) { return value ? value : ""; }

  std::vector<BasicConfigValue*> values_;
  Sections sections_;
};

} // namespace vorsk::app
