#include "gorvath/GameMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "framework/app/LookupRecorder.h"
#include "framework/imagelib/ImageLib.h"
#include "gui/DataPath.h"
#include "platform/crt.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/window.h"
#include "vorsk/AssertionBox.h"
#include "vorsk/Log.h"
#include "vorsk/Profiler.h"
#include "vorsk/app/gui/Skin.h"

namespace {

// The data set's icon, for the window's frame and the task list. A missing
// icon leaves the default one. The icon is destroyed after the window.
platform::window::Icon set_window_icon(platform::window::Handle window) {
  if (window == nullptr) return nullptr;
  const std::unique_ptr<ImageLib::Image> image =
      ImageLib::ReadPng(vorsk::zv::gui::data_path_join("gui/icon.png"));
  if (!image || image->mBits == nullptr) return nullptr;
  platform::window::Icon icon =
      platform::window::create_icon(image->mWidth, image->mHeight, image->mBits);
  if (icon == nullptr) return nullptr;
  platform::window::set_class_long_ptr(window, platform::window::gclp_hicon,
                                       reinterpret_cast<std::intptr_t>(icon));
  platform::window::set_class_long_ptr(window, platform::window::gclp_hiconsm,
                                       reinterpret_cast<std::intptr_t>(icon));
  return icon;
}

// GORVATH_LOOKUP_LOG names a file that gets, at the end of the run, every key
// the run looked up in the data set: "<kind> <key> found|missing <count>".
const char* lookup_log() {
  const char* path = platform::environment::value(platform::environment::Variable::lookup_log);
  return path != nullptr && *path != '\0' ? path : nullptr;
}

void write_lookups(const char* path) {
  std::FILE* out = platform::crt::fopen(path, "wb");
  if (out == nullptr) return;
  for (const Kit::LookupRecorder::Entry& e : Kit::LookupRecorder::Entries()) {
    const std::string line = std::string(Kit::LookupRecorder::KindName(e.kind)) + ' ' + e.key +
                             ' ' + (e.found ? "found" : "missing") + ' ' +
                             std::to_string(e.count) + '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
}

} // namespace

namespace vorsk::zv {

int run_game(const std::function<std::unique_ptr<GameApp>()>& make) {
  // A pipe nobody reads or a file-size limit fails the write, which is
  // told; the game goes on.
  platform::process::keep_running_when_writes_fail();
  vorsk::ProfileScope scope("Main");
  const std::string executable = platform::process::executable_path();
  if (!executable.empty()) {
    const std::string::size_type slash = executable.rfind('/');
    if (slash != std::string::npos) platform::process::set_current_directory(executable.substr(0, slash + 1));
  }

  if (lookup_log() != nullptr) Kit::LookupRecorder::SetEnabled(true);
  std::unique_ptr<GameApp> app;
  platform::window::Icon icon = nullptr;
  int status = 0;
  // Given up when a failure ends the run: one that ran out of memory still
  // needs some to tell it (the log line, the box) and to end in order (the
  // saves at the exit).
  platform::process::keep_memory_back();
  try {
    app = make();
    app->Init();
    icon = set_window_icon(app->mHWnd);
    const std::string caption = vorsk::app::Skin::instance()->text("menu/window_name");
    platform::window::set_window_text(app->mHWnd, caption.c_str());
    app->Start();
    vorsk::write_profile(1.0f);
  } catch (const std::exception& e) {
    platform::process::give_back_kept_memory();
    std::fprintf(stderr, "%s\n", e.what());
    try {
      vorsk::channels::error().entry() << e.what() << std::endl;
    } catch (const std::exception&) {
      // The box below still tells it.
    }
    // Over the game's window when it has one: a full-screen window kept on
    // top would hide a box of its own.
    vorsk::report_exception(e, 0, app ? app->mHWnd : nullptr);
    status = 255;
  }
  // The class gives the icon back before it can go.
  if (icon != nullptr && app && app->mHWnd != nullptr) {
    platform::window::set_class_long_ptr(app->mHWnd, platform::window::gclp_hicon, 0);
    platform::window::set_class_long_ptr(app->mHWnd, platform::window::gclp_hiconsm, 0);
  }
  app.reset();
  if (icon != nullptr) platform::window::destroy_icon(icon);
  if (lookup_log() != nullptr) write_lookups(lookup_log());
  scope.stop();
  return status;
}

} // namespace vorsk::zv
