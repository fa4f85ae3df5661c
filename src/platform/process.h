#pragma once
// The running process: its executable, folders, debugger and debug output.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::process {

// Full path of the executable; empty when it cannot be read.
std::string executable_path();
std::string current_directory();
// The command line as one text, rebuilt from the process's arguments: each
// argument that is empty or holds a blank or a tab is put in double quotes,
// and one blank separates them. The program name comes first.
std::string command_line();
// Builds it from given arguments.
std::string join_command_line(const std::vector<std::string>& arguments);
bool set_current_directory(const std::string& path);
// The temporary folder, ending with a separator.
std::string temp_directory();
// The program's own folder, for what another user must not reach or plant
// links in (instance locks, a log that has nowhere else to go):
// "$XDG_RUNTIME_DIR/gorvath", else "gorvath-<uid>" in the temporary folder,
// made with no access for others when missing. Without a separator at the
// end. False (files::last_error set) when it cannot be made, or is not a
// real folder of this user's closed to everyone else.
bool private_directory(std::string* folder);
// From now on a write past the file-size limit, or into a pipe nobody reads,
// fails (error_file_too_large, error_broken_pipe) and is told as any failed
// write, instead of ending the process by its signal (SIGXFSZ, SIGPIPE).
// Programs the process starts get both signals back at their defaults.
void keep_running_when_writes_fail();
// Page size of the system's memory.
unsigned page_size();
// Memory kept back for telling a failure: the one that most often ends a run
// is memory running out, and a report made after it has nothing left to
// build its text or show its box with. keep_memory_back holds 8 MB (once,
// however often it is called); give_back_kept_memory frees them to be used
// now. Any thread; not from a signal handler.
void keep_memory_back();
void give_back_kept_memory();
// Memory runs out now, as on a machine that has no more: the address space
// is limited to what the process holds (a lower limit stays), and what the
// allocator still has free is taken and kept for good. From then on an
// allocation succeeds only from what is freed after. False when the limit
// cannot be set.
bool use_up_memory();

// Whether a debugger traces this process.
bool debugger_present();
// Debug output: goes to standard error when GORVATH_DEBUG_OUTPUT is set.
void debug_output(const std::string& text);

// Writes a line to standard error, for what has no other place to be told
// (a log that cannot be written).
void write_standard_error(const std::string& line);

// Breaks into an attached debugger; does nothing without one.
void debug_break();

// What the platform met and worked around (a damaged registry file set
// aside, settings it could not save) goes to standard error and to this
// handler, which the application installs to log it. Null to remove.
void set_warning_handler(std::function<void(const std::string&)> handler);
// Tells a problem that no box shows: on standard error and to the handler.
void warn(const std::string& text);

// A named mutex, standing for one running instance of a program: an
// exclusive lock on a file in XDG_RUNTIME_DIR (else in a private folder under
// the temporary folder), named from the mutex's name in [A-Za-z0-9._-]. It is
// held from creation until close_mutex or exit.
struct NamedMutex;
using MutexHandle = NamedMutex*;

// Creates the mutex (files::last_error 0), or, when another handle in this or
// another process holds it, answers a handle that holds nothing with
// files::last_error error_already_exists (183). A null or empty name makes a
// mutex nobody else can see. Null on failure.
MutexHandle create_mutex(const char* name);
// The same mutex held for a folder, whatever the environment says: the
// folder itself is locked, and a file of the name in it as well, so every
// process that names the folder meets it, whichever session or runtime folder
// it started in, and whatever became of the file (the file alone holds a
// folder that cannot be locked itself). A folder is held for every name.
// The folders in `guarded` (those the holder writes to, say) are held the
// same way, each with a file of the name: a process that can neither open
// the folder nor make a file in it still holds, or meets, their locks. Every
// lock that can be taken is; the mutex is refused when another process holds
// any of them. When none can be taken it fails (null), unless this process
// may write in none of the folders: two copies there could not write over
// each other's saves, so it answers a handle that holds nothing (last error
// 0) and warns (set_warning_handler).
// Answers as create_mutex does; a process refused makes or changes nothing in
// the folders. The holder writes its own socket into the files (as
// create_mutex made it for the same name), and a process refused here reaches
// the holder through post_to_instances. A test may hold the call before it
// tries the folder: GORVATH_FOLDER_LOCK_GATE names a FIFO that a writer opens
// and closes first (two minutes at most).
MutexHandle create_folder_mutex(const char* name, const std::string& folder,
                                const std::vector<std::string>& guarded = {});
bool close_mutex(MutexHandle mutex);

// A registered window message (0xC000..0xFFFF) for the other instances: each
// other process holding a named mutex in this process's runtime folder, and
// the holder of a folder mutex that refused this process, hears it through a
// local socket and hands it to its handler, on a thread of its own. Answers how many processes
// it reached. The window pump sends its registered broadcasts this way, and
// hands what it hears to the top-level windows once it has one.
int post_to_instances(unsigned message);
// Messages that arrive before a handler is set wait for it (a few at most).
// The handler must be safe to call from another thread. Null to remove.
void set_instance_message_handler(void (*handler)(unsigned message));

// Opens a web address (or a file) with the desktop's opener, started on its
// own with the address as its one argument; verb "open" (or null). Answers a
// value above 32 when it was started; else 2 (no address), 5 (refused: it
// would read as an option), 8 (could not start) or 31 (nothing to open it
// with, or another verb).
std::intptr_t shell_execute(const char* verb, const char* address);

} // namespace platform::process
