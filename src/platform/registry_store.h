#pragma once
// The registry's keys and values in memory, and their text form. Internal to
// the platform: callers use platform/registry.h.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/registry.h"

namespace platform::registry {

// The form paths and names are compared in.
std::string fold(const std::string& s);

// error_success for a full path ("HKEY_LOCAL_MACHINE\SOFTWARE\...") whose
// first element names a root and whose elements are neither empty nor longer
// than max_key_name; else the code to refuse it with.
Status check_full_path(const std::string& path);

// The full path of a root; empty for another key.
const char* root_name(Key root);

struct Value {
  std::string name;
  std::uint32_t type = reg_none;
  std::string data;
};

class Store {
public:
  bool has_key(const std::string& path) const;
  // Creates the key and every key above it; true when one of them was new.
  // The path must have passed check_full_path.
  bool create_key(const std::string& path);
  // Null when the key or the value is missing.
  const Value* find_value(const std::string& path, const std::string& name) const;
  // Sets a value of an existing key; true when that changed the store.
  bool set_value(const std::string& path, const std::string& name, std::uint32_t type,
                 const std::string& data);
  // True when the value existed.
  bool delete_value(const std::string& path, const std::string& name);

  // The store remembers what the three calls above changed since
  // forget_changes, so that a save can lay this process's changes over a
  // file other processes wrote meanwhile, and leave their values alone.
  // Makes the same changes in another store: the keys this one made, the
  // values it set as they are now, the values it deleted deleted.
  void apply_changes_to(Store* other) const;
  void forget_changes();

  // The text form, which keeps every byte of names and data.
  std::string to_text() const;
  // Reads the text form into an empty store; false with the reason (and the
  // store empty) when the text is damaged.
  bool read_text(const std::string& text, std::string* reason);

private:
  // A key holds its own name only, so that memory grows with the text.
  struct Node {
    std::string name; // spelt as when it was made
    std::map<std::string, Node> children; // by folded name
    std::map<std::string, Value> values;  // by folded name
  };
  const Node* find(const std::string& path) const;
  // The key, made with the keys above it when missing; *created tells
  // whether a key was made (a root never counts).
  Node* make(const std::string& path, bool* created);
  static bool set(Node* node, const std::string& name, std::uint32_t type,
                  const std::string& data);
  static void write(const Node& node, const std::string& path, std::string& out);

  Node top_; // the roots are its children

  // The last change of each value, by folded path and folded name: the value
  // as set, or that it was deleted.
  struct Change {
    std::string path, name;
    bool deleted = false;
    std::uint32_t type = reg_none;
    std::string data;
  };
  std::map<std::string, std::string> changed_keys_; // by folded path
  std::map<std::pair<std::string, std::string>, Change> changed_values_;
};

} // namespace platform::registry
