#pragma once

#include <cstdint>

namespace Kit {

// Hears a list's clicks and hover changes.
class ListListener {
public:
  virtual ~ListListener() = default;

  virtual void ListItemClicked(int32_t /*id*/, int32_t /*index*/, int32_t /*clickCount*/) {}
  // The list left its widget manager.
  virtual void ListSlot1(int32_t /*id*/) {}
  virtual void ListHiliteChanged(int32_t /*id*/, int32_t /*oldIndex*/, int32_t /*newIndex*/) {}
};

} // namespace Kit
