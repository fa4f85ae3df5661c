#include "vorsk/app/App.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "framework/widgets/WidgetManager.h"
#include "framework/xml/XMLParser.h"
#include "platform/process.h"
#include "platform/window.h"
#include "vorsk/DamagedCopy.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/app/App_Impl_.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/Sound.h"

namespace vorsk::app {

namespace win = platform::window;

namespace {

constexpr float default_dt = 0.032f;
// A step longer than a second is no frame rate any player would want; one
// shorter than a millisecond is below what the step clock can time.
constexpr float min_dt = 0.001f;
constexpr float max_dt = 1.0f;
constexpr std::uint64_t max_steps_per_pass = 5;
constexpr std::uint64_t hover_ms = 400;
constexpr std::int32_t hover_half_box = 2; // the 4 x 4 pixels a resting pointer stays in

ConfigValueReadOnly<float> config_dt("app/@dt", default_dt, [](const float& dt) {
  return dt >= min_dt && dt <= max_dt
             ? std::string()
             : std::string("is no step length (at least 0.001, at most 1)");
});

// load_file keeps what it read up to a syntax error; the damage is found
// here: false with where and what it is ("line 158: Unexpected End of File").
bool config_file_parses(const std::string& path, std::string* damage) {
  Kit::XMLParser parser;
  if (!parser.OpenFile(path)) {
    *damage = parser.GetErrorText();
    return false;
  }
  Kit::XMLElement element;
  while (parser.NextElement(&element)) {
  }
  // A file cut between two tags reads to its end without a failure: its
  // values stand, and the damage is told.
  if (parser.EndedOpen())
    channels::warning().entry() << "Configuration file " << parser.DescribeProblem() << std::endl;
  if (!parser.HasFailed()) return true;
  *damage = "line " + std::to_string(parser.GetCurrentLineNum()) + ": " + parser.GetErrorText();
  return false;
}

} // namespace

// ---- MessageEntry

struct MessageEntry::Record {
  std::uint32_t message;
  std::uint32_t wparam;
  std::int32_t lparam;
};

MessageEntry::MessageEntry(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam)
    : record_(new Record{message, wparam, lparam}) {}

MessageEntry::MessageEntry(const MessageEntry& other) : record_(new Record(*other.record_)) {}

MessageEntry& MessageEntry::operator=(const MessageEntry& other) {
  if (this != &other) *record_ = *other.record_;
  return *this;
}

MessageEntry::~MessageEntry() = default;

std::uint32_t MessageEntry::message() const { return record_->message; }
std::uint32_t MessageEntry::wparam() const { return record_->wparam; }
std::int32_t MessageEntry::lparam() const { return record_->lparam; }

// ---- App::Impl

App::Impl::Impl(App* owner_) : owner(owner_) {}

std::uint64_t App::Impl::ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency) {
  // Whole seconds first: ticks × 1000 overflows after five hours of a
  // nanosecond counter.
  return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

const std::string& App::Impl::config_file_path() const {
  // Built once, from the name of that moment, for the whole process.
  static const std::string path = [this] {
    const std::string executable = platform::process::executable_path();
    if (executable.empty()) return std::string("_vorsk.cfg.xml");
    const std::size_t slash = executable.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
    std::string result = folder + "config/";
    if (application_name.empty()) {
      std::string base = slash == std::string::npos ? executable : executable.substr(slash + 1);
      const std::size_t dot = base.rfind('.');
      if (dot != std::string::npos && dot > 0) base.erase(dot);
      result += base;
      channels::info().entry() << result << std::endl;
    } else {
      result += application_name;
    }
    return result + ".cfg.xml";
  }();
  return path;
}

bool App::Impl::save_config(std::string* why) const {
  const std::string& path = config_file_path();
  if (ConfigStore::instance().save_file(path, why)) return true;
  channels::error().entry() << "Cannot save configuration file " << path << ": " << *why
                            << std::endl;
  return false;
}

bool App::Impl::demo_active() const { return owner->mRecordingDemo || owner->mPlayingDemo; }

std::uint64_t App::Impl::now_ms() const {
  // A demo replays on its own update count, never on the wall clock.
  if (demo_active())
    return std::uint64_t(std::max<std::int32_t>(owner->mUpdateCount, 0)) *
           std::uint64_t(std::max<std::int32_t>(owner->mFrameTime, 0));
  return ticks_to_ms(step_clock.elapsed(), performance_frequency());
}

void App::Impl::step_timer() {
  const std::uint64_t now = now_ms();
  std::uint64_t delta = now - last_time;
  if (lag + delta >= step_length) {
    delta = std::min(delta, max_steps_per_pass * step_length);
    lag += delta;
    last_time = now;
  }
  bool first = true;
  while (lag >= step_length) {
    lag -= step_length;
    flush_input_queue();
    if (first && demo_active()) check_hover(now);
    first = false;
    if (screen_system != nullptr) screen_system->update();
  }
  if (owner->is_finished()) owner->mShutdown = true;
}

void App::Impl::flush_input_queue() {
  std::list<MessageEntry> entries;
  entries.swap(queue);
  if (screen_system == nullptr) return;
  const std::uint64_t now = demo_active() ? now_ms() : 0;
  for (const MessageEntry& entry : entries) {
    if (entry.message() == win::wm_mousemove && demo_active())
      note_pointer_move(entry.lparam(), now);
    translate(entry.message(), entry.wparam(), entry.lparam());
  }
}

bool App::Impl::is_queued_message(std::uint32_t message) {
  return (message >= win::wm_keydown && message <= win::wm_keylast) ||
         (message >= win::wm_mousemove && message <= win::wm_mousewheel) ||
         message == win::wm_ncmousemove || message >= 0x8000;
}

void App::Impl::queue_message(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam) {
  if (screen_system == nullptr || !is_queued_message(message)) return;
  queue.emplace_back(message, wparam, lparam);
}

void App::Impl::translate(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam) {
  if (screen_system == nullptr) return;
  if (translated) translated(MessageEntry(message, wparam, lparam));
  screen_system->impl()->translate_message(message, wparam, lparam);
}

void App::Impl::note_pointer_move(std::int32_t lparam, std::uint64_t now) {
  const std::int32_t x = ScreenSystem::Impl::x_of(lparam);
  const std::int32_t y = ScreenSystem::Impl::y_of(lparam);
  if (hover.tracking && std::abs(x - hover.x) <= hover_half_box &&
      std::abs(y - hover.y) <= hover_half_box)
    return;
  hover.tracking = true;
  hover.x = x;
  hover.y = y;
  hover.since = now;
}

void App::Impl::check_hover(std::uint64_t now) {
  if (!hover.tracking || now - hover.since < hover_ms) return;
  hover.tracking = false; // one hover per rest, as the window's tracking gives
  translate(win::wm_mousehover, 0,
            std::int32_t((std::uint32_t(std::uint16_t(hover.y)) << 16) | std::uint16_t(hover.x)));
}

// ---- App

App::App() : impl_(new Impl(this)) {
  // Left in place when the App goes: the registry's last write comes at exit.
  platform::process::set_warning_handler(
      [](const std::string& text) { channels::warning().entry() << text << std::endl; });
  delete mResourceManager;
  auto* resources = new ResourceManager(this);
  mResourceManager = resources;
  impl_->resource_manager = resources;
}

App::~App() {
  impl_->screen_system = nullptr; // the subclass has destroyed it
  try {
    release_sound_instances();
    if (mHWnd != nullptr && impl_->previous_window_proc != nullptr)
      win::set_window_long_ptr(mHWnd, win::gwlp_wndproc,
                               reinterpret_cast<std::intptr_t>(impl_->previous_window_proc));
    impl_->previous_window_proc = nullptr;
    if (mWidgetManager != nullptr) mWidgetManager->RemoveAllWidgets(true, true);
    // What the player changed in this run is lost: they hear of it now.
    std::string why;
    if (impl_->config_held.empty() && !impl_->save_config(&why)) {
      const std::string text =
          impl_->save_failure_notes.news("settings", impl_->config_file_path(), why);
      if (!text.empty()) MessageBox(text, "Configuration", win::mb_iconwarning);
    }
  } catch (const std::exception& e) {
    // Telling it needs memory too, which may be what ran out.
    try {
      channels::error().entry() << "vorsk::app::App::~App: " << e.what() << std::endl;
    } catch (...) {
    }
  }
}

void App::set_application_name(const std::string& name) {
  if (&name != &impl_->application_name) impl_->application_name = name;
}

ResourceManager* App::resource_manager() const { return impl_->resource_manager; }

SaveFailureNotes& App::save_failure_notes() { return impl_->save_failure_notes; }

std::uint64_t App::step_ms() const { return impl_->step_length; }

void App::Init() {
  // The run folder is held before its configuration is read: a copy refused
  // there leaves it as it was, and a copy let in after another ended reads
  // what that one wrote.
  InitInstance();
  ConfigStore& store = ConfigStore::instance();
  const std::string& path = impl_->config_file_path();
  std::string damage;
  const bool loaded = store.load_file(path);
  const bool damaged = loaded && !config_file_parses(path, &damage);
  if (!loaded || damaged) {
    channels::error().entry() << "Cannot load configuration file " << path
                              << (damaged ? ": '" + path + "', " + damage : std::string())
                              << std::endl;
  }
  // Defaults written over a file that is there but cannot be read would lose
  // every setting in it; over a damaged one, every setting after the damage,
  // unless the file is copied aside first.
  std::string& held = impl_->config_held;
  held.clear();
  std::string aside;
  if (!loaded && file_exists(path) && !is_directory(path)) {
    held = hold_if_unreadable(path);
  } else if (damaged) {
    held = hold_unless_kept_aside(path, damage, &aside);
  }
  store.refresh_values();
  if (!held.empty()) {
    channels::error().entry() << "Configuration file " << path << " " << held
                              << " It is left as it is for this run." << std::endl;
    MessageBox("The configuration file \"" + path + "\" " + held +
                   " It is left untouched; the game runs with default settings in place of those "
                   "it could not read, and changes to the settings in this run are not saved.",
               "Configuration", win::mb_iconwarning);
  } else {
    if (damaged) {
      channels::error().entry() << "Configuration file " << path << " is damaged (" << damage
                                << "); it is kept as " << aside << std::endl;
      MessageBox("The configuration file \"" + path + "\" is damaged (" + damage +
                     "). It is kept as \"" + aside +
                     "\"; the settings that could not be read from it are back at their "
                     "defaults.",
                 "Configuration", win::mb_iconwarning);
    }
    make_directories_text(path.c_str());
    std::string why;
    impl_->save_config(&why);
  }

  const float dt = config_dt.value();
  // In extended precision: the float 0.032 lies just above 0.032 and gives
  // 32, where a float product would round up.
  impl_->step_length =
      static_cast<std::uint64_t>(static_cast<long double>(dt) * 1000.0L) + 1;

  Kit::AppBase::Init();
  impl_->screen_system = create_screen_system();
}

void App::MakeWindow() {
  Kit::AppBase::MakeWindow();
  if (mHWnd == nullptr) return;
  const auto previous = reinterpret_cast<win::WindowProc>(win::set_window_long_ptr(
      mHWnd, win::gwlp_wndproc, reinterpret_cast<std::intptr_t>(&App::window_proc)));
  // A window kept across a mode change is subclassed already; taking our own
  // procedure as the previous one would recurse forever.
  if (previous != &App::window_proc) impl_->previous_window_proc = previous;

  win::TrackMouse track;
  track.flags = win::tme_hover | win::tme_leave;
  track.window = mHWnd;
  track.hover_time = win::hover_default;
  win::track_mouse_event(track);

  if (mIsWindowed) {
    win::Rect desktop{}, window{};
    if (win::window_rect(win::desktop_window(), &desktop) && win::window_rect(mHWnd, &window)) {
      const int x = (window.left + desktop.right - window.right) / 2;
      const int y = (window.top + desktop.bottom - window.bottom) / 2;
      win::set_window_pos(mHWnd, nullptr, x, y, 0, 0, win::swp_nosize | win::swp_nozorder);
    }
  }
}

void App::MainLoop() { Kit::AppBase::MainLoop(); }

bool App::RunUntilUpdate() {
  Kit::AppBase::RunUntilUpdate();
  if (!impl_->demo_active()) impl_->step_timer();
  return true;
}

void App::UpdateFrame() {
  Kit::AppBase::UpdateFrame();
  if (impl_->demo_active()) impl_->step_timer();
}

void App::DemoMessageReplayed(std::uint32_t message, win::WParam wparam, win::LParam lparam) {
  // Hover comes from the replayed moves and the update time, as it did
  // while recording.
  if (message == win::wm_mousehover) return;
  impl_->queue_message(message, wparam, lparam);
}

void App::DemoMessageRecorded(std::uint32_t message, win::WParam wparam, win::LParam lparam) {
  impl_->queue_message(message, wparam, lparam);
}

void App::DemoRefusedCloseReplayed() {
  // Refused while recording; asked again, it shows what it showed then.
  can_close();
}

win::LResult App::window_proc(win::Handle window, std::uint32_t message, win::WParam wparam,
                              win::LParam lparam) {
  auto* app = dynamic_cast<App*>(
      reinterpret_cast<Kit::AppBase*>(win::window_long_ptr(window, win::gwlp_userdata)));
  if (app == nullptr || app->impl_ == nullptr || app->impl_->previous_window_proc == nullptr)
    return win::def_window_proc(window, message, wparam, lparam);
  Impl& impl = *app->impl_;

  // While a demo plays, the viewer's close ends the replay; the program's own
  // answers come back with the recorded closes.
  if (message == win::wm_close && wparam == 0 && !app->mPlayingDemo && !app->can_close()) {
    app->RecordDemoRefusedClose();
    return 0;
  }

  const win::LResult result =
      win::call_window_proc(impl.previous_window_proc, window, message, wparam, lparam);

  if (message == win::wm_mousemove || message == win::wm_mouseleave) {
    win::TrackMouse track;
    track.flags = win::tme_hover;
    track.window = window;
    track.hover_time = win::hover_default;
    win::track_mouse_event(track);
  }
  // While a demo records or plays, hover is derived from the update time and
  // the input comes from the demo's own records: a message it does not record
  // (Alt+Enter's key, which switches the screen mode) would reach the screens
  // while recording and never in the replay.
  if (message == win::wm_mousehover) {
    if (!impl.demo_active()) impl.translate(message, wparam, lparam);
  } else if (!impl.demo_active()) {
    impl.queue_message(message, wparam, lparam);
  }
  return result;
}

} // namespace vorsk::app
