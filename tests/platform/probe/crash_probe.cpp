// A program that fails on purpose, for the crash tests. Its filter prints what
// it is given, one fact per line, then lets the process end:
//   crash_probe <null|divide|overflow|abort|throw|thread-overflow|illegal|breakpoint|bus|hang|
//                fault-in-report|removed|held-lock|held-allocator|shown-then-hang|
//                out-of-memory>
#include "platform/backend.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/imagehlp.h"
#include "platform/process.h"
#include "platform/sync.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pc = platform::crash;
namespace ih = platform::imagehlp;

namespace probe {

int* volatile g_null = nullptr;
volatile int g_zero = 0;
const char* g_mode = "";

// Each failing function is extern and never inlined, so it has a name of its
// own in the stack.
__attribute__((noinline)) void write_through_null() { *g_null = 42; }

__attribute__((noinline)) int divide_by_zero(int n) { return n / g_zero; }

__attribute__((noinline)) int overflow_stack(int depth) {
  volatile char pad[256];
  pad[0] = char(depth);
  if (depth < 0) return 0;
  return overflow_stack(depth + 1) + pad[0];
}

__attribute__((noinline)) void run_illegal_instruction() { __builtin_trap(); }

__attribute__((noinline)) void stop_at_breakpoint() {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("int3");
#else
  ::raise(SIGTRAP);
#endif
}

// A misaligned or vanished mapping is hard to make on purpose; the signal is
// what counts.
__attribute__((noinline)) void raise_bus_error() { ::raise(SIGBUS); }

__attribute__((noinline)) void raise_error() { throw std::runtime_error("nobody catches this"); }

// Called through a pointer the compiler cannot see through, and followed by a
// store: a call it knows never returns may end the function (its return
// address would point into the next function), and a last call may become a
// jump (its caller would leave the stack).
void (*volatile g_abort)() = std::abort;
void (*volatile g_raise_error)() = raise_error;
volatile int g_returned = 0;

__attribute__((noinline)) void give_up() {
  g_abort();
  g_returned = 1;
}

__attribute__((noinline)) void throw_away() {
  g_raise_error();
  g_returned = 1;
}

// Memory runs out, and the allocation that finds it so is never caught.
__attribute__((noinline)) void run_out_of_memory() {
  platform::process::use_up_memory();
  char* volatile block = new char[1 << 20];
  block[0] = 0;
  g_returned = 1;
}

// The failing code holds it, and the report asks for it.
std::mutex g_held;

// Damages the heap and frees into the damage: the allocator finds it while it
// holds its lock and aborts, so the report meets the allocator locked. With
// a second thread started first, as in the game: a process that never had
// one skips the lock.
__attribute__((noinline)) void abort_inside_the_allocator() {
  std::thread([] {}).join();
  // Beyond the per-thread caches, which free without the lock. Held where
  // the compiler cannot see it unused, or it drops the allocation and its
  // free together.
  char* volatile block = static_cast<char*>(std::malloc(4000));
  const std::size_t usable = ::malloc_usable_size(block);
  // The next block's header: its size, and the flag saying this one is used.
  std::memset(block + usable, 0, sizeof(std::size_t));
  std::free(block);
  g_returned = 1;
}

void print(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0 && ::write(1, line, std::size_t(n) < sizeof line ? std::size_t(n) : sizeof line - 1)) {
  }
}

// The readable name of the function holding the address, or "?".
void name_of(std::uint64_t address, char* out, std::size_t size) {
  alignas(ih::Symbol) char buffer[sizeof(ih::Symbol) + 512];
  auto* symbol = reinterpret_cast<ih::Symbol*>(buffer);
  symbol->size_of_struct = sizeof(ih::Symbol);
  symbol->max_name_length = 511;
  std::uint64_t displacement = 0;
  if (ih::sym_get_sym_from_addr(nullptr, address, &displacement, symbol))
    ih::undecorate_symbol_name(symbol->name, out, std::uint32_t(size), 0x47F8);
  else
    std::snprintf(out, size, "?");
}

long filter(pc::ExceptionPointers* pointers) {
  const pc::ExceptionRecord& r = *pointers->record;
  print("code %08X\nsignal %d\nthread %X\npid %X\naddress %016llX\n", r.code, r.signal, r.thread_id,
        unsigned(::getpid()), static_cast<unsigned long long>(r.address));
  if (std::strcmp(g_mode, "fault-in-report") == 0) write_through_null();
  if (std::strcmp(g_mode, "hang") == 0)
    for (;;) ::pause();
  if (std::strcmp(g_mode, "held-lock") == 0) g_held.lock();
  if (std::strcmp(g_mode, "held-allocator") == 0) {
    // As big as a report's text.
    char* volatile text = static_cast<char*>(std::malloc(64 * 1024));
    std::free(text);
  }
  if (std::strcmp(g_mode, "out-of-memory") == 0) {
    // As a report's text is built.
    std::string text(256 * 1024, ' ');
    print("report of %zu bytes\n", text.size());
  }
  if (std::strcmp(g_mode, "shown-then-hang") == 0) {
    pc::show_report_window("Fatal Error!", "An unexpected error has occured!", "");
    for (;;) ::pause();
  }

  char name[512];
  name_of(r.address, name, sizeof name);
  print("at %s\n", name);
  char module[512];
  std::uint32_t segment = 0;
  std::uint64_t offset = 0;
  if (pc::logical_address(r.address, module, sizeof module, &segment, &offset))
    print("module %s segment %u\n", module, segment);

  ih::sym_set_options(ih::symopt_deferred_loads);
  ih::sym_initialize(nullptr, nullptr, 1);
  ih::StackFrame frame;
  frame.pc.offset = pointers->context->rip;
  frame.stack.offset = pointers->context->rsp;
  frame.frame.offset = pointers->context->rbp;
  int frames = 0;
  while (ih::stack_walk(ih::machine_i386, nullptr, nullptr, &frame, pointers->context, nullptr,
                        ih::sym_function_table_access, ih::sym_get_module_base, nullptr)) {
    if (frame.frame.offset == 0 || frame.pc.offset == 0) break;
    name_of(frame.pc.offset, name, sizeof name);
    print("frame %s\n", name);
    ++frames;
  }
  print("frames %d error %u\n", frames, platform::files::last_error());
  ih::sym_cleanup(nullptr);

  char registers[1024];
  pc::format_registers(*pointers->context, registers, sizeof registers);
  print("%s", registers);
  return pc::exception_continue_search;
}

} // namespace probe

int main(int argc, char** argv) {
  // The process is meant to die: no core file for it.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  probe::g_mode = argv[1];

  pc::set_unhandled_exception_filter(probe::filter);
  pc::set_error_mode(pc::sem_nogpfaulterrorbox);
  if (mode == "hang") pc::set_report_time_limit(1);
  if (mode == "removed") pc::set_unhandled_exception_filter(nullptr);
  // Stuck before the report is shown: the short limit ends it, the long one
  // is left as it is.
  if (mode == "held-lock" || mode == "held-allocator") pc::set_report_preparing_limit(1);
  // Shown, the report has the whole limit to be read. Nobody answers the box
  // headless; the probe then hangs as though the player still read it.
  if (mode == "shown-then-hang") {
    platform::set_backend(platform::Backend::headless);
    pc::set_report_preparing_limit(1);
    pc::set_report_time_limit(3);
  }

  if (mode == "null" || mode == "hang" || mode == "removed" || mode == "shown-then-hang")
    probe::write_through_null();
  if (mode == "held-lock") {
    probe::g_held.lock();
    probe::write_through_null();
  }
  if (mode == "held-allocator") probe::abort_inside_the_allocator();
  if (mode == "divide" || mode == "fault-in-report") return probe::divide_by_zero(7);
  if (mode == "overflow") return probe::overflow_stack(0);
  if (mode == "illegal") probe::run_illegal_instruction();
  if (mode == "breakpoint") probe::stop_at_breakpoint();
  if (mode == "bus") probe::raise_bus_error();
  if (mode == "abort") probe::give_up();
  if (mode == "throw") probe::throw_away();
  if (mode == "out-of-memory") probe::run_out_of_memory();
  if (mode == "thread-overflow") {
    platform::Thread thread([] { probe::overflow_stack(0); });
    thread.join();
  }
  return 3;
}
