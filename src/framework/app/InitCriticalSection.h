#pragma once
// For framework objects that lock: a re-entrant critical section made with
// the object, so no caller has to remember to initialise it.
#include "platform/sync.h"

namespace Kit {

class InitCriticalSection {
public:
  InitCriticalSection() = default;
  InitCriticalSection(const InitCriticalSection&) = delete;
  InitCriticalSection& operator=(const InitCriticalSection&) = delete;

  platform::CriticalSection mCritSect;
};

} // namespace Kit
