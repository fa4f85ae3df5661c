// A crash in a child application: "crash.txt", the report window, the demo
// finished for it, the upload and the death by the fault's own signal.

#include <gtest/gtest.h>

#include "framework/app/CrashHandler.h"
#include "platform/process.h"
#include "support/BuiltProgram.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Read to copy the test's own environment into the child.
extern char** environ;

namespace {

// Filled by RunCrashApp; when the child cannot be started, signal stays 0 and log stays empty.
struct ChildEnd {
  int signal = 0; // the signal that ended it, 0 when it exited
  std::string log; // its standard output and error
};

// Runs the crashing application without the sanitizers' own handling of
// fatal signals; messages boxes answered as `boxes` says.
ChildEnd RunCrashApp(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                     const std::string& boxes) {
  std::vector<std::string> env;
  // Both variables are dropped here and appended below with the test's values, so the child sees
  // one entry of each.
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 &&
        std::strncmp(*e, "GORVATH_MESSAGE_BOXES=", 22) != 0)
      env.push_back(*e);
  }
  // Sanitizer handling of fatal signals is off so the application's own crash handler runs and the
  // process dies by SIGSEGV, as the tests check.
  env.push_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
      "handle_abort=0:detect_leaks=0:allow_user_segv_handler=1");
  // An empty `boxes` is passed through as an empty value.
  env.push_back("GORVATH_MESSAGE_BOXES=" + boxes);
  std::vector<char*> envp;
  // The pointers refer into env, which must outlive the spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string program = testsupport::built_program(CRASH_APP);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string logPath = dir.file("child.log");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output is opened onto child.log, truncated, and error is duplicated onto it, so one file holds
  // both in the order written.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ChildEnd end;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn records a test failure and returns the empty result.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return end;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 20 ms for up to 60 seconds; a hung child is killed and reaped, so its signal
  // becomes SIGKILL and the SIGSEGV checks fail too.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the crashing application hangs";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A normal exit reads as signal 0.
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end.log = dir.read("child.log");
  return end;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A prefix longer than the text compares unequal, giving false without an exception.
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(CrashReport, ACrashWritesTheReportAndShowsItWithCloseNowOnly) {
  testsupport::TempDir dir;
  // The folder argument is where crash.txt and kitapp.dmo are written.
  const ChildEnd end = RunCrashApp(dir, {dir.path()}, "");
  EXPECT_EQ(SIGSEGV, end.signal) << end.log;
  const std::string report = dir.read("crash.txt");
  ASSERT_FALSE(report.empty()) << end.log;
  EXPECT_TRUE(StartsWith(report, "Exception: Access Violation (code 0xc0000005) at address "))
      << report;
  for (const char* line : {"\r\nModule: ", "\r\nLogical Address: ", "\r\nRAX:", "\r\nRIP:",
                           "\r\nWindows Ver: NT ", "\r\nProduct: CrashProbe\r\n",
                           "\r\nFullscreen: No\r\nPrimary ThreadId: "})
    EXPECT_NE(std::string::npos, report.find(line)) << line << "\n" << report;
  // The window: the header above the report, and one button.
  EXPECT_NE(std::string::npos, end.log.find("[message box] \"Fatal Error!\" [Close Now]")) << end.log;
  EXPECT_NE(std::string::npos, end.log.find(Kit::CrashHandler::kHeaderText));
  // With no server given, the report window has no send button.
  EXPECT_EQ(std::string::npos, end.log.find("Send Report"));
  // The demo recorded so far ends with the closing record and is on disk.
  const std::string demo = dir.read("kitapp.dmo");
  // Only the size and the fixed first four bytes are checked, not the recorded content.
  ASSERT_GE(demo.size(), 24u);
  EXPECT_EQ(std::string("\x78\xEF\xBE\x42", 4), demo.substr(0, 4));
}

// With a report server the user sends the report: the first connection is
// refused, Retry sends the multipart form with the demo.
TEST(CrashReport, TheReportIsUploadedAfterARetry) {
  testsupport::TempDir dir;
  testsupport::LoopbackHttpServer server;
  server.script({testsupport::LoopbackHttpServer::Reply::with_length("thanks")});
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  // Two scripted answers, for the report window and then the Connection Failed box.
  const ChildEnd end = RunCrashApp(dir, {dir.path(), host}, "1,4");
  EXPECT_EQ(SIGSEGV, end.signal) << end.log;
  EXPECT_NE(std::string::npos, end.log.find("[message box] \"Fatal Error!\" [Send Report, Close Now] -> Send Report"))
      << end.log;
  EXPECT_NE(std::string::npos, end.log.find("[message box] \"Connection Failed\"")) << end.log;
  EXPECT_NE(std::string::npos, end.log.find(Kit::CrashHandler::kConnectionFailedText));

  const std::vector<std::string> requests = server.requests();
  // The refused first attempt never reaches the server, so only the retry arrives.
  ASSERT_EQ(1u, requests.size()) << end.log;
  const std::string& request = requests[0];
  const std::string boundary = "---------------------------7d3e1f30eec";
  const std::string head = "POST /error_report.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" +
                           boundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; kit)\r\nHost: " + host +
                           "\r\nContent-Length: ";
  ASSERT_TRUE(StartsWith(request, head)) << request.substr(0, 300);
  // The body starts after the blank line that ends the headers; the Content-Length value, read up
  // to its CRLF, must equal the body's byte count.
  const std::size_t bodyAt = request.find("\r\n\r\n") + 4;
  const std::string body = request.substr(bodyAt);
  EXPECT_EQ(std::to_string(body.size()),
            request.substr(head.size(), request.find("\r\n", head.size()) - head.size()));
  EXPECT_NE(std::string::npos, request.find("\r\nConnection: close\r\n\r\n"));
  // Builds one multipart text part with the shared boundary.
  auto field = [&](const std::string& name, const std::string& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
  };
  // The fields come in a fixed order: level, prod, an empty version, the user's text, then
  // errortitle starting with "Exception at ".
  EXPECT_TRUE(StartsWith(body, field("level", "3") + field("prod", "CrashProbe") + field("version", "") +
                                   field("usertext", "it fell over") + "--" + boundary +
                                   "\r\nContent-Disposition: form-data; name=\"errortitle\"\r\n\r\nException at "))
      << body.substr(0, 600);
  const std::string report = dir.read("crash.txt");
  // The error text is the report file's content unchanged.
  EXPECT_NE(std::string::npos, body.find(field("errortext", report)));
  const std::string demoPart = "--" + boundary +
                               "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"kitapp.dmo\"\r\n"
                               "Content-Type: application/octet-stream\r\n\r\n" +
                               dir.read("kitapp.dmo") + "\r\n--" + boundary + "--\r\n";
  // The demo is the last part, sent as raw bytes and followed by the closing boundary.
  ASSERT_GE(body.size(), demoPart.size());
  EXPECT_EQ(demoPart, body.substr(body.size() - demoPart.size()));
}

// A server that takes the report and never answers: the progress window gives
// up on its own, offers Retry and Cancel, and the process ends.
TEST(CrashReport, TheProgressWindowGivesUpOnASilentServer) {
  testsupport::TempDir dir;
  testsupport::LoopbackHttpServer server;
  testsupport::LoopbackHttpServer::Reply silence;
  // The connection is held open with no reply, so only the progress window's own time limit ends
  // the wait.
  silence.close = false;
  server.script({silence});
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const ChildEnd end = RunCrashApp(dir, {dir.path(), host, "silent"}, "1,2");
  EXPECT_EQ(SIGSEGV, end.signal) << end.log;
  EXPECT_NE(std::string::npos, end.log.find("[message box] \"Connection Failed\"")) << end.log;
  // Exactly one request arrives, and the process still ends by the fault's signal.
  EXPECT_EQ(1u, server.requests().size()) << end.log;
}

TEST(CrashReport, ExceptionLinesAndMapFileAnnotation) {
  // A known code is named; the address is padded to 8 hex digits and the thread is given in hex.
  EXPECT_EQ("Exception: Integer Divide by Zero (code 0xc0000094) at address 00401000 in thread 1F",
            Kit::CrashHandler::ExceptionLine(0xC0000094u, 0x401000, 0x1F));
  // An unknown code gets the "Unknown exception:" form instead.
  EXPECT_EQ("Unknown exception: (code 0xe06d7363) at address 00401000 in thread 1F",
            Kit::CrashHandler::ExceptionLine(0xE06D7363u, 0x401000, 0x1F));

  testsupport::TempDir dir;
  const std::string previous = platform::process::current_directory();
  // The map file is looked up in the current folder, so the test switches to its own one.
  platform::process::set_current_directory(dir.path());
  const std::string report = "Logical Address: 0001:00000020\r\nno address here\r\n";
  std::string same = report;
  // Without a map file the report is left exactly as it was.
  Kit::CrashHandler::GetMapFileLine(same); // no map file
  EXPECT_EQ(report, same);
  // A map with no parsable line also leaves the report unchanged.
  dir.write("game.map", "this is no map at all\r\n0001:zz not hex either\r\n");
  Kit::CrashHandler::GetMapFileLine(same);
  EXPECT_EQ(report, same);
  dir.write("game.map",
            " 0001:00000010       _Update                    00401010 f game.obj\r\n"
            " 0001:00000100       _Draw                      00401100 f game.obj\r\n");
  // 0001:00000020 lies after _Update at 0x10 and before _Draw at 0x100, so it becomes _Update plus
  // 0x20 - 0x10 = 0x10; lines without an address stay as they are.
  std::string named = report;
  Kit::CrashHandler::GetMapFileLine(named);
  EXPECT_EQ("Logical Address: _Update+0x10\r\nno address here\r\n", named);
  // EXPECT failures do not stop the test, so the folder is restored even when a check fails.
  platform::process::set_current_directory(previous);
}

} // namespace
