#pragma once
// What the game logic and the game data read of the skin: texts of the
// language table and attributes of the skin file. The application layer's
// skin implements it and installs itself as the process-wide instance; tests
// install a `MemorySkin`.
#include <map>
#include <string>

namespace vorsk {

class SkinLookup {
public:
  virtual ~SkinLookup();

  // The text stored under the key ("menu/bonus_word", "menu/bonuses/stop");
  // the key itself when the table has no such text.
  virtual std::string text(const std::string& key) const = 0;

  // The value stored under path + "/@" + name; empty when there is none.
  virtual std::string attribute(const std::string& path, const std::string& name) const = 0;

  // Whether path + "/@" + name is stored.
  virtual bool has_attribute(const std::string& path, const std::string& name) const = 0;

  // The same text as `attribute`.
  std::string string_attribute(const std::string& path, const std::string& name) const;

  // The leading decimal integer of `attribute`: 0 for a missing or
  // non-numeric value, clamped to the int range.
  int int_attribute(const std::string& path, const std::string& name) const;

  // The installed skin. Until one is installed, an empty skin answers (every
  // text is its key, every attribute is missing).
  static const SkinLookup& instance();

  // Installs `skin` (not owned; null goes back to the empty skin) and
  // returns the one installed before.
  static const SkinLookup* set_instance(const SkinLookup* skin);

  // The key under which an attribute is stored: path + "/@" + name.
  static std::string attribute_key(const std::string& path, const std::string& name);
};

// A skin held in two maps, for tests and tools.
class MemorySkin : public SkinLookup {
public:
  std::string text(const std::string& key) const override;
  std::string attribute(const std::string& path, const std::string& name) const override;
  bool has_attribute(const std::string& path, const std::string& name) const override;

  void set_text(const std::string& key, const std::string& value);
  void erase_text(const std::string& key);
  void set_attribute(const std::string& path, const std::string& name, const std::string& value);
  void erase_attribute(const std::string& path, const std::string& name);
  void clear();

private:
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::string> attributes_;
};

// Installs a skin for the lifetime of the guard and puts the previous one back.
class ScopedSkin {
public:
  explicit ScopedSkin(const SkinLookup& skin) : previous_(SkinLookup::set_instance(&skin)) {}
  ~ScopedSkin() { SkinLookup::set_instance(previous_); }
  ScopedSkin(const ScopedSkin&) = delete;
  ScopedSkin& operator=(const ScopedSkin&) = delete;

private:
  const SkinLookup* previous_;
};

} // namespace vorsk
