#include "gui/GameApp.h"

#include <exception>
#include <ios>
#include <string>

#include "Core/CoreConfig.h"
#include "Core/Session.h"
#include "framework/app/Buffer.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFillerTable.h"
#include "gui/ConfirmScreens.h"
#include "gui/DataPath.h"
#include "gui/ScreenSystem.h"
#include "gui/SessionControllerBase.h"
#include "gui/TellPlayer.h"
#include "vorsk/DamagedCopy.h"
#include "vorsk/FStream.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/App_Impl_.h"
#include "platform/messages.h"
#include "vorsk/app/Sound.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv {

namespace {

using app::ConfigValue;
using app::ConfigValueReadOnly;

// Every key of the game's table is written to a new configuration file at
// its default.
ConfigValueReadOnly<bool> config_full_screen("screen/@full_screen", false);
ConfigValue<bool> config_acceleration_3d("screen/@acceleration_3d", false);
ConfigValueReadOnly<bool> config_custom_cursors("screen/@custom_cursors", false);
// Every screen keeps a backdrop of the screen's size: beyond a few thousand
// pixels a side the screens would take gigabytes.
constexpr int max_screen_side = 2048;
ConfigValueReadOnly<int> config_lx("screen/@lx", 800, app::config_range(1, max_screen_side));
ConfigValueReadOnly<int> config_ly("screen/@ly", 600, app::config_range(1, max_screen_side));
ConfigValueReadOnly<int> config_sound_volume("sound/@volume", 50, app::config_range(0, 100));
ConfigValueReadOnly<int> config_music_volume("music/@volume", 50, app::config_range(0, 100));
ConfigValueReadOnly<std::string> config_data_path("data/@path", "Data/");
// The name of the language's text file in the data folder.
ConfigValueReadOnly<std::string> config_lang("app/@lang", "en", app::config_plain_name());
ConfigValueReadOnly<std::string> config_music_playlist("data/@music_playlist",
                                                       "Data/Music/playlist.txt");
ConfigValueReadOnly<std::string> config_stats_file("data/@stats_file", "./saves/stats.dat");

LogChannel& app_log() {
  static LogChannel channel("Zelvar.GameApp", 1);
  return channel;
}

LogChannel& input_trace() {
  static LogChannel channel("Zelvar.Input", 0);
  return channel;
}

// The presses, releases and characters a step takes, beside the stack's
// commands: "lbuttondown 12", "keydown 27 12" (moves are left out).
void trace_input(const app::MessageEntry& e, std::uint64_t step) {
  namespace win = platform::window;
  const char* name = nullptr;
  bool with_code = false;
  switch (e.message()) {
    case win::wm_lbuttondown: name = "lbuttondown"; break;
    case win::wm_lbuttonup: name = "lbuttonup"; break;
    case win::wm_lbuttondblclk: name = "lbuttondblclk"; break;
    case win::wm_rbuttondown: name = "rbuttondown"; break;
    case win::wm_rbuttonup: name = "rbuttonup"; break;
    case win::wm_keydown: name = "keydown"; with_code = true; break;
    case win::wm_keyup: name = "keyup"; with_code = true; break;
    case win::wm_syskeydown: name = "syskeydown"; with_code = true; break;
    case win::wm_syskeyup: name = "syskeyup"; with_code = true; break;
    case win::wm_char: name = "char"; with_code = true; break;
    default: return;
  }
  LogEntry line = input_trace().entry();
  line << name;
  if (with_code) line << " " << e.wparam();
  line << " " << step << std::endl;
}

void set_cursor_image(Kit::AppBase& app, int number, const char* id) {
  app.SetCursorImage(number, dynamic_cast<Kit::MemoryImage*>(app::Skin::instance()->image(id)));
}

} // namespace

GameApp::GameApp() {
  mProdName = "Gorvath";
  mTitle = mProdName;
  mProductVersion = "1.0";
  mRegKey = "Orvanel\\Gorvath";
  // The players, results, statistics and saved games.
  mSaveFolders = {"saves"};
  mVSyncUpdates = true;
  mAutoEnable3D = true;
  set_application_name("Zelvar");
}

GameApp::~GameApp() {
  if (guid_source_installed_) core::set_guid_source(std::move(previous_guid_source_));
  try {
    save_stats();
  } catch (const std::exception& e) {
    // Telling it needs memory too, which may be what ran out.
    try {
      app_log().entry() << "Cannot save the statistics to \"" << config_stats_file.value()
                        << "\": " << e.what() << std::endl;
      gui::tell_save_failure("Statistics", "statistics", config_stats_file.value(), e.what());
    } catch (...) {
    }
  }
  // The screens never touch the skin, which goes first.
  app::Skin::destroy_instance();
}

void GameApp::Init() {
  mWidth = 800;
  mHeight = 600;
  app::App::Init();
  if (mRecordingDemo || mPlayingDemo) {
    // A new player's id is an outside source: the replay takes the recorded one.
    previous_guid_source_ = core::set_guid_source([this] {
      core::Guid guid = core::random_guid();
      Kit::Buffer bytes;
      bytes.WriteBytes(guid.data(), static_cast<int>(guid.size()));
      SyncDemoBuffer(bytes);
      bytes.SeekFront();
      if (bytes.GetDataLen() == static_cast<int>(guid.size()))
        bytes.ReadBytes(guid.data(), static_cast<int>(guid.size()));
      return guid;
    });
    guid_source_installed_ = true;
  }
  if (!profiles_->held().empty())
    gui::tell_player("The players file \"" + profiles_->path() + "\" " + profiles_->held() +
                         " It is left untouched, and changes to the players in this run are not saved.",
                     "Players");
  else if (!profiles_->damage().empty())
    gui::tell_kept_aside("Players", "The players file", profiles_->path(), profiles_->damage(),
                         profiles_->kept_as());
  app::ConfigStore& store = app::ConfigStore::instance();
  if (!Is3DAccelerationRecommended()) store.set_bool("screen/@acceleration_3d", false);
  SwitchScreenMode(!config_full_screen.value(), store.get_bool("screen/@acceleration_3d", false),
                   false);
  gui::set_data_path(config_data_path.value());

  app::Skin::set_attributes_file("data/Skin.xml");
  app::Skin::set_data_directory(config_data_path.value());
  const auto text_file = [] { return config_data_path.value() + config_lang.value() + ".xml"; };
  // A language whose texts cannot be read (behind links that lead nowhere,
  // say) has none either.
  const std::string unreadable_texts = unreadable_reason(text_file());
  if (!unreadable_texts.empty() && config_lang.value() != config_lang.default_value())
    config_lang.fall_back("has no texts (" + text_file() +
                          (file_exists(text_file()) ? " cannot be read: " + unreadable_texts
                                                    : " is missing") +
                          ")");
  app::Skin::set_text_file(text_file());
  app::Skin::set_resources_manifest_path("data/resources.xml");
  app::Skin::set_screen_size(config_lx.value(), config_ly.value());
  app::Skin::create_and_load(resource_manager(), "Common");

  set_cursor_image(*this, 0, "cursor/pointer");
  set_cursor_image(*this, 1, "cursor/hand");
  set_cursor_image(*this, 2, "cursor/dragging");
  set_cursor_image(*this, 5, "cursor/aiming");
  if (screen_system_) screen_system_->set_cursor(0);
  EnableCustomCursors(config_custom_cursors.value());

  app::set_sound_volume(config_sound_volume.value());
  app::set_music_volume(config_music_volume.value());

  playlist_.load(config_music_playlist.value());
  playlist_.set_mode(1);
  playlist_.play();

  Kit::InitTriangleFillerTable();

  // Numbered as the stack's commands of the step that takes it.
  impl()->translated = [this](const app::MessageEntry& e) {
    if (screen_system_) trace_input(e, screen_system_->steps());
  };
}

void GameApp::GotFocus() {
  if (screen_system_) screen_system_->set_focus_lost(false);
}

void GameApp::LostFocus() {
  if (screen_system_) screen_system_->set_focus_lost(true);
}

bool GameApp::RunUntilUpdate() {
  app::App::RunUntilUpdate();
  playlist_.update();
  return true;
}

bool GameApp::is_finished() {
  if (quit_requested_) return true;
  return screen_system_ && screen_system_->is_started() && screen_system_->empty() &&
         screen_system_->no_pending_commands();
}

app::ScreenSystem* GameApp::create_screen_system() {
  // The players are read here, once the run folder is held, as the
  // statistics are below.
  profiles_ = std::make_unique<core::Profiles>("./saves/profiles.dat");
  profiles_->set_save_failure_handler([path = profiles_->path()](const std::string& why) {
    gui::tell_save_failure("Players", "players", path, why);
  });
  std::unique_ptr<gui::ScreenSystem> made(
      new gui::ScreenSystem(mWidgetManager, resource_manager(), profiles_.get(), this));
  screen_system_ = std::move(made);
  load_stats();
  // A run killed while saving a game leaves its temporary file behind; the
  // next save of that player would replace it, but a player who never plays
  // again would keep it for ever.
  remove_abandoned_temporaries(core::autosave_dir());
  return screen_system_.get();
}

bool GameApp::can_close() {
  if (!screen_system_) return true;
  if (gui::confirm_close_is_shown(*screen_system_)) return false;
  gui::SessionControllerBase* controller = screen_system_->controller().get();
  if (controller == nullptr) return true;
  gui::ConfirmCloseGameScreen* confirm = controller->show_confirm_close_game_screen();
  confirm->set_confirm_callback([this] { request_quit(); });
  screen_system_->push_modal_screen(confirm);
  return false;
}

void GameApp::request_quit() { quit_requested_ = true; }

void GameApp::save_stats() {
  if (!screen_system_ || !screen_system_->controller()) return;
  core::Session* session = screen_system_->controller()->session();
  if (session == nullptr) return;
  if (!stats_held_.empty()) {
    app_log().entry() << "Statistics not saved: " << config_stats_file.value() << " " << stats_held_
                      << std::endl;
    return;
  }
  io::OFStream out;
  io::open_ofstream_with_dirs(out, config_stats_file.value(),
                              std::ios_base::out | std::ios_base::trunc | std::ios_base::binary,
                              io::Stream::default_exceptions);
  if (!out.is_open()) out.open(config_stats_file.value()); // raises the failure to open
  out.write_byte(char(0));
  session->write_statistics(out);
  out.close();
}

void GameApp::load_stats() {
  const std::string path = config_stats_file.value();
  stats_held_.clear();
  // A folder in the file's place holds nothing to lose: the exit says why it
  // cannot write.
  if (!file_exists(path) || is_directory(path)) return;
  // What the file holds stays there: the exit would write over it.
  const std::string unreadable = hold_if_unreadable(path);
  if (!unreadable.empty()) {
    hold_stats(path, unreadable);
    return;
  }
  // An empty file holds nothing to read.
  {
    File probe;
    if (probe.open(path.c_str(), mode_in | mode_binary) &&
        platform::files::get_file_size(probe.handle()) == 0)
      return;
  }
  if (!screen_system_ || !screen_system_->controller()) return;
  core::Session* session = screen_system_->controller()->session();
  if (session == nullptr) return;
  try {
    io::IFStream in(path, std::ios_base::in | std::ios_base::binary,
                    io::Stream::default_exceptions);
    char first = 0;
    in.read(&first, 1);
    // The first byte alone after the header (or without one) holds no
    // statistics yet: the statistics stay as they are.
    if (std::char_traits<char>::eq_int_type(in.rdbuf()->sgetc(), std::char_traits<char>::eof()))
      return;
    session->read_statistics(in);
  } catch (const std::exception& e) {
    // The run goes on with fresh statistics; the exit writes over the file,
    // so what could not be read is copied aside first.
    app_log().entry() << "Statistics file " << path << " is damaged: " << e.what() << std::endl;
    std::string kept;
    const std::string held = hold_unless_kept_aside(path, e.what(), &kept);
    if (held.empty())
      gui::tell_kept_aside("Statistics", "The statistics file", path, e.what(), kept);
    else
      hold_stats(path, held);
  }
}

void GameApp::hold_stats(const std::string& path, const std::string& why) {
  if (why.empty()) return;
  stats_held_ = why;
  app_log().entry() << "Statistics file " << path << " " << why << " It is left as it is for this run."
                    << std::endl;
  gui::tell_player("The statistics file \"" + path + "\" " + why +
                       " It is left untouched, and the statistics of this run are not saved.",
                   "Statistics");
}

} // namespace vorsk::zv
