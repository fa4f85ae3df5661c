#include "vorsk/Allocator.h"

#include <new>

#include "vorsk/Exception.h"
#include "vorsk/Failure.h"

namespace vorsk {

namespace {
// A plain global: allocators are installed from the main thread only.
Allocator* g_current = nullptr;
} // namespace

Allocator::Allocator(DefaultTag) {}

// Taking the predecessor through set_allocator makes the default exist first,
// so even the first replacement has somewhere to return to.
Allocator::Allocator() : previous_(set_allocator(nullptr)) { g_current = this; }

Allocator::~Allocator() {
  // A destroyed allocator is never left current, nor anyone's predecessor,
  // even when allocators end out of nested order.
  if (g_current == this) {
    g_current = previous_;
    return;
  }
  for (Allocator* a = g_current; a; a = a->previous_) {
    if (a->previous_ == this) {
      a->previous_ = previous_;
      break;
    }
  }
}

Allocator* set_allocator(Allocator* allocator) {
  if (allocator) {
    g_current = allocator;
  } else if (!g_current) {
    // Never destroyed: static destructors may still read or free stream memory.
    static Allocator* default_allocator = new Allocator(Allocator::DefaultTag{});
    g_current = default_allocator;
  }
  return g_current;
}

void* Allocator::allocate_raw(std::size_t bytes) { return ::operator new(bytes); }

void Allocator::free_raw(void* p) { ::operator delete(p); }

void* Allocator::allocate(std::size_t bytes) {
  if (void* p = set_allocator(nullptr)->allocate_raw(bytes)) return p;
  static const char text[] = "Allocator: Memory allocation failed.";
  throw_reported(FailureLocation{"vorsk/Allocator", 25, "vorsk::Allocator::allocate"},
                 Exception(text));
}

void Allocator::deallocate(void* p) { set_allocator(nullptr)->free_raw(p); }

} // namespace vorsk
