#include <gtest/gtest.h>

#include "platform/WindowTestSupport.h"
#include "platform/files.h"
#include "platform/headless/window_control.h"
#include "platform/process.h"
#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// The second process of these tests, beside this test executable.
std::string services_probe() { return testsupport::built_program(SERVICES_PROBE); }

std::atomic<unsigned> g_heard{0};
std::atomic<int> g_count{0};

void hear(unsigned message) {
  g_heard = message;
  ++g_count;
}

bool wait_for_message(int count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_count < count && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return g_count >= count;
}

// Each test keeps its locks in a runtime folder of its own.
class InstanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    // A window made by an earlier test left the window layer's own handler.
    process::set_instance_message_handler(nullptr);
    g_heard = 0;
    g_count = 0;
  }
  void TearDown() override {
    process::set_instance_message_handler(nullptr);
    if (old_runtime_.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
  }

  std::string folder() const { return dir_.file("gorvath"); }

  // Writes the bytes to the holder's socket as another instance would.
  void send_to_holder(const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The folder may lie deeper than a socket address holds (a long checkout
    // path): connect by the name inside it.
    testsupport::ScopedCurrentDir inside(folder());
    std::strcpy(address.sun_path, "GorvathMutex.sock");
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
  }

  testsupport::TempDir dir_;
  std::string old_runtime_;
};

TEST_F(InstanceTest, ASecondHandleGetsAlreadyExistsUntilTheFirstCloses) {
  const process::MutexHandle first = process::create_mutex("GorvathMutex");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(files::last_error(), files::error_success);
  const process::MutexHandle second = process::create_mutex("GorvathMutex");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(files::last_error(), files::error_already_exists);
  // Names are compared exactly.
  const process::MutexHandle other = process::create_mutex("gorvathmutex");
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(process::close_mutex(second));
  EXPECT_TRUE(process::close_mutex(first));
  const process::MutexHandle third = process::create_mutex("GorvathMutex");
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(process::close_mutex(third));
  EXPECT_TRUE(process::close_mutex(other));
  EXPECT_FALSE(process::close_mutex(third));
  // Without a name nobody else can see it.
  const process::MutexHandle unnamed = process::create_mutex("");
  ASSERT_NE(unnamed, nullptr);
  process::create_mutex(nullptr);
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(process::close_mutex(unnamed));
}

TEST_F(InstanceTest, NamesBecomeSafeFileNamesThatNeverCollide) {
  const char* names[] = {"Gorvath Mutex", "Gorvath_20Mutex", "../../escape", "a/b\\c",
                         "\xC8\xEC\xFF", "Name.With-Dots_"};
  std::vector<process::MutexHandle> held;
  for (const char* name : names) {
    held.push_back(process::create_mutex(name));
    ASSERT_NE(held.back(), nullptr) << name;
    EXPECT_EQ(files::last_error(), files::error_success) << name;
  }
  const std::regex safe("[A-Za-z0-9._-]+\\.(lock|sock)");
  int locks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::regex_match(name, safe)) << name;
    locks += name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
  }
  EXPECT_EQ(locks, int(std::size(names)));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("escape.lock")));
  for (process::MutexHandle m : held) process::close_mutex(m);
  EXPECT_EQ(process::create_mutex(std::string(201, 'n').c_str()), nullptr);
  EXPECT_EQ(files::last_error(), files::error_filename_too_long);
}

TEST_F(InstanceTest, TheFolderIsPrivateOrRefused) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const char* old_tmp = std::getenv("TMPDIR");
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  ::setenv("TMPDIR", dir_.path().c_str(), 1);
  const std::string fallback = dir_.file("gorvath-" + std::to_string(::getuid()));

  process::MutexHandle m = process::create_mutex("GorvathMutex");
  ASSERT_NE(m, nullptr);
  struct stat st {};
  ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(fallback + "/GorvathMutex.lock"));
  process::close_mutex(m);

  // Someone else could place a lock or a socket there: no instance lock.
  ::chmod(fallback.c_str(), 0777);
  EXPECT_EQ(process::create_mutex("GorvathMutex"), nullptr);
  EXPECT_EQ(files::last_error(), files::error_access_denied);
  EXPECT_EQ(process::post_to_instances(0xC000), 0);

  if (saved_tmp.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", saved_tmp.c_str(), 1);
}

TEST_F(InstanceTest, TheHolderHearsRegisteredMessagesOnly) {
  const process::MutexHandle m = process::create_mutex("GorvathMutex");
  ASSERT_NE(m, nullptr);
  // Its own broadcasts reach its windows without the socket.
  EXPECT_EQ(process::post_to_instances(0xC123), 0);
  // Heard before a handler is set, the message waits for it.
  send_to_holder(std::string("\x23\xC1\0\0", 4));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_count, 0);
  process::set_instance_message_handler(hear);
  ASSERT_TRUE(wait_for_message(1));
  EXPECT_EQ(g_heard, 0xC123u);

  // A peer may not slip in an ordinary message (WM_CLOSE), nor a short one.
  send_to_holder(std::string("\x10\0\0\0", 4));
  send_to_holder("\x23\xC1");
  EXPECT_EQ(process::post_to_instances(0x0010), 0);
  EXPECT_EQ(files::last_error(), files::error_invalid_parameter);
  send_to_holder(std::string("\xFF\xFF\0\0", 4));
  ASSERT_TRUE(wait_for_message(2));
  EXPECT_EQ(g_heard, 0xFFFFu);
  EXPECT_EQ(g_count, 2);

  // Once it is closed nobody listens.
  process::close_mutex(m);
  EXPECT_FALSE(std::filesystem::exists(folder() + "/GorvathMutex.sock"));
}

TEST_F(InstanceTest, ASecondProcessGetsAlreadyExistsAndTheFirstIsNotified) {
  // The second folder's socket paths are longer than a socket address holds.
  const std::string runtimes[] = {dir_.path(), dir_.file(std::string(120, 'r'))};
  for (const std::string& runtime : runtimes) {
    std::filesystem::create_directories(runtime);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtime}};
    testsupport::ChildProcess first(services_probe(), {"instance", "GorvathMutex", "49443"}, env);
    std::string line;
    ASSERT_TRUE(first.read_line(&line));
    ASSERT_EQ(line, "first");
    // This process is another instance too.
    const process::MutexHandle here = process::create_mutex("GorvathMutex");
    EXPECT_EQ(files::last_error(), files::error_already_exists);
    process::close_mutex(here);

    const auto second =
        testsupport::run_child(services_probe(), {"instance", "GorvathMutex", "49443"}, env);
    EXPECT_EQ(second.output, "second 183 reached 1\n") << runtime.size();
    EXPECT_EQ(second.exit_code, 0);
    ASSERT_TRUE(first.read_line(&line));
    EXPECT_EQ(line, "heard 49443");
    EXPECT_EQ(first.wait(), 0);

    // Its lock went with it.
    const process::MutexHandle after = process::create_mutex("GorvathMutex");
    EXPECT_EQ(files::last_error(), files::error_success);
    process::close_mutex(after);
  }
}

TEST_F(InstanceTest, ASecondInstancesNotifyMessageReachesTheFirstOnesWindows) {
  namespace pw = platform::window;
  using windowtest::Heard;
  headless::reset_windows();
  const process::MutexHandle first = process::create_mutex("GorvathMutex");
  ASSERT_EQ(files::last_error(), files::error_success);
  pw::WindowClass c;
  c.name = "NotifiedWindow";
  c.procedure = windowtest::recording_proc;
  pw::register_class(c);
  const pw::Handle window =
      pw::create_window(0, "NotifiedWindow", "first", pw::ws_popup, 0, 0, 10, 10);
  ASSERT_NE(window, nullptr);
  const std::uint32_t notify = pw::register_window_message("NotifyGorvath");

  const auto second = testsupport::run_child(services_probe(),
                                             {"notify", "GorvathMutex", "NotifyGorvath"},
                                             {{"XDG_RUNTIME_DIR", dir_.path()}});
  EXPECT_EQ(second.output, "second 183\n");
  // It comes in on the socket's thread: the pump sees it on a later pass.
  std::vector<Heard> got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.empty() && std::chrono::steady_clock::now() < give_up) {
    for (const Heard& h : windowtest::pump()) {
      if (h.message >= 0xC000) got.push_back(h);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(got, (std::vector<Heard>{{window, notify, 0, 0}}));
  process::close_mutex(first);
  headless::reset_windows();
}

// A folder's mutex is the folder's, whatever runtime folder a process
// started with: a process of another session meets it too.
TEST_F(InstanceTest, AFolderIsHeldWhateverTheRuntimeFolderSays) {
  const std::string run = dir_.file("run"), other_run = dir_.file("other-run"),
                    other_runtime = dir_.file("other-runtime");
  for (const std::string& folder : {run, other_run, other_runtime}) std::filesystem::create_directory(folder);
  const process::MutexHandle first = process::create_folder_mutex("GorvathMutex", run);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(files::last_error(), files::error_success);
  ::setenv("XDG_RUNTIME_DIR", other_runtime.c_str(), 1);
  const process::MutexHandle second = process::create_folder_mutex("GorvathMutex", run);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(files::last_error(), files::error_already_exists);
  // The session's mutex of the name stays free there: only the folder is held.
  const process::MutexHandle session = process::create_mutex("GorvathMutex");
  EXPECT_EQ(files::last_error(), files::error_success);
  // Another folder is another mutex; a folder held is held for every name,
  // the folder itself being locked.
  const process::MutexHandle elsewhere = process::create_folder_mutex("GorvathMutex", other_run);
  EXPECT_EQ(files::last_error(), files::error_success);
  const process::MutexHandle named = process::create_folder_mutex("OtherMutex", run);
  EXPECT_EQ(files::last_error(), files::error_already_exists);
  for (process::MutexHandle m : {second, first, session, elsewhere, named}) EXPECT_TRUE(process::close_mutex(m));
  const process::MutexHandle again = process::create_folder_mutex("GorvathMutex", run);
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(process::close_mutex(again));

  EXPECT_EQ(process::create_folder_mutex("GorvathMutex", dir_.file("missing")), nullptr);
  EXPECT_EQ(files::last_error(), files::error_file_not_found);
}

// The folders a folder's mutex guards are held with it, each itself and by a
// lock file of the name: a folder guarded twice, or reached through a link,
// is taken once, and one that is missing is left so (nothing made there).
TEST_F(InstanceTest, AGuardedFolderIsHeldWithItsFolder) {
  const std::string run = dir_.file("run"), saves = dir_.file("run/saves"),
                    other_run = dir_.file("other-run");
  for (const std::string& folder : {run, saves, other_run})
    std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(saves, dir_.file("run/linked"));
  const process::MutexHandle first = process::create_folder_mutex(
      "GorvathMutex", run, {saves, dir_.file("run/linked"), run, dir_.file("run/missing")});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(dir_.exists("run/saves/GorvathMutex.lock"));
  EXPECT_FALSE(dir_.exists("run/missing"));
  const int folder = ::open(saves.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_NE(::flock(folder, LOCK_EX | LOCK_NB), 0) << "the guarded folder itself is held";
  ::close(folder);
  // Another run folder whose saves lie there is refused, and makes nothing.
  const process::MutexHandle second =
      process::create_folder_mutex("GorvathMutex", other_run, {saves});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(files::last_error(), files::error_already_exists);
  EXPECT_TRUE(std::filesystem::is_empty(other_run));
  for (process::MutexHandle m : {second, first}) EXPECT_TRUE(process::close_mutex(m));
  const process::MutexHandle again =
      process::create_folder_mutex("GorvathMutex", other_run, {saves});
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(process::close_mutex(again));
}

// A holder that could take no lock but a guarded folder's lock file (on a
// file system that locks no folder, say): a process refused there has made
// nothing, not even the lock file it could have made in its own folder.
TEST_F(InstanceTest, AProcessRefusedByAGuardedFoldersLockFileMakesNothing) {
  const std::string run = dir_.file("run"), saves = dir_.file("saves");
  for (const std::string& folder : {run, saves}) std::filesystem::create_directory(folder);
  dir_.write("saves/GorvathMutex.lock", "");
  const int held = ::open(dir_.file("saves/GorvathMutex.lock").c_str(), O_RDWR);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const process::MutexHandle refused = process::create_folder_mutex("GorvathMutex", run, {saves});
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(files::last_error(), files::error_already_exists);
  EXPECT_TRUE(std::filesystem::is_empty(run));
  EXPECT_TRUE(process::close_mutex(refused));
  ::close(held);
  const process::MutexHandle let_in = process::create_folder_mutex("GorvathMutex", run, {saves});
  EXPECT_EQ(files::last_error(), files::error_success);
  EXPECT_TRUE(dir_.exists("run/GorvathMutex.lock"));
  EXPECT_TRUE(process::close_mutex(let_in));
}

// Two run folders whose saves lie in one folder: a process of another
// session on the other run folder meets the holder's lock on the saves,
// makes nothing in its own run folder, and reaches the holder through the
// record in the saves' lock file.
TEST_F(InstanceTest, AProcessOnAnotherRunFolderIsRefusedByTheSavesItWouldShare) {
  const std::string run = dir_.file("run"), other_run = dir_.file("other-run"),
                    saves = dir_.file("saves"), first_runtime = dir_.file("first"),
                    second_runtime = dir_.file("second");
  for (const std::string& folder : {run, other_run, saves, first_runtime, second_runtime})
    std::filesystem::create_directory(folder);
  testsupport::ChildProcess first(services_probe(),
                                  {"instance", "GorvathMutex", "49443", run, saves},
                                  {{"XDG_RUNTIME_DIR", first_runtime}});
  std::string line;
  ASSERT_TRUE(first.read_line(&line));
  ASSERT_EQ(line, "first");
  EXPECT_EQ(dir_.read("saves/GorvathMutex.lock"), first_runtime + "/gorvath/GorvathMutex.sock");

  const auto second = testsupport::run_child(
      services_probe(), {"instance", "GorvathMutex", "49443", other_run, saves},
      {{"XDG_RUNTIME_DIR", second_runtime}});
  EXPECT_EQ(second.output, "second 183 reached 1\n");
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_TRUE(std::filesystem::is_empty(other_run));
  ASSERT_TRUE(first.read_line(&line));
  EXPECT_EQ(line, "heard 49443");
  EXPECT_EQ(first.wait(), 0);
}

// The lock file's name taken by a link, a FIFO or a folder: the folder itself
// is locked instead, by every process alike, and what lies there stays as it
// is (a FIFO is not waited on).
TEST_F(InstanceTest, AFolderWhoseLockFileCannotBeOpenedIsLockedItself) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a link", [this](const std::string& at) { ASSERT_EQ(::symlink(dir_.file("target").c_str(), at.c_str()), 0); }},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }},
  };
  dir_.write("target", "kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = dir_.file(std::string("run-") + c.what);
    std::filesystem::create_directory(run);
    c.plant(run + "/GorvathMutex.lock");
    const process::MutexHandle first = process::create_folder_mutex("GorvathMutex", run);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(files::last_error(), files::error_success);
    const process::MutexHandle second = process::create_folder_mutex("GorvathMutex", run);
    EXPECT_EQ(files::last_error(), files::error_already_exists);
    const int folder = ::open(run.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(folder, LOCK_EX | LOCK_NB), 0) << "the folder itself is held";
    ::close(folder);
    process::close_mutex(second);
    process::close_mutex(first);
  }
  EXPECT_EQ(dir_.read("target"), "kept");
}

// Whatever happens to the lock file while the folder is held, the folder
// stays held: a second copy is refused, and what lies there is left as the
// change left it (a refused copy makes no lock file of its own).
TEST_F(InstanceTest, AFolderStaysHeldWhateverHappensToItsLockFile) {
  const struct {
    const char* what;
    std::function<void(const std::string& lock)> change;
    const char* left; // the lock file's text afterwards; null: no lock file
  } cases[] = {
      {"removed", [](const std::string& lock) { ASSERT_EQ(::unlink(lock.c_str()), 0); }, nullptr},
      {"moved away",
       [](const std::string& lock) {
         ASSERT_EQ(::rename(lock.c_str(), (lock + ".old").c_str()), 0);
       },
       nullptr},
      {"replaced by another file",
       [](const std::string& lock) {
         ASSERT_EQ(::unlink(lock.c_str()), 0);
         std::ofstream(lock, std::ios::binary) << "someone else's";
       },
       "someone else's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = dir_.file(std::string("run-") + c.what);
    std::filesystem::create_directory(run);
    const std::string lock = run + "/GorvathMutex.lock";
    const process::MutexHandle first = process::create_folder_mutex("GorvathMutex", run);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(files::last_error(), files::error_success);
    c.change(lock);
    const process::MutexHandle second = process::create_folder_mutex("GorvathMutex", run);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(files::last_error(), files::error_already_exists);
    EXPECT_TRUE(process::close_mutex(second));
    // A process of another session too.
    const std::string other_runtime = run + "-runtime";
    std::filesystem::create_directory(other_runtime);
    const auto other =
        testsupport::run_child(services_probe(), {"instance", "GorvathMutex", "49443", run},
                               {{"XDG_RUNTIME_DIR", other_runtime}});
    EXPECT_EQ(other.output.rfind("second 183 ", 0), 0u) << other.output;
    EXPECT_EQ(std::filesystem::exists(lock), c.left != nullptr);
    if (c.left != nullptr) {
      EXPECT_EQ(dir_.read(std::string("run-") + c.what + "/GorvathMutex.lock"), c.left);
    }
    // Let go, the folder is free again.
    EXPECT_TRUE(process::close_mutex(first));
    const process::MutexHandle again = process::create_folder_mutex("GorvathMutex", run);
    EXPECT_EQ(files::last_error(), files::error_success);
    EXPECT_TRUE(process::close_mutex(again));
  }
}

// Two processes of two sessions on one folder: the second finds it held, and
// its notify message reaches the first through the socket the first wrote
// into the lock file.
TEST_F(InstanceTest, ASecondProcessOfAnotherSessionIsRefusedByTheFolderAndReachesTheFirst) {
  const std::string run = dir_.file("run"), first_runtime = dir_.file("first"),
                    second_runtime = dir_.file("second");
  for (const std::string& folder : {run, first_runtime, second_runtime})
    std::filesystem::create_directory(folder);
  testsupport::ChildProcess first(services_probe(), {"instance", "GorvathMutex", "49443", run},
                                  {{"XDG_RUNTIME_DIR", first_runtime}});
  std::string line;
  ASSERT_TRUE(first.read_line(&line));
  ASSERT_EQ(line, "first");
  EXPECT_EQ(dir_.read("run/GorvathMutex.lock"), first_runtime + "/gorvath/GorvathMutex.sock");

  const auto second = testsupport::run_child(
      services_probe(), {"instance", "GorvathMutex", "49443", run}, {{"XDG_RUNTIME_DIR", second_runtime}});
  EXPECT_EQ(second.output, "second 183 reached 1\n");
  EXPECT_EQ(second.exit_code, 0);
  ASSERT_TRUE(first.read_line(&line));
  EXPECT_EQ(line, "heard 49443");
  EXPECT_EQ(first.wait(), 0);

  // A record that names no socket of a running instance sends nothing.
  dir_.write("run/GorvathMutex.lock", dir_.file("target.sock"));
  dir_.write("target.sock", "a file, not a socket");
  const int held = ::open(dir_.file("run/GorvathMutex.lock").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto refused = testsupport::run_child(
      services_probe(), {"instance", "GorvathMutex", "49443", run}, {{"XDG_RUNTIME_DIR", second_runtime}});
  EXPECT_EQ(refused.output, "second 183 reached 0\n");
  ::close(held);
}

} // namespace
