#include "framework/sound/SoundInstance.h"

#include <atomic>

namespace Kit {

namespace {
// Atomic: the loading thread loads sounds beside the main loop.
std::atomic<int32_t> gLiveInstances{0};
} // namespace

SoundInstance::SoundInstance() { gLiveInstances.fetch_add(1, std::memory_order_relaxed); }

SoundInstance::SoundInstance(const SoundInstance&) {
  gLiveInstances.fetch_add(1, std::memory_order_relaxed);
}

SoundInstance::~SoundInstance() { gLiveInstances.fetch_sub(1, std::memory_order_relaxed); }

int32_t SoundInstance::GetLiveCount() { return gLiveInstances.load(std::memory_order_relaxed); }

} // namespace Kit
