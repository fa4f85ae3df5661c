#pragma once
// The hash table behind the streams' registries: keys are addresses or
// reference keys, never zero, so zero marks a free slot. One flat array,
// probed in a line, sized at the first key by a hint (a stream is mostly
// about as large as the last one) and handed on, emptied, to the next table
// of its kind: a game saved and loaded again and again allocates none.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/sync.h"

namespace vorsk::io::stream {

template <class Key, class Value>
class RegistryTable {
  static_assert(std::is_pointer<Key>::value || std::is_integral<Key>::value,
                "keys are addresses or numbers");

public:
  RegistryTable() = default;
  ~RegistryTable() { hand_on(); }
  RegistryTable(const RegistryTable&) = delete;
  RegistryTable& operator=(const RegistryTable&) = delete;

  std::size_t size() const { return size_; }

  // Keys to make room for when the first one comes.
  void expect(std::size_t count) { expected_ = count; }

  // Forgets every key; the memory stays for the next use.
  void clear() {
    if (size_ == 0) return;
    for (Slot& slot : slots_) slot = Slot();
    size_ = 0;
  }

  Value* find(Key key) {
    if (slots_.empty() || key == Key()) return nullptr;
    for (std::size_t i = home(key);; i = next(i)) {
      Slot& slot = slots_[i];
      if (slot.key == key) return &slot.value;
      if (slot.key == Key()) return nullptr;
    }
  }
  const Value* find(Key key) const { return const_cast<RegistryTable*>(this)->find(key); }

  // The value under the key (a new one holds `value`), and whether it is new.
  // A zero key is never stored.
  std::pair<Value*, bool> insert(Key key, Value value) {
    if (key == Key()) return {nullptr, false};
    if ((size_ + 1) * 2 > slots_.size())
      rebuild(slots_.empty() ? capacity_for(expected_) : slots_.size() * 2);
    std::size_t i = home(key);
    for (; slots_[i].key != Key(); i = next(i))
      if (slots_[i].key == key) return {&slots_[i].value, false};
    slots_[i].key = key;
    slots_[i].value = std::move(value);
    ++size_;
    return {&slots_[i].value, true};
  }

  void erase(Key key) {
    if (slots_.empty() || key == Key()) return;
    std::size_t hole = home(key);
    for (; slots_[hole].key != key; hole = next(hole))
      if (slots_[hole].key == Key()) return;
    // Later keys of the same run move back into the hole, so that no search
    // stops short of them.
    for (std::size_t i = next(hole); slots_[i].key != Key(); i = next(i)) {
      const std::size_t h = home(slots_[i].key);
      const bool stays = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
      if (stays) continue;
      slots_[hole] = std::move(slots_[i]);
      hole = i;
    }
    slots_[hole] = Slot();
    --size_;
  }

  template <class F>
  void for_each(F f) {
    for (Slot& slot : slots_)
      if (slot.key != Key()) f(slot.key, slot.value);
  }

private:
  struct Slot {
    Key key = Key();
    Value value = Value();
  };

  // At most half full.
  static std::size_t capacity_for(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    return capacity;
  }

  std::size_t home(Key key) const {
    std::uint64_t bits;
    if constexpr (std::is_pointer<Key>::value)
      bits = reinterpret_cast<std::uintptr_t>(key);
    else
      bits = static_cast<std::uint64_t>(key);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  // Empty slots a finished table left; never destroyed, as tables finish in
  // static destructors too.
  struct Spare {
    platform::CriticalSection lock;
    std::vector<Slot> slots;
  };
  static Spare& spare() {
    static auto* s = new Spare;
    return *s;
  }
  // Larger tables are freed rather than kept for the whole process.
  static constexpr std::size_t largest_spare = (std::size_t(1) << 20) / sizeof(Slot);

  void hand_on() {
    if (slots_.empty() || slots_.size() > largest_spare) return;
    clear();
    Spare& s = spare();
    platform::CriticalSectionGuard guard(s.lock);
    if (s.slots.size() < slots_.size()) s.slots.swap(slots_);
  }

  // The spare slots when they fit the capacity without being far too many.
  bool take_spare(std::size_t capacity) {
    Spare& s = spare();
    platform::CriticalSectionGuard guard(s.lock);
    if (s.slots.size() < capacity || s.slots.size() > capacity * 4) return false;
    slots_.swap(s.slots);
    return true;
  }

  void rebuild(std::size_t capacity) {
    if (slots_.empty() && take_spare(capacity)) return;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    size_ = 0;
    for (Slot& slot : old)
      if (slot.key != Key()) insert(slot.key, std::move(slot.value));
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::size_t expected_ = 0;
};

} // namespace vorsk::io::stream
