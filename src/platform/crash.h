#pragma once
// Fatal faults in the shape of an unhandled-exception filter. A fault
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP), an abort or a C++ exception that
// escapes every handler reaches the application's filter on the thread that
// failed, with the exception code under its Win32 number, the address, the
// thread and the registers. Then the process ends by the original signal
// (SIGABRT for an exception), whatever the filter answers: nothing resumes
// after a fault here. A second fault, or a fault while a report is being made,
// ends the process at once; so does a report that takes longer than its limit.
#include <cstddef>
#include <cstdint>

namespace platform::crash {

enum : std::uint32_t {
  exception_datatype_misalignment = 0x80000002u, // SIGBUS
  exception_breakpoint = 0x80000003u,            // SIGTRAP
  exception_access_violation = 0xC0000005u,      // SIGSEGV
  exception_illegal_instruction = 0xC000001Du,   // SIGILL
  exception_array_bounds_exceeded = 0xC000008Cu, // SIGFPE by its cause from here on
  exception_flt_divide_by_zero = 0xC000008Eu,
  exception_flt_inexact_result = 0xC000008Fu,
  exception_flt_invalid_operation = 0xC0000090u,
  exception_flt_overflow = 0xC0000091u,
  exception_flt_underflow = 0xC0000093u,
  exception_int_divide_by_zero = 0xC0000094u,
  exception_int_overflow = 0xC0000095u,
  exception_stack_overflow = 0xC00000FDu, // SIGSEGV in a stack's guard
  // An abort and an uncaught C++ exception: codes the crash report does not
  // name, so it calls them unknown exceptions.
  exception_fatal_app_exit = 0x40000015u,
  exception_uncaught_cpp = 0xE06D7363u,
};

struct ExceptionRecord {
  std::uint32_t code = 0;
  // The instruction that failed.
  std::uint64_t address = 0;
  // The failing thread, numbered as the system numbers threads.
  std::uint32_t thread_id = 0;
  // The POSIX signal; 0 for an uncaught exception.
  int signal = 0;
};

// The x86-64 registers at the failure (all 0 on other processors).
struct Context {
  std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
  std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
  std::uint64_t rip = 0, rsp = 0, rbp = 0, flags = 0;
  std::uint16_t cs = 0, ss = 0, fs = 0, gs = 0;
};

struct ExceptionPointers {
  ExceptionRecord* record;
  Context* context;
};

enum : long {
  exception_continue_execution = -1,
  exception_continue_search = 0,
  exception_execute_handler = 1,
};
using Filter = long (*)(ExceptionPointers* pointers);

// Installs the filter and answers the previous one. The first filter installs
// the signal handlers (and the terminate handler) and gives the calling thread
// a signal stack, so a stack overflow can be reported; platform threads get
// theirs when they start. Null removes ours and restores what was there before.
Filter set_unhandled_exception_filter(Filter filter);

// Error-mode bits, kept and answered. No system error box exists here to hide.
enum : unsigned { sem_failcriticalerrors = 0x1, sem_nogpfaulterrorbox = 0x2 };
unsigned set_error_mode(unsigned mode);

// Seconds a report may run before the process is ended by its signal anyway
// (0: no limit). 300 at start, enough for a player to read the report window.
// They count from the moment the report is shown (report_shown).
void set_report_time_limit(unsigned seconds);
// Seconds a report may take to be shown (0: only the limit above). 20 at
// start: making a report takes a moment, and one that takes longer waits on a
// lock the failed code holds (the allocator's, say), which nothing frees.
void set_report_preparing_limit(unsigned seconds);
// Said when the report reaches the player (every message box says it): the
// time limit above starts. Does nothing outside a report.
void report_shown();

// The registers in the crash report's style, each line ending "\r\n":
//   RAX:… RBX:… RCX:… RDX:… RSI:… RDI:…
//   R8:… … R15:…
//   RIP:… RSP:…  RBP:…            (two spaces before RBP)
//   CS:… SS:… FS:… GS:…
//   Flags:…
// Writes at most size - 1 characters and a terminating 0; answers the length
// of the whole text. Safe inside a signal handler.
std::size_t format_registers(const Context& context, char* out, std::size_t size);

// The loaded module that holds the address: its file path (cut to fit, with a
// terminating 0), its loadable segment numbered from 1 in header order, and
// the offset into that segment. False when no module holds the address.
bool logical_address(std::uint64_t address, char* module, std::size_t size, std::uint32_t* segment,
                     std::uint64_t* offset);

// Whether every byte of [address, address + size) is mapped and may be read,
// or written. Safe inside a signal handler.
bool memory_readable(const void* address, std::size_t size);
bool memory_writable(const void* address, std::size_t size);

// The report window: a message box with the caption, the header text above
// the report, and one button, "Close Now". Returns when it is closed.
void show_report_window(const char* caption, const char* header, const char* report);

} // namespace platform::crash
