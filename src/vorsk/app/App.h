#pragma once
// The maker's application over the framework: a fixed time step that drives
// the screen stack, an input queue filled by the window procedure and emptied
// at the start of each step, the configuration file beside the executable,
// and the hooks a concrete application fills in.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/app/AppBase.h"

namespace vorsk::app {

class ResourceManager;
class ScreenSystem;
class SaveFailureNotes;

// One queued window message. A copy owns a record of its own.
class MessageEntry {
public:
  MessageEntry(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
  MessageEntry(const MessageEntry& other);
  MessageEntry& operator=(const MessageEntry& other);
  ~MessageEntry();

  std::uint32_t message() const;
  std::uint32_t wparam() const;
  std::int32_t lparam() const;

private:
  struct Record;
  std::unique_ptr<Record> record_;
};

class App : public Kit::AppBase {
public:
  App();
  // Puts the window procedure back, destroys the widgets left in the widget
  // manager and saves the configuration again.
  ~App() override;

  // Names the configuration file "config/" + name + ".cfg.xml"; to be set
  // before Init.
  void set_application_name(const std::string& name);
  ResourceManager* resource_manager() const;
  // The fixed step: 10 ms until Init reads "app/@dt".
  std::uint64_t step_ms() const;

  // The run folder held (the framework's InitInstance), then the
  // configuration file, step length, the rest of the framework's Init, and the
  // screen system from create_screen_system.
  void Init() override;
  // The framework's window, subclassed, tracked for hover and centred when
  // windowed.
  void MakeWindow() override;
  void MainLoop() override;
  // The framework's pass, then one pass of the step driver; always true.
  bool RunUntilUpdate() override;
  // While a demo records or plays, the step driver runs after every update
  // instead, so that steps and input fall on the same updates however the
  // framework groups its updates (catching up, fast-forward).
  void UpdateFrame() override;
  // While a demo plays, its input is queued in place of the live input.
  void DemoMessageReplayed(std::uint32_t message, platform::window::WParam wparam,
                           platform::window::LParam lparam) override;
  // While a demo records, the input it records is queued in place of what the
  // window procedure sees: the replay gives back no more than that.
  void DemoMessageRecorded(std::uint32_t message, platform::window::WParam wparam,
                           platform::window::LParam lparam) override;
  // A close can_close refused while recording is asked of it again.
  void DemoRefusedCloseReplayed() override;

  // True ends the main loop (asked after every pass of the step driver).
  virtual bool is_finished() = 0;
  // Called once, at the end of Init; the application owns the result.
  virtual ScreenSystem* create_screen_system() = 0;
  // False swallows a user's close request.
  virtual bool can_close() { return true; }

  // The subclassed window procedure.
  static platform::window::LResult window_proc(platform::window::Handle window,
                                               std::uint32_t message,
                                               platform::window::WParam wparam,
                                               platform::window::LParam lparam);

  // What the player was told of failed saves in this run; outlives the
  // subclass, whose last saves may fail as it goes.
  SaveFailureNotes& save_failure_notes();

  class Impl;
  Impl* impl() const { return impl_.get(); }

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
