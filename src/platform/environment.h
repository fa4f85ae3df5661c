#pragma once
// The program's own environment variables: the backend, the registry's file,
// and the controls that only tests use (the README lists each). They are all
// read here, when asked for, so that a test setting one while its process
// runs is heard; the system's own variables (HOME, TMPDIR, XDG_…) are read
// where they are used.
#include <string>

namespace platform::environment {

enum class Variable {
  platform,         // the backend: "headless" or "sdl"
  registry,         // the registry's file
  input_script,     // input events read from a file (platform/input_script.h)
  message_boxes,    // headless boxes' answers, in order: "OK,Cancel"
  frame_digests,    // a file that gets a digest of every frame shown headless
  absent_modules,   // built-in modules or entries made absent
  bad_spot,         // "<offset>:<path>": a read there fails as a bad spot would
  d3d_profile,      // the software 3D device's profile for the run
  read_only_folder, // a folder nothing may change; a change is told on stderr
  debug_output,     // debug output goes to standard error
  folder_lock_gate, // a FIFO a start reads to its end before the run folder's lock
  desktop_depth,    // "16": the SDL desktop reports RGB565
  lookup_log,       // a file that gets every key the run looked up
  faults,           // "<operation>:<code>,…": the first call of each fails so
};

struct Entry {
  Variable variable;
  const char* name; // "GORVATH_PLATFORM"
  bool test_only;
};

// Every variable, in the order above.
const Entry* begin();
const Entry* end();

// The variable's name in the environment.
const char* name(Variable variable);

// The value, or null when the variable is unset or empty.
const char* value(Variable variable);

} // namespace platform::environment
