// Fatal signals and std::terminate turned into calls of the application's
// unhandled-exception filter. The report runs inside a signal handler: it is
// best effort, guarded against re-entry and bounded by an alarm. The failed
// code may hold any lock (the allocator's, a log's) that the report then waits
// on for ever, so until the report shows itself to the player its alarm is a
// short one.
#include "platform/crash.h"
#include "platform/posix/SignalStack.h"
#include "platform/posix/StackCapture.h"
#include "platform/process.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform::crash {

namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr std::size_t fatal_count = sizeof fatal_signals / sizeof fatal_signals[0];

std::mutex g_install_mutex;
bool g_installed = false;
struct sigaction g_previous_actions[fatal_count];
std::terminate_handler g_previous_terminate = nullptr;
posix::ThreadSignalStack* g_installer_stack = nullptr;

std::atomic<Filter> g_filter{nullptr};
std::atomic<unsigned> g_error_mode{0};
std::atomic<unsigned> g_time_limit{300};
std::atomic<unsigned> g_preparing_limit{20};
// Set while the filter runs.
std::atomic<bool> g_in_report{false};
// Set by the first failure; any later one takes the default action at once.
std::atomic<bool> g_reporting{false};
// The signal the process ends by, for the alarm to raise.
std::atomic<int> g_ending_signal{0};

std::uint32_t current_thread_id() { return std::uint32_t(::syscall(SYS_gettid)); }

void restore_default(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// Ends the process by the signal: with the default action back, a raise from
// inside a handler stays pending until the handler returns, then kills.
void end_by(int sig) {
  restore_default(sig);
  ::raise(sig);
}

void on_alarm(int) {
  int sig = g_ending_signal.load();
  if (sig == 0) sig = SIGABRT;
  restore_default(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::kill(::getpid(), sig);
  ::_exit(128 + sig);
}

void fill_context(Context& c, const ucontext_t* uc) {
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  c.rax = std::uint64_t(g[REG_RAX]);
  c.rbx = std::uint64_t(g[REG_RBX]);
  c.rcx = std::uint64_t(g[REG_RCX]);
  c.rdx = std::uint64_t(g[REG_RDX]);
  c.rsi = std::uint64_t(g[REG_RSI]);
  c.rdi = std::uint64_t(g[REG_RDI]);
  c.r8 = std::uint64_t(g[REG_R8]);
  c.r9 = std::uint64_t(g[REG_R9]);
  c.r10 = std::uint64_t(g[REG_R10]);
  c.r11 = std::uint64_t(g[REG_R11]);
  c.r12 = std::uint64_t(g[REG_R12]);
  c.r13 = std::uint64_t(g[REG_R13]);
  c.r14 = std::uint64_t(g[REG_R14]);
  c.r15 = std::uint64_t(g[REG_R15]);
  c.rip = std::uint64_t(g[REG_RIP]);
  c.rsp = std::uint64_t(g[REG_RSP]);
  c.rbp = std::uint64_t(g[REG_RBP]);
  c.flags = std::uint64_t(g[REG_EFL]);
  // Packed as cs, gs, fs and (where the kernel saves it) ss, 16 bits each.
  const std::uint64_t segments = std::uint64_t(g[REG_CSGSFS]);
  c.cs = std::uint16_t(segments);
  c.gs = std::uint16_t(segments >> 16);
  c.fs = std::uint16_t(segments >> 32);
  c.ss = std::uint16_t(segments >> 48);
#else
  (void)c;
  (void)uc;
#endif
}

// A fault at the end of the thread's stack, or right beside the stack
// pointer, is the stack running into its guard.
bool in_stack_guard(std::uintptr_t fault, std::uintptr_t sp) {
  constexpr std::uintptr_t near = 64 * 1024, guard_reach = 1024 * 1024;
  const std::uintptr_t low = posix::thread_stack_low();
  if (low != 0 && fault < low + near && fault + guard_reach >= low) return true;
  return sp != 0 && fault + near >= sp && fault <= sp + near;
}

std::uint32_t code_of(int sig, const siginfo_t* info, const Context& c) {
  switch (sig) {
    case SIGSEGV:
      return in_stack_guard(reinterpret_cast<std::uintptr_t>(info->si_addr), c.rsp)
                 ? exception_stack_overflow
                 : exception_access_violation;
    case SIGBUS:
      return exception_datatype_misalignment;
    case SIGILL:
      return exception_illegal_instruction;
    case SIGTRAP:
      return exception_breakpoint;
    case SIGABRT:
      return exception_fatal_app_exit;
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV:
          return exception_int_divide_by_zero;
        case FPE_INTOVF:
          return exception_int_overflow;
        case FPE_FLTDIV:
          return exception_flt_divide_by_zero;
        case FPE_FLTOVF:
          return exception_flt_overflow;
        case FPE_FLTUND:
          return exception_flt_underflow;
        case FPE_FLTRES:
          return exception_flt_inexact_result;
        case FPE_FLTSUB:
          return exception_array_bounds_exceeded;
        default:
          return exception_flt_invalid_operation;
      }
    default:
      return exception_access_violation;
  }
}

// The alarm until the report is shown: the shorter limit, 0 for none.
unsigned preparing_alarm() {
  const unsigned preparing = g_preparing_limit.load(), whole = g_time_limit.load();
  if (preparing == 0 || whole == 0) return preparing + whole;
  return preparing < whole ? preparing : whole;
}

// Calls the filter, bounded by the alarm.
void report(int ending_signal, ExceptionRecord& record, Context& context) {
  const Filter filter = g_filter.load();
  if (!filter) return;
  g_ending_signal = ending_signal;
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(preparing_alarm());
  g_in_report = true;
  ExceptionPointers pointers{&record, &context};
  try {
    filter(&pointers);
  } catch (...) {
    // A report that fails is over; the process ends all the same.
  }
  g_in_report = false;
  ::alarm(0);
}

void on_fatal_signal(int sig, siginfo_t* info, void* uc) {
  if (g_reporting.exchange(true)) {
    end_by(sig);
    return;
  }
  Context context;
  fill_context(context, static_cast<const ucontext_t*>(uc));
  ExceptionRecord record;
  record.code = code_of(sig, info, context);
  record.address = context.rip ? context.rip : reinterpret_cast<std::uint64_t>(info->si_addr);
  record.thread_id = current_thread_id();
  record.signal = sig;
  report(sig, record, context);
  end_by(sig);
}

[[noreturn]] void on_terminate() {
  if (!g_reporting.exchange(true)) {
    // The exception that most often escapes is the allocator's. Not inside
    // a signal handler: the allocator may be called.
    process::give_back_kept_memory();
    // Zeroed first: getcontext fills only the registers a call preserves.
    ucontext_t uc{};
    ::getcontext(&uc);
    Context context;
    fill_context(context, &uc);
    ExceptionRecord record;
    record.code = exception_uncaught_cpp;
    record.address = context.rip;
    record.thread_id = current_thread_id();
    report(SIGABRT, record, context);
  }
  restore_default(SIGABRT);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGABRT);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  std::abort();
}

void install() {
  // The unwinder finds its tables lazily; do that now, not inside a handler.
  posix::CapturedFrame frames[4];
  posix::capture_stack(frames, 4);
  if (!g_installer_stack) g_installer_stack = new posix::ThreadSignalStack;

  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // While one report runs, a second fault of any kind takes the default action.
  sigemptyset(&action.sa_mask);
  for (int sig : fatal_signals) sigaddset(&action.sa_mask, sig);
  for (std::size_t i = 0; i < fatal_count; ++i)
    ::sigaction(fatal_signals[i], &action, &g_previous_actions[i]);
  g_previous_terminate = std::set_terminate(on_terminate);
  process::keep_memory_back();
  g_installed = true;
}

void uninstall() {
  for (std::size_t i = 0; i < fatal_count; ++i)
    ::sigaction(fatal_signals[i], &g_previous_actions[i], nullptr);
  std::set_terminate(g_previous_terminate);
  process::give_back_kept_memory();
  g_installed = false;
}

char hex_digit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// A small writer that never allocates, for use inside a handler.
struct Writer {
  char* out;
  std::size_t size;
  std::size_t length = 0;

  void put(char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  }
  void text(const char* s) {
    while (*s) put(*s++);
  }
  void hex(std::uint64_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) put(hex_digit(unsigned(v >> (4 * i))));
  }
  void reg(const char* name, std::uint64_t v, int digits, const char* after) {
    text(name);
    put(':');
    hex(v, digits);
    text(after);
  }
  void finish() {
    if (size > 0) out[length < size ? length : size - 1] = 0;
  }
};

} // namespace

Filter set_unhandled_exception_filter(Filter filter) {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  const Filter previous = g_filter.exchange(filter);
  if (filter && !g_installed) install();
  if (!filter && g_installed) uninstall();
  return previous;
}

unsigned set_error_mode(unsigned mode) { return g_error_mode.exchange(mode); }

void set_report_time_limit(unsigned seconds) { g_time_limit = seconds; }

void set_report_preparing_limit(unsigned seconds) { g_preparing_limit = seconds; }

void report_shown() {
  // The player reads it now: the whole limit, from here.
  if (g_in_report.load()) ::alarm(g_time_limit.load());
}

std::size_t format_registers(const Context& c, char* out, std::size_t size) {
  Writer w{out, size};
  w.reg("RAX", c.rax, 16, " ");
  w.reg("RBX", c.rbx, 16, " ");
  w.reg("RCX", c.rcx, 16, " ");
  w.reg("RDX", c.rdx, 16, " ");
  w.reg("RSI", c.rsi, 16, " ");
  w.reg("RDI", c.rdi, 16, "\r\n");
  w.reg("R8", c.r8, 16, " ");
  w.reg("R9", c.r9, 16, " ");
  w.reg("R10", c.r10, 16, " ");
  w.reg("R11", c.r11, 16, " ");
  w.reg("R12", c.r12, 16, " ");
  w.reg("R13", c.r13, 16, " ");
  w.reg("R14", c.r14, 16, " ");
  w.reg("R15", c.r15, 16, "\r\n");
  w.reg("RIP", c.rip, 16, " ");
  w.reg("RSP", c.rsp, 16, "  ");
  w.reg("RBP", c.rbp, 16, "\r\n");
  w.reg("CS", c.cs, 4, " ");
  w.reg("SS", c.ss, 4, " ");
  w.reg("FS", c.fs, 4, " ");
  w.reg("GS", c.gs, 4, "\r\n");
  w.reg("Flags", c.flags, 8, "\r\n");
  w.finish();
  return w.length;
}

} // namespace platform::crash

namespace platform::posix {

namespace {
thread_local std::uintptr_t t_stack_low = 0;
// Enough for a report that formats, symbolises and shows a box.
constexpr std::size_t signal_stack_size = 512 * 1024;
} // namespace

std::uintptr_t thread_stack_low() { return t_stack_low; }

ThreadSignalStack::ThreadSignalStack() {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    void* low = nullptr;
    std::size_t size = 0;
    if (::pthread_attr_getstack(&attr, &low, &size) == 0) t_stack_low = std::uintptr_t(low);
    ::pthread_attr_destroy(&attr);
  }

  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  mapped_ = signal_stack_size + page;
  memory_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (memory_ == MAP_FAILED) {
    memory_ = nullptr;
    return;
  }
  // A guard below, so a handler that overflows this stack faults too.
  ::mprotect(memory_, page, PROT_NONE);
  stack_t stack{};
  stack.ss_sp = static_cast<char*>(memory_) + page;
  stack.ss_size = signal_stack_size;
  installed_ = ::sigaltstack(&stack, &previous_) == 0;
}

ThreadSignalStack::~ThreadSignalStack() {
  if (installed_) ::sigaltstack(&previous_, nullptr);
  if (memory_) ::munmap(memory_, mapped_);
}

} // namespace platform::posix
