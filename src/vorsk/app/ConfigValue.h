#pragma once
// Tunables declared where they are used: a static object with a key, a type
// and a compiled-in default, registered with the configuration store when it
// is constructed. After the file is loaded, the store's refresh writes the
// default of every missing key, so the file saved next holds every key.
#include <functional>
#include <string>
#include <utility>

#include "vorsk/app/ConfigStore.h"

namespace vorsk::app {

// What a value must be to be used: given the value read, why it cannot be
// ("is not within 0..100"), or nothing when it can. A value that does not read
// as its type, or that its rule objects to, gives way to the default with a
// warning (ConfigStore::get_usable).
template <class T>
using ConfigRule = std::function<std::string(const T&)>;

template <class T>
ConfigRule<T> config_range(T low, T high) {
  return [low, high](const T& value) {
    if (low <= value && value <= high) return std::string();
    ConfigAttribute from, to;
    from = low;
    to = high;
    return "is not within " + from.text() + ".." + to.text();
  };
}

// Letters, digits, '_' and '-', at least one: a value that goes into a file
// name can then name no other folder.
ConfigRule<std::string> config_plain_name();

class BasicConfigValue {
public:
  virtual ~BasicConfigValue() = default;
  // Brings the value into line with the store.
  virtual void refresh() = 0;
};

// Reads the store once per run, at the refresh; later changes of the store
// do not reach it. Zero, false or empty before the refresh.
template <class T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
  ConfigValueReadOnly(const char* key, const T& default_value, ConfigRule<T> rule = nullptr)
      : default_(default_value), value_(), key_(key), rule_(std::move(rule)) {
    ConfigStore::instance().register_value(this);
  }
  ~ConfigValueReadOnly() override { ConfigStore::instance().unregister_value(this); }
  ConfigValueReadOnly(const ConfigValueReadOnly&) = delete;
  ConfigValueReadOnly& operator=(const ConfigValueReadOnly&) = delete;

  void refresh() override {
    ConfigStore& store = ConfigStore::instance();
    if (!store.has(key_)) store.set<T>(key_, default_);
    value_ = store.get_usable<T>(key_, default_, [this](const T& v) { return objection(v); });
  }

  // For a value that only its user can judge (a file it names is missing):
  // told as get_usable tells it, and the default is used from now on.
  void fall_back(const std::string& why) {
    ConfigStore& store = ConfigStore::instance();
    ConfigAttribute text, used;
    text = value_;
    used = default_;
    store.warn_unusable(key_, text.text(), why, used.text());
    store.set<T>(key_, default_);
    value_ = default_;
  }

  T value() const { return value_; }
  operator T() const { return value_; }
  const std::string& key() const { return key_; }
  const T& default_value() const { return default_; }

private:
  std::string objection(const T& value) const { return rule_ ? rule_(value) : std::string(); }

  T default_;
  T value_;
  std::string key_;
  ConfigRule<T> rule_;
};

// Caches nothing: every read goes to the store, so changes made through the
// store show at once.
template <class T>
class ConfigValue : public BasicConfigValue {
public:
  ConfigValue(const char* key, const T& default_value, ConfigRule<T> rule = nullptr)
      : default_(default_value), key_(key), rule_(std::move(rule)) {
    ConfigStore::instance().register_value(this);
  }
  ~ConfigValue() override { ConfigStore::instance().unregister_value(this); }
  ConfigValue(const ConfigValue&) = delete;
  ConfigValue& operator=(const ConfigValue&) = delete;

  // What the store holds from then on reads as T and suits the rule.
  void refresh() override {
    ConfigStore& store = ConfigStore::instance();
    if (!store.has(key_)) store.set<T>(key_, default_);
    store.get_usable<T>(key_, default_,
                        [this](const T& v) { return rule_ ? rule_(v) : std::string(); });
  }

  T get() const { return ConfigStore::instance().get<T>(key_, default_); }
  void set(const T& value) { ConfigStore::instance().set<T>(key_, value); }
  const std::string& key() const { return key_; }
  const T& default_value() const { return default_; }

private:
  T default_;
  std::string key_;
  ConfigRule<T> rule_;
};

} // namespace vorsk::app
