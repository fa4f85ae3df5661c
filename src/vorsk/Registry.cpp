/*
 * Keeps BasicRegistry's per-stream key and factory tables. On writing, write_reference gives each
 * new address the next key from 2 up and writes the key; the factory record, through the
 * subclass's write_factory, goes out only until one write of that key succeeds. On reading,
 * read_reference turns a bound key back into its object and otherwise reads a factory record; the
 * caller then binds the new object with bind_reference. Table sizes pass from one registry to the
 * next through process-wide counters.
 */
#include "vorsk/Registry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "vorsk/AbstractFactory.h"
#include "vorsk/Log.h"

namespace vorsk::io {

namespace {

// Size hint used before any registry has recorded one; also the reservation for written type
// names.
constexpr std::size_t initial_buckets = 100;

// Keys the last registry of the process wrote and read: a stream is mostly
// written or read many times at about the same size (the running game's save).
std::atomic<std::size_t> last_written{initial_buckets};
std::atomic<std::size_t> last_read{initial_buckets};
// Cap on a remembered size, so one very large stream cannot set an oversized hint for every later
// table.
constexpr std::size_t largest_expected = 1 << 16;

// Copies text, cut to size-1 characters and NUL-terminated, then appends the base ErrorInfo text
// after it and returns the total length; e.g. size 10 and a 34-character text leave 9 characters
// and only 1 byte for the base part.
std::size_t format_text_then(const ErrorInfo& info, const char* text, char* buffer,
                             std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return n + info.ErrorInfo::format(buffer + n, size - n);
}

} // namespace

void Registry::reset() {
  clear_references();
  clear_factories();
}

BasicRegistry::BasicRegistry() {
  read_references_.expect(last_read.load(std::memory_order_relaxed));
  keys_.expect(last_written.load(std::memory_order_relaxed));
  written_names_.reserve(initial_buckets);
}

BasicRegistry::~BasicRegistry() { remember_sizes(); }

void BasicRegistry::remember_sizes() {
  if (keys_.size())
    last_written.store(std::min(keys_.size(), largest_expected), std::memory_order_relaxed);
  if (read_references_.size())
    last_read.store(std::min(read_references_.size(), largest_expected), std::memory_order_relaxed);
}

// Sizes are recorded before clearing, since a cleared table reports 0 and would leave nothing to
// remember.
void BasicRegistry::clear_references() {
  remember_sizes();
  read_references_.clear();
  keys_.clear();
  written_keys_.clear();
  // Keys restart at 2, so rewriting the same objects in the same order gives the same keys.
  next_key_ = first_tracked_key;
}

void BasicRegistry::clear_factories() {
  factories_.clear();
  written_names_.clear();
}

// Example: the first write of A inserts key 2 and moves next_key_ to 3; a second write of A finds
// key 2 already marked and returns false, so no body follows. Untracked objects always write key 1
// and a factory record; a null object writes 0 and returns false.
bool BasicRegistry::write_reference(OStream& out, const void* object, const std::string& type_name,
                                    bool untracked) {
  std::int32_t key = key_none;
  if (untracked) {
    key = key_untracked;
  } else if (object) {
    auto found = keys_.insert(object, next_key_);
    if (found.second) ++next_key_;
    key = *found.first;
  }
  out.write_int32(key);
  if (!out.good()) return false;
  const auto index = static_cast<std::size_t>(key);
  if (!untracked && (key == key_none || (index < written_keys_.size() && written_keys_[index])))
    return false;
  // When the factory record fails, the key stays unmarked, so a later write of the same object
  // writes it again.
  if (!write_factory(out, type_name)) return false;
  if (!untracked) {
    if (index >= written_keys_.size())
      written_keys_.resize(std::max(index + 1, written_keys_.size() * 2));
    written_keys_[index] = true;
  }
  return true;
}

// A zero key returns false with key left 0; a bound key of the expected kind returns its object
// and false; an untracked or unbound key reads the factory record and returns true.
bool BasicRegistry::read_reference(IStream& in, ReferencePair& pair, std::int32_t& key) {
  key = key_none;
  std::int32_t read_key = 0;
  read_int32(in, read_key);
  if (!in.good() || read_key == key_none) return false;
  key = read_key;
  if (read_key != key_untracked) {
    if (const Binding* found = read_references_.find(read_key)) {
      // A key of one kind of record read back as another would be a bad cast.
      if (found->kind != pair.kind) {
        TextualErrorInfo info("Reference to a record of another kind.");
        in.setstate(Stream::failbit, &info);
        return false;
      }
      pair.object = found->object;
      return false;
    }
  }
  // Missing factories are reported only when the caller forced none; a forced factory is kept over
  // the one read.
  AbstractFactory* factory = read_factory(in, pair.factory == nullptr);
  if (!in.good()) return false;
  if (!pair.factory) pair.factory = factory;
  return true;
}

void BasicRegistry::bind_reference(void* object, std::int32_t key, RecordKind kind) {
  // No record ever names key 0 back, so binding it would be pointless.
  if (key == key_untracked || key == key_none) return;
  // A key bound again takes the newer object and kind.
  auto bound = read_references_.insert(key, Binding{object, kind});
  if (!bound.second) *bound.first = Binding{object, kind};
}

void BasicRegistry::unbind_reference(std::int32_t key) {
  if (key == key_untracked) return;
  read_references_.erase(key);
}

// Consumes the factory record exactly where read_reference would read one, without binding
// anything.
bool BasicRegistry::skip_reference(IStream& in) {
  std::int32_t key = 0;
  read_int32(in, key);
  if (!in.good() || key == key_none) return false;
  if (key == key_untracked || !read_references_.find(key)) read_factory(in, false);
  return true;
}

std::int32_t BasicRegistry::written_number(const std::string& type_name) const {
  auto found = written_names_.find(type_name);
  // Numbers start at 1, so 0 can mean not yet written.
  return found == written_names_.end() ? 0 : found->second;
}

void BasicRegistry::write_new_name(OStream& out, const std::string& type_name) {
  out.write(type_name.data(), type_name.size());
  // The name is numbered only once its bytes are out; the first name gets 1.
  if (out.good()) written_names_.emplace(type_name, names_written() + 1);
}

AbstractFactory* BasicRegistry::read_name(IStream& in, std::int32_t length, bool report_missing) {
  // The unsigned comparison also rejects negative lengths, e.g. -1 becomes larger than the limit.
  if (length == 0 ||
      static_cast<std::uint32_t>(length) > static_cast<std::uint32_t>(max_factory_name_length)) {
    channels::io_error().entry() << "Invalid factory name length (" << length << ")." << std::endl;
    InvalidFactoryNameLengthError info(length);
    in.setstate(Stream::failbit, &info);
    return nullptr;
  }
  std::string name(static_cast<std::size_t>(length), '\0');
  std::size_t got = 0;
  try {
    got = in.read(&name[0], name.size());
  } catch (...) {
    channels::io_error().entry() << "Reading factory name failed." << std::endl;
    throw;
  }
  if (got != name.size()) {
    channels::io_error().entry() << "Reading factory name failed." << std::endl;
    return nullptr;
  }
  AbstractFactory* factory = find_factory(name);
  // Kept even when unknown, so that numbers stay aligned with the writer's.
  factories_.push_back(factory);
  if (!factory && report_missing)
    channels::io_warning().entry() << '`' << name << "' factory not found." << std::endl;
  return factory;
}

AbstractFactory* BasicRegistry::factory_by_number(IStream& in, std::int32_t number) {
  // Example: with 3 factories read, number 3 maps to index 2, while 0 or 4 fail the stream.
  if (number >= 1 && number <= factories_read())
    return factories_[static_cast<std::size_t>(number - 1)];
  channels::io_error().entry() << "Invalid factory id (" << number
                               << ") while loading object. There are " << factories_read()
                               << " factories loaded at the time." << std::endl;
  InvalidFactoryIdError info(number, factories_read());
  in.setstate(Stream::failbit, &info);
  return nullptr;
}

std::size_t InvalidFactoryNameLengthError::format(char* buffer, std::size_t size) const {
  char text[64];
  std::snprintf(text, sizeof text, "Invalid factory name length (%d).", static_cast<int>(length_));
  return format_text_then(*this, text, buffer, size);
}

std::size_t InvalidFactoryIdError::format(char* buffer, std::size_t size) const {
  char text[160];
  std::snprintf(
      text, sizeof text,
      "Invalid factory id (%d) while loading object. There are %d factories loaded at this time.",
      static_cast<int>(number_), static_cast<int>(count_));
  return format_text_then(*this, text, buffer, size);
}

} // namespace vorsk::io
