/*
 * Checks the crash filter by starting a separate probe program in a mode that fails in a chosen
 * way. The test then reads the key-value lines the report prints on standard output, together with
 * the signal that ended the probe and how long it ran. Other tests call parts of the report inside
 * this process: register formatting, mapping an address to a module and segment, the memory-rights
 * queries, and the report window through the headless message-box log. run_probe strips the
 * sanitizers' fault handling from the probe's environment, so the probe's own filter sees each
 * signal.
 */
#include <gtest/gtest.h>

#include "platform/crash.h"
#include "platform/headless/message_box_script.h"
#include "platform/window.h"
#include "support/BuiltProgram.h"
#include "support/SystemAllocator.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, copied into the probe's environment with ASAN_OPTIONS replaced.
extern char** environ;

namespace pc = platform::crash;

// A function of this executable.
namespace crashtest {
// noinline keeps a real body at this address, which the logical-address test looks up in this
// executable.
__attribute__((noinline)) int named_function(int n) { return n * 3 + 1; }
} // namespace crashtest

namespace {

template <class T>
std::uint64_t address_of(T* p) {
  return reinterpret_cast<std::uint64_t>(p);
}

// What the crash probe printed and how it ended.
struct ProbeRun {
  std::string output;
  int signal = 0; // the signal that ended it; 0 when it exited
  double seconds = 0;

  // The rest of the first line that starts with the key and a space.
  std::string value(const std::string& key) const {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<none>";
  }
  bool has_line(const std::string& wanted) const {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      // Report lines may end in "\r\n", so the carriage return is dropped before the whole line is
      // compared.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == wanted) return true;
    }
    return false;
  }
};

// The crash probe, beside this test executable.
std::string crash_probe() { return testsupport::built_program(CRASH_PROBE); }

// Runs the probe without the sanitizers' own handling of fatal signals.
ProbeRun run_probe(const std::string& mode) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // Any inherited ASAN_OPTIONS is left out. The one added below turns off the sanitizer's
    // handling of fatal signals and its leak check, and allows a user handler for segmentation
    // faults.
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.push_back(*e);
  }
  env.push_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
      "handle_abort=0:detect_leaks=0:allow_user_segv_handler=1");
  std::vector<char*> envp;
  // envp points into the strings of env, which must stay alive until the spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  // O_CLOEXEC keeps both ends out of the probe; only the copy duplicated onto its standard output
  // survives the exec.
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string program = crash_probe();
  char* argv[] = {program.data(), const_cast<char*>(mode.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end was closed above, so the read sees end of file once the probe's copy is
  // gone.
  ProbeRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    ::close(out[0]);
    return run;
  }
  // 30 s at most, so a hanging probe fails the test instead of stalling it.
  const auto deadline = start + std::chrono::seconds(30);
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Poll waits only for the time that is left. A zero result or a spent deadline kills the
    // probe, and the loop stops reading.
    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) == 0) {
      ADD_FAILURE() << "the probe hangs";
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // read returns 0 at end of file and below 0 on error; either ends the loop.
    if (n <= 0) break;
    run.output.append(buffer, std::size_t(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // seconds runs from just before the spawn to after the wait, so it covers any limit the report
  // waited out.
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // signal stays 0 for a probe that exited normally.
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

std::string hex8(std::uint32_t v) {
  char text[16];
  // Eight upper-case hex digits with leading zeros, matching the report's code line: 0x1F gives
  // "0000001F".
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

TEST(CrashCatching, EachFaultReachesTheFilterWithItsCodeAndEndsByItsSignal) {
  struct Case {
    const char* mode;
    std::uint32_t code;
    int signal;
    const char* function; // the function that failed
    bool main_thread;
    bool reaches_main; // an overflowed stack is deeper than a walk goes
  };
  const Case cases[] = {
      {"null", pc::exception_access_violation, SIGSEGV, "probe::write_through_null()", true, true},
      {"divide", pc::exception_int_divide_by_zero, SIGFPE, "probe::divide_by_zero(int)", true,
       true},
      {"overflow", pc::exception_stack_overflow, SIGSEGV, "probe::overflow_stack(int)", true,
       false},
      {"thread-overflow", pc::exception_stack_overflow, SIGSEGV, "probe::overflow_stack(int)",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun run = run_probe(c.mode);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.signal, c.signal);
    // Each expected code is compared in the form the report prints, through hex8.
    EXPECT_EQ(run.value("code"), hex8(c.code));
    EXPECT_EQ(run.value("signal"), std::to_string(c.signal));
    // The report's thread value equals its pid only for the process's main thread.
    EXPECT_EQ(run.value("thread") == run.value("pid"), c.main_thread);

    // The failing instruction lies in the function, in the probe's own file.
    EXPECT_EQ(run.value("at"), c.function);
    const std::string module = run.value("module");
    // The module line reads "<probe path> segment <n>", so the number starts after the path plus
    // the 9 characters of " segment ".
    EXPECT_EQ(module.rfind(crash_probe() + " segment ", 0), 0u) << module;
    EXPECT_GE(std::atoi(module.c_str() + crash_probe().size() + 9), 1);

    // The walk starts at the failure and reaches the function's callers.
    EXPECT_TRUE(run.has_line(std::string("frame ") + c.function));
    if (c.reaches_main) {
      EXPECT_TRUE(run.has_line("frame main"));
    } else {
      // Where the walk cannot reach main, the frames line carries this fixed count and error
      // instead.
      EXPECT_EQ(run.value("frames"), "100 error 259");
    }
    // The registers are those of the failure.
    EXPECT_NE(run.output.find("RIP:" + run.value("address") + " RSP:"), std::string::npos);
  }
}

TEST(CrashCatching, TheOtherFaultSignalsGiveTheirCodes) {
  struct Case {
    const char* mode;
    std::uint32_t code;
    int signal;
  };
  const Case cases[] = {
      {"illegal", pc::exception_illegal_instruction, SIGILL},
      {"breakpoint", pc::exception_breakpoint, SIGTRAP},
      {"bus", pc::exception_datatype_misalignment, SIGBUS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun run = run_probe(c.mode);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.value("code"), hex8(c.code));
    EXPECT_EQ(run.value("signal"), std::to_string(c.signal));
  }
}

TEST(CrashCatching, AnAbortAndAnUncaughtExceptionGiveCodesOfTheirOwn) {
  struct Case {
    const char* mode;
    std::uint32_t code;
    const char* function; // in the stack
  };
  const Case cases[] = {
      {"abort", pc::exception_fatal_app_exit, "probe::give_up()"},
      {"throw", pc::exception_uncaught_cpp, "probe::throw_away()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun run = run_probe(c.mode);
    SCOPED_TRACE(run.output);
    // Both cases end by SIGABRT, so only the code tells them apart.
    EXPECT_EQ(run.signal, SIGABRT);
    EXPECT_EQ(run.value("code"), hex8(c.code));
    EXPECT_EQ(run.value("thread"), run.value("pid"));
    EXPECT_TRUE(run.has_line(std::string("frame ") + c.function));
  }
}

TEST(CrashCatching, AReportThatHangsIsEndedByTheSignalAfterItsLimit) {
  const ProbeRun run = run_probe("hang");
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_EQ(run.value("code"), hex8(pc::exception_access_violation));
  // The lower bound shows the report was ended by its limit and not at once; the upper bound stays
  // well below the 30 s deadline of run_probe.
  EXPECT_GE(run.seconds, 0.9);
  EXPECT_LT(run.seconds, 20.0);
}

using testsupport::system_allocator;

// A report that waits on a lock the failed code holds is never freed: it
// ends by its signal after the short limit for being shown, not after the
// long one for being read.
TEST(CrashCatching, AReportStuckOnALockTheFailureHeldEndsSoon) {
  struct Case {
    const char* mode;
    int signal;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"held-lock", SIGSEGV, pc::exception_access_violation},
      // The allocator aborts on the damage it finds.
      {"held-allocator", SIGABRT, pc::exception_fatal_app_exit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Printing and continuing, instead of skipping the whole test, still lets the other case run.
    if (std::string(c.mode) == "held-allocator" && !system_allocator) {
      std::printf("%s skipped: the sanitizer's allocator stands in for the system's\n", c.mode);
      continue;
    }
    const ProbeRun run = run_probe(c.mode);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.value("code"), hex8(c.code));
    // No at line means the report stopped before it named the failing function.
    EXPECT_EQ(run.value("at"), "<none>") << "the report went on";
    EXPECT_GE(run.seconds, 0.9);
    EXPECT_LT(run.seconds, 20.0);
  }
}

// Memory that ran out, and the allocation that found it so caught by nobody:
// the report still has memory to be made with, then the process ends by the
// abort of an uncaught exception.
TEST(CrashCatching, AnExceptionOfMemoryRunOutIsStillReported) {
  if (!system_allocator) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
  const ProbeRun run = run_probe("out-of-memory");
  SCOPED_TRACE(run.output);
  EXPECT_EQ(run.signal, SIGABRT);
  EXPECT_EQ(run.value("code"), hex8(pc::exception_uncaught_cpp));
  // The report line carries the size of the allocation that failed.
  EXPECT_EQ(run.value("report"), "of 262144 bytes");
  EXPECT_TRUE(run.has_line("frame probe::run_out_of_memory()"));
}

TEST(CrashCatching, AShownReportHasItsWholeLimitToBeRead) {
  const ProbeRun run = run_probe("shown-then-hang");
  EXPECT_EQ(run.signal, SIGSEGV);
  // Shown at once, then held past the short limit, up to the long one.
  EXPECT_GE(run.seconds, 2.9);
  EXPECT_LT(run.seconds, 20.0);
}

TEST(CrashCatching, AFaultDuringTheReportEndsTheProcessAtOnce) {
  const ProbeRun run = run_probe("fault-in-report");
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_EQ(run.value("code"), hex8(pc::exception_int_divide_by_zero));
  // A fault inside the report ends the probe before any frames line, while the first fault's code
  // has already been printed.
  EXPECT_EQ(run.value("frames"), "<none>");
}

TEST(CrashCatching, ARemovedFilterLeavesTheFaultToTheSystem) {
  const ProbeRun run = run_probe("removed");
  EXPECT_EQ(run.signal, SIGSEGV);
  // With the filter removed, nothing is printed at all and the default action ends the probe.
  EXPECT_EQ(run.output, "");
}

TEST(CrashCatching, RegistersArePrintedInTheReportStyle) {
  pc::Context c;
  c.rax = 0x1;
  c.rbx = 0x2;
  c.rcx = 0x3;
  c.rdx = 0x4;
  c.rsi = 0x5;
  c.rdi = 0x6;
  c.r8 = 0x8;
  c.r9 = 0x9;
  c.r10 = 0x10;
  c.r11 = 0x11;
  c.r12 = 0x12;
  c.r13 = 0x13;
  c.r14 = 0x14;
  c.r15 = 0xFEDCBA9876543210;
  c.rip = 0x55D0C0DE1234;
  c.rsp = 0x7FFD0000ABC0;
  c.rbp = 0x7FFD0000ABF0;
  c.flags = 0x10246;
  c.cs = 0x33;
  c.ss = 0x2B;
  c.fs = 0;
  c.gs = 0;
  const std::string expected =
      "RAX:0000000000000001 RBX:0000000000000002 RCX:0000000000000003 RDX:0000000000000004 "
      "RSI:0000000000000005 RDI:0000000000000006\r\n"
      "R8:0000000000000008 R9:0000000000000009 R10:0000000000000010 R11:0000000000000011 "
      "R12:0000000000000012 R13:0000000000000013 R14:0000000000000014 R15:FEDCBA9876543210\r\n"
      "RIP:000055D0C0DE1234 RSP:00007FFD0000ABC0  RBP:00007FFD0000ABF0\r\n"
      "CS:0033 SS:002B FS:0000 GS:0000\r\n"
      "Flags:00010246\r\n";
  char text[1024];
  // The return value is the full length of the report, even when the buffer is shorter.
  EXPECT_EQ(pc::format_registers(c, text, sizeof text), expected.size());
  EXPECT_EQ(text, expected);

  // A short buffer gets what fits, still terminated.
  char cut[11];
  EXPECT_EQ(pc::format_registers(c, cut, sizeof cut), expected.size());
  // Eleven bytes hold ten characters and the terminator.
  EXPECT_STREQ(cut, "RAX:000000");
}

TEST(CrashCatching, LogicalAddressesNameTheModuleAndSegment) {
  char module[512];
  std::uint32_t segment = 0, segment2 = 0;
  std::uint64_t offset = 0, offset2 = 0;
  const std::uint64_t function = address_of(&crashtest::named_function);
  // A function in this executable must map to this executable's own path, read from
  // /proc/self/exe.
  ASSERT_TRUE(pc::logical_address(function, module, sizeof module, &segment, &offset));
  char self[512];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  EXPECT_STREQ(module, self);
  EXPECT_GE(segment, 1u);
  // Two places in one function: one segment, offsets as far apart as the places.
  ASSERT_TRUE(pc::logical_address(function + 4, module, sizeof module, &segment2, &offset2));
  EXPECT_EQ(segment2, segment);
  EXPECT_EQ(offset2, offset + 4);

  // A function of the C library is in its own module.
  ASSERT_TRUE(
      pc::logical_address(address_of(&::getppid), module, sizeof module, &segment, &offset));
  EXPECT_NE(std::string(module).find("libc"), std::string::npos) << module;
  // A name cut to the buffer.
  ASSERT_TRUE(pc::logical_address(function, module, 5, &segment, &offset));
  // A buffer of 5 takes the first 4 characters of the path and a terminator.
  EXPECT_EQ(std::string(module), std::string(self).substr(0, 4));

  // Stack and heap belong to no module.
  int local = 0;
  auto heap = std::make_unique<int>(0);
  EXPECT_FALSE(pc::logical_address(address_of(&local), module, sizeof module, &segment, &offset));
  EXPECT_FALSE(
      pc::logical_address(address_of(heap.get()), module, sizeof module, &segment, &offset));
  // Address 0 also maps to no module.
  EXPECT_FALSE(pc::logical_address(0, module, sizeof module, &segment, &offset));
}

TEST(CrashCatching, MemoryQueriesFollowTheMappingsAndTheirRights) {
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  // Three pages: writable, read-only, then nothing.
  char* base = static_cast<char*>(
      ::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  // The middle page becomes read-only and the third is unmapped, leaving a hole right after it; a
  // separate mapping has no rights at all.
  ASSERT_EQ(::mprotect(base + page, page, PROT_READ), 0);
  ASSERT_EQ(::munmap(base + 2 * page, page), 0);
  char* none =
      static_cast<char*>(::mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(none, MAP_FAILED);
  int local = 0;

  struct Case {
    const char* what;
    const void* address;
    std::size_t size;
    bool readable, writable;
  };
  // A range that crosses a page boundary gets the weaker rights of its two pages. A query of zero
  // bytes counts as readable and writable, even at null.
  const Case cases[] = {
      {"a local", &local, sizeof local, true, true},
      {"a writable page", base, page, true, true},
      {"across into read-only", base + page - 4, 8, true, false},
      {"read-only", base + page, 16, true, false},
      {"across into nothing", base + 2 * page - 4, 8, false, false},
      {"unmapped", base + 2 * page, 1, false, false},
      {"no rights", none, 1, false, false},
      {"null", nullptr, 8, false, false},
      {"nothing asked", nullptr, 0, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::memory_readable(c.address, c.size), c.readable) << c.what;
    EXPECT_EQ(pc::memory_writable(c.address, c.size), c.writable) << c.what;
  }
  ::munmap(base, 2 * page);
  ::munmap(none, page);
}

TEST(CrashReport, TheWindowIsABoxWithTheHeaderTheReportAndCloseNow) {
  namespace ph = platform::headless;
  ph::clear_message_box_log();
  // set_error_mode returns the previous mode: 0 at first, then the value just set.
  EXPECT_EQ(pc::set_error_mode(pc::sem_nogpfaulterrorbox), 0u);
  EXPECT_EQ(pc::set_error_mode(0), unsigned(pc::sem_nogpfaulterrorbox));

  pc::show_report_window("Fatal Error!", "An unexpected error has occured!",
                         "Exception: Access Violation (code 0xc0000005)\r\n");
  const auto log = ph::message_box_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].caption, "Fatal Error!");
  // The header and the report are joined by a blank line.
  EXPECT_EQ(log[0].text,
            "An unexpected error has occured!\r\n\r\n"
            "Exception: Access Violation (code 0xc0000005)\r\n");
  EXPECT_EQ(log[0].labels, std::vector<std::string>{"Close Now"});
  // Only the icon bits of the box type are compared.
  EXPECT_EQ(log[0].type & platform::window::mb_icon_mask, platform::window::mb_iconerror);
}

} // namespace
