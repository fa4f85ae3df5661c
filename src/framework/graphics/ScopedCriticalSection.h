#pragma once

#include "platform/sync.h"

namespace Kit {

// Holds a critical section from construction to destruction, also when an
// exception leaves the scope.
class ScopedCriticalSection {
public:
  explicit ScopedCriticalSection(platform::CriticalSection* section) : mSection(section) {
    mSection->enter();
  }
  ~ScopedCriticalSection() { mSection->leave(); }
  ScopedCriticalSection(const ScopedCriticalSection&) = delete;
  ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

private:
  platform::CriticalSection* mSection;
};

} // namespace Kit
