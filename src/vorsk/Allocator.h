#pragma once
// The process-wide, replaceable source of work memory for the object streams.
// An allocator installs itself when made and reinstates its predecessor when
// destroyed, so allocators nest.
#include <cstddef>

namespace vorsk {

class Allocator {
public:
  Allocator();
  virtual ~Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  // From the current allocator; never null: a request it cannot satisfy is
  // reported and thrown as vorsk::Exception.
  static void* allocate(std::size_t bytes);
  static void deallocate(void* p);

  // What a replacement overrides. The defaults use the global heap.
  virtual void* allocate_raw(std::size_t bytes);
  virtual void free_raw(void* p);

  Allocator* previous() const { return previous_; }

private:
  struct DefaultTag {};
  explicit Allocator(DefaultTag);
  friend Allocator* set_allocator(Allocator* allocator);

  Allocator* previous_ = nullptr;
};

// Null: answers the current allocator, installing the default one on first
// use. Otherwise installs the given allocator and answers it.
Allocator* set_allocator(Allocator* allocator);

} // namespace vorsk
