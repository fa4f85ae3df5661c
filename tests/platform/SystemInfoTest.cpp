// The system's version and screen saver, the debugging prompts, threads and
// their sleep.
#include "platform/headless/clock_control.h"
#include "platform/headless/prompt_script.h"
#include "platform/headless/saver_control.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/utsname.h>

namespace {

namespace ps = platform::system_info;
namespace ph = platform::headless;

TEST(SystemInfo, TheVersionIsTheNtFamilyNumberedAfterTheKernel) {
  // The reported version carries the NT platform id and takes its major and minor numbers from the
  // kernel release; for example, a release of 6.8.0 gives 6 and 8.
  const ps::Version v = ps::version();
  EXPECT_EQ(v.platform_id, ps::ver_platform_win32_nt);
  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  unsigned major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(u.release, "%u.%u", &major, &minor), 2);
  EXPECT_EQ(v.major, major);
  EXPECT_EQ(v.minor, minor);
}

TEST(SystemInfo, TheSaverIsInactiveUntilTheHeadlessSystemSaysOtherwise) {
  // The defaults after a reset are: saver inactive, timeout 0, running state unknown so that query
  // fails, and the system saver not allowed.
  ph::reset_saver();
  EXPECT_FALSE(ps::screen_saver_active());
  EXPECT_EQ(ps::screen_saver_timeout_s(), 0u);
  bool running = true;
  EXPECT_FALSE(ps::screen_saver_running(&running)) << "not known";
  EXPECT_FALSE(ph::system_screen_saver_allowed());

  // Of these facts, only the 60-second timeout and the active and running answers are checked.
  ph::set_saver_facts(ph::SaverFacts{60, true, true, true});
  EXPECT_TRUE(ps::screen_saver_active());
  EXPECT_EQ(ps::screen_saver_timeout_s(), 60u);
  ASSERT_TRUE(ps::screen_saver_running(&running));
  EXPECT_TRUE(running);

  // The two flags are kept apart: the first sets whether the system saver is allowed, the second
  // whether monitor power-off is allowed.
  ps::allow_system_screen_saver(true, false);
  EXPECT_TRUE(ph::system_screen_saver_allowed());
  EXPECT_FALSE(ph::monitor_power_off_allowed());
  ps::allow_system_screen_saver(false, true);
  EXPECT_FALSE(ph::system_screen_saver_allowed());
  EXPECT_TRUE(ph::monitor_power_off_allowed());
  ps::set_screen_saver_running(true);
  EXPECT_TRUE(ph::program_said_saver_running());
  // Reset again so later tests see the defaults.
  ph::reset_saver();
}

TEST(Prompts, ScriptedAnswersAreGivenInOrderAndAPromptWithoutOneIsCancelled) {
  ph::clear_prompt_log();
  // Answers are used one per prompt in this order, and a prompt that comes after the last answer
  // is cancelled.
  ph::script_prompt_answers(
      {ph::PromptAnswer::choose(1), ph::PromptAnswer::enter("1:30"), ph::PromptAnswer::choose(7)});
  const std::vector<std::string> markers = {"start (00:10:00)", "boss (00:02:30)"};
  EXPECT_EQ(platform::prompt::choose_item(nullptr, "Marker List", markers), 1);
  std::string text = "0:45";
  EXPECT_TRUE(platform::prompt::edit_text(nullptr, "Jump To Time", text, 3));
  // The entered text is cut to the given length of 3, so 1:30 becomes 1:3.
  EXPECT_EQ(text, "1:3") << "cut to the length asked";
  // Choosing item 7 from two markers comes back as -1.
  EXPECT_EQ(platform::prompt::choose_item(nullptr, "Marker List", markers), -1) << "no such item";
  text = "keep";
  EXPECT_FALSE(platform::prompt::edit_text(nullptr, "Jump To Time", text, 500));
  // A cancelled edit leaves the text untouched.
  EXPECT_EQ(text, "keep");

  const std::vector<ph::PromptRecord> log = ph::prompt_log();
  // The cancelled prompt is logged too, and the edit's record keeps the text as it was before the
  // answer.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].caption, "Marker List");
  EXPECT_EQ(log[0].items, markers);
  EXPECT_EQ(log[1].caption, "Jump To Time");
  EXPECT_EQ(log[1].text, "0:45");
}

TEST(Threads, OnlyTheFirstThreadIsTheMainOneAndEachHasItsOwnNumber) {
  // The test body runs on the first thread, which counts as the main one.
  EXPECT_TRUE(platform::is_main_thread());
  const std::uint32_t main_id = platform::current_thread_id();
  bool worker_main = true;
  std::uint32_t worker_id = main_id;
  std::thread([&] {
    worker_main = platform::is_main_thread();
    worker_id = platform::current_thread_id();
  }).join();
  EXPECT_FALSE(worker_main);
  EXPECT_NE(worker_id, main_id);
  // The main thread's id must also be nonzero.
  EXPECT_NE(main_id, 0u);
}

TEST(Threads, AWorkerSleepsInRealTimeAndLeavesTheVirtualClockAlone) {
  // The virtual clock starts at 0, so tick_count reads only what this test adds.
  ph::set_virtual_clock_ns(0);
  const auto start = std::chrono::steady_clock::now();
  // A worker's sleep waits in real time, at least 30 ms, without moving the virtual clock.
  std::thread([] { platform::time::sleep_ms(30); }).join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_EQ(platform::time::tick_count(), 0u);
  // On the main thread the same sleep advances the virtual clock by exactly 30 ms.
  platform::time::sleep_ms(30);
  EXPECT_EQ(platform::time::tick_count(), 30u);
}

} // namespace
