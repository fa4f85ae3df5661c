#pragma once
// The state behind App: the step driver, the input queue and the
// configuration file's path.
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "platform/window.h"
#include "vorsk/PerformanceTimer.h"
#include "vorsk/app/App.h"
#include "vorsk/app/SaveFailureNotes.h"

namespace vorsk::app {

class App::Impl {
public:
  explicit Impl(App* owner);

  // "config/" + application name + ".cfg.xml" in the executable's folder,
  // built by the first call and kept for the process.
  const std::string& config_file_path() const;
  // Writes the configuration store to that file; a failure is logged, with
  // the system's reason, which `why` gets too.
  bool save_config(std::string* why) const;

  // One pass: adds the elapsed time to the lag (at most 5 steps), runs every
  // whole step (input first, then the screen system's update) and asks
  // is_finished.
  void step_timer();
  // Hands every queued message to the screen system, oldest first, and
  // empties the queue.
  void flush_input_queue();
  // The step clock in milliseconds: the performance counter since
  // construction, or, while a demo records or plays, updates × interval.
  std::uint64_t now_ms() const;
  // Milliseconds of a tick count, exact for every frequency below 2^54.
  static std::uint64_t ticks_to_ms(std::uint64_t ticks, std::uint64_t frequency);
  // Queues what the screen system translates: keys, characters, mouse
  // messages, the non-client move and application messages.
  void queue_message(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
  static bool is_queued_message(std::uint32_t message);
  // Hands one message to the screen system's translation.
  void translate(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
  bool demo_active() const;

  App* owner;
  ScreenSystem* screen_system = nullptr; // not owned
  ResourceManager* resource_manager = nullptr;
  PerformanceTimer step_clock;
  std::uint64_t step_length = 10;
  std::uint64_t lag = 0;
  std::uint64_t last_time = 0;
  platform::window::WindowProc previous_window_proc = nullptr;
  std::string application_name;
  // Why the configuration file is left as it is for this run (it exists but
  // cannot be read, or is damaged and cannot be copied aside); empty when it
  // is written as usual.
  std::string config_held;
  SaveFailureNotes save_failure_notes;
  std::list<MessageEntry> queue;
  // Sees every message handed to the translation, in order (replays are
  // checked against it).
  std::function<void(const MessageEntry&)> translated;

  // Hover while a demo records or plays, from step time so that it replays:
  // the pointer rests within 4 x 4 pixels of the anchor for 400 ms.
  struct Hover {
    bool tracking = false; // a move was seen since the last hover
    std::int32_t x = 0, y = 0;
    std::uint64_t since = 0; // step time of the move that set the anchor
  } hover;
  void note_pointer_move(std::int32_t lparam, std::uint64_t now);
  void check_hover(std::uint64_t now);
};

} // namespace vorsk::app
