// Arbitrary bytes read as a wave file (the decode cache's "dep " check
// included) and as a Sun .au file by the sound manager's loaders. A load that
// succeeds never holds more PCM than the bytes could give.
#include "framework/sound/DSoundManager.h"
#include "platform/backend.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_kit_sound_readers." + std::to_string(getpid()) + ".snd";
  }();
  return path;
}

int gWindow;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Kit::DSoundManager* manager = [] {
    platform::set_backend(platform::Backend::headless);
    return new Kit::DSoundManager(&gWindow, false); // lives until the process ends
  }();
  if (!manager->Initialized()) std::abort();
  std::FILE* f = std::fopen(scratch_file().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  if (manager->ReadWaveFile(0, scratch_file())) {
    if (!manager->mSourceSounds[0] || manager->mSourceDataSizes[0] > size) std::abort();
  } else if (manager->mSourceSounds[0]) {
    std::abort();
  }
  if (manager->LoadAuSound(1, scratch_file())) {
    if (!manager->mSourceSounds[1] || manager->mSourceDataSizes[1] > 2 * size) std::abort();
  } else if (manager->mSourceSounds[1]) {
    std::abort();
  }
  manager->ReleaseSound(0);
  manager->ReleaseSound(1);
  return 0;
}
