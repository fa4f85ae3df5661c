/*
 * Implements the process-wide skin lookup. A single static pointer holds the installed skin, and
 * instance() falls back to a function-local empty MemorySkin while none is installed. The typed
 * readers go through the virtual attribute(). MemorySkin answers from two ordered maps, and keys
 * every attribute through attribute_key so that lookup, has_attribute, set and erase all use the
 * same key.
 */
#include "vorsk/SkinLookup.h"

#include <climits>
#include <cstdlib>

namespace vorsk {

namespace {

const MemorySkin& empty_skin() {
  // A function-local static is built on first use, so instance() can answer even before any skin
  // has been installed.
  static const MemorySkin skin;
  return skin;
}

// Not owned: set_instance only swaps this pointer, so the installed skin must outlive its
// installation.
const SkinLookup* installed = nullptr;

} // namespace

SkinLookup::~SkinLookup() = default;

std::string SkinLookup::string_attribute(const std::string& path, const std::string& name) const {
  return attribute(path, name);
}

int SkinLookup::int_attribute(const std::string& path, const std::string& name) const {
  const std::string value = attribute(path, name);
  // strtol rather than atoi: same reading of the leading digits, but an
  // out-of-range value is clamped instead of undefined.
  const long parsed = std::strtol(value.c_str(), nullptr, 10);
  // These checks only matter where long is wider than int; strtol itself already clamps to the
  // long range.
  if (parsed > INT_MAX) return INT_MAX;
  if (parsed < INT_MIN) return INT_MIN;
  return static_cast<int>(parsed);
}

const SkinLookup& SkinLookup::instance() { return installed ? *installed : empty_skin(); }

const SkinLookup* SkinLookup::set_instance(const SkinLookup* skin) {
  const SkinLookup* previous = installed;
  installed = skin;
  return previous;
}

std::string SkinLookup::attribute_key(const std::string& path, const std::string& name) {
  // Example: path "menu/bonus" and name "count" give the key "menu/bonus/@count".
  return path + "/@" + name;
}

std::string MemorySkin::text(const std::string& key) const {
  const auto found = texts_.find(key);
  return found == texts_.end() ? key : found->second;
}

std::string MemorySkin::attribute(const std::string& path, const std::string& name) const {
  const auto found = attributes_.find(attribute_key(path, name));
  return found == attributes_.end() ? std::string() : found->second;
}

bool MemorySkin::has_attribute(const std::string& path, const std::string& name) const {
  // Unlike attribute(), this tells a stored empty value apart from a missing one.
  return attributes_.count(attribute_key(path, name)) != 0;
}

void MemorySkin::set_text(const std::string& key, const std::string& value) { texts_[key] = value; }

void MemorySkin::erase_text(const std::string& key) { texts_.erase(key); }

void MemorySkin::set_attribute(const std::string& path, const std::string& name,
                               const std::string& value) {
  attributes_[attribute_key(path, name)] = value;
}

void MemorySkin::erase_attribute(const std::string& path, const std::string& name) {
  attributes_.erase(attribute_key(path, name));
}

void MemorySkin::clear() {
  texts_.clear();
  attributes_.clear();
}

} // namespace vorsk
