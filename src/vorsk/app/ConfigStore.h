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
  // The file last loaded (or tried), which warnings about its values name.
  const std::string& file_path() const { return file_path_; }
  // Writes every section in place of the file, whole or not at all; false
  // when that failed, with the system's reason in `why` ("Access is denied.").
  bool save_file(const std::string& path, std::string* why = nullptr) const;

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

  // The key's stored value as T when it reads as T and `why_not` (given the
  // value) has no objection; otherwise the default, which replaces the stored
  // text, with a warning that names the file, the section, the attribute, the
  // value, what is wrong with it and what is used instead. A missing key is
  // the default too, quietly.
  template <class T, class WhyNot>
  T get_usable(const std::string& key, const T& default_value, const WhyNot& why_not) {
    const Entry* entry = find(key);
    if (entry == nullptr) return default_value;
    T value{};
    std::string why = entry->second.read(value) ? std::string(why_not(value)) : unreadable(value);
    if (why.empty()) return value;
    ConfigAttribute used;
    used = default_value;
    warn_unusable(key, entry->second.text(), why, used.text());
    set<T>(key, default_value);
    return default_value;
  }
  // The warning of get_usable, for a value found unusable elsewhere.
  void warn_unusable(const std::string& key, const std::string& text, const std::string& why,
                     const std::string& used) const;

  using Sections = std::map<std::string, std::vector<Entry>>;
  const Sections& sections() const { return sections_; }

private:
  static std::string unreadable(bool) { return "is neither true nor false"; }
  static std::string unreadable(const std::string&) { return std::string(); }
  template <class Number>
  static std::string unreadable(Number) {
    return "is not a number";
  }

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
  std::string file_path_;
};

} // namespace vorsk::app
