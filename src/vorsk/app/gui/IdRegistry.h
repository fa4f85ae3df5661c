#pragma once
// The framework reports to its listeners by widget id. Each wrapper class
// keeps one process-wide registry: the ids it issued (1, 2, ... never
// reused), the wrappers they belong to, and the one listener that turns the
// id-based callbacks into calls on the right wrapper. A late callback for a
// destroyed wrapper finds no entry.
#include <cstdint>
#include <map>

namespace vorsk::app::impl {

template <class Wrapper, class Listener>
class IdRegistry {
public:
  static IdRegistry& instance() {
    static IdRegistry registry;
    return registry;
  }
  int32_t issue() { return ++counter_; }
  void add(int32_t id, Wrapper* wrapper) { wrappers_[id] = wrapper; }
  void remove(int32_t id) { wrappers_.erase(id); }
  Wrapper* find(int32_t id) const {
    const auto it = wrappers_.find(id);
    return it != wrappers_.end() ? it->second : nullptr;
  }
  Listener* listener() { return &listener_; }

private:
  IdRegistry() = default;
  std::map<int32_t, Wrapper*> wrappers_;
  Listener listener_;
  int32_t counter_ = 0;
};

} // namespace vorsk::app::impl
