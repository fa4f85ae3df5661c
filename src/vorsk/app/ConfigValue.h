#pragma once
// Tunables declared where they are used: a static object with a key, a type
// and a compiled-in default, registered with the configuration store when it
// is constructed. After the file is loaded, the store's refresh writes the
// default of every missing key, so the file saved next holds every key.
#include <string>

#include "vorsk/app/ConfigStore.h"

namespace vorsk::app {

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
  ConfigValueReadOnly(const char* key, const T& default_value)
      : default_(default_value), value_(), key_(key) {
    ConfigStore::instance().register_value(this);
  }
  ~ConfigValueReadOnly() override { ConfigStore::instance().unregister_value(this); }
  ConfigValueReadOnly(const ConfigValueReadOnly&) = delete;
  ConfigValueReadOnly& operator=(const ConfigValueReadOnly&) = delete;

  void refresh() override {
    ConfigStore& store = ConfigStore::instance();
    if (!store.has(key_)) store.set<T>(key_, default_);
    value_ = store.get<T>(key_, T());
  }

  T value() const { return value_; }
  operator T() const { return value_; }
  const std::string& key() const { return key_; }
  const T& default_value() const { return default_; }

private:
  T default_;
  T value_;
  std::string key_;
};

// Caches nothing: every read goes to the store, so changes made through the
// store show at once.
template <class T>
class ConfigValue : public BasicConfigValue {
public:
  ConfigValue(const char* key, const T& default_value) : default_(default_value), key_(key) {
    ConfigStore::instance().register_value(this);
  }
  ~ConfigValue() override { ConfigStore::instance().unregister_value(this); }
  ConfigValue(const ConfigValue&) = delete;
  ConfigValue& operator=(const ConfigValue&) = delete;

  void refresh() override {
    ConfigStore& store = ConfigStore::instance();
    if (!store.has(key_)) store.set<T>(key_, default_);
  }

  T get() const { return ConfigStore::instance().get<T>(key_, default_); }
  void set(const T& value) { ConfigStore::instance().set<T>(key_, value); }
  const std::string& key() const { return key_; }
  const T& default_value() const { return default_; }

private:
  T default_;
  std::string key_;
};

} // namespace vorsk::app
