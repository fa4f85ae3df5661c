// Damaged demo files through the reader and, when it accepts them, through a
// replay that asks every kind of recorded answer: it ends, never hangs, and
// never reads past the stream.
#include "framework/app/AppBase.h"
#include "framework/app/HTTPTransfer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    // The file name includes the process id, so fuzzing processes running side by side write
    // separate files.
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_kit_app_demo." + std::to_string(getpid()) + ".dmo";
  }();
  return path;
}

Kit::AppBase& application() {
  // One application serves every input for the life of the process; the fields the replay changes
  // are reset at the start of each input.
  static Kit::AppBase* app = [] {
    auto* a = new Kit::AppBase;
    a->mCmdLineParsed = true;
    a->mRegKey = "FuzzDemo";
    return a;
  }();
  return *app;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With overwrite 0, a platform already set in the environment is kept.
  setenv("GORVATH_PLATFORM", "headless", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Kit::AppBase& app = application();
  app.mDemoFileName = path;
  app.mPlayingDemo = false;
  app.mShutdown = false;
  app.mUpdateCount = 0;
  std::string error;
  if (!app.OpenDemoFile(&error)) {
    // A rejected demo must say why.
    if (error.empty()) std::abort();
    return 0;
  }
  app.mPlayingDemo = true;
  // Transfer ids restart before each replay, so one input's ids do not depend on the inputs that
  // ran before it.
  Kit::HTTPTransfer::RestartIds();
  Kit::HTTPTransfer transfer;
  // Each update replays its input and asks one outside source, by turns.
  for (int update = 0; update < 20000 && !app.mShutdown && !app.mDemoStreamEnded; ++update) {
    // The demo buffer may only shrink; more bits left after an update than before means the replay
    // rewound or grew the stream.
    const int64_t before = app.mDemoBuffer.BitsLeft();
    app.ProcessDemoCommands();
    switch (update % 5) {
      case 0: {
        char value[16];
        uint32_t type = 0, length = sizeof value;
        // The reported length must fit the 16-byte buffer the read was given.
        if (app.RegistryRead("Value", &type, value, &length) && length > sizeof value) std::abort();
        break;
      }
      case 1: {
        Kit::Buffer file;
        app.ReadBufferFromFile("level.dat", file);
        break;
      }
      case 2: {
        std::string text = "x";
        app.SyncDemoString(text);
        break;
      }
      case 3:
        transfer.GetResult();
        break;
      default:
        app.RegistryWriteInteger("Count", update);
        break;
    }
    if (app.mDemoBuffer.BitsLeft() > before) std::abort();
    ++app.mUpdateCount;
  }
  // These two flags are cleared so the next input starts in the same not-playing state as the
  // first.
  app.mPlayingDemo = false;
  app.mShutdown = false;
  unlink(path.c_str());
  return 0;
}
