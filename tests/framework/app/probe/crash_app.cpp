// An application that crashes on purpose, for the crash report tests:
//   kit_crash_app <folder> [report server [silent]]
// It records a demo in the folder, runs a few steps and fails with "-crash".
// With a report server its first connection is refused, and the details
// window is answered "it fell over"; the message boxes answer as
// GORVATH_MESSAGE_BOXES says. With "silent" the connection is made and the
// progress window waits half a second for an answer.
#include "framework/app/AppBase.h"
#include "framework/app/CrashHandler.h"
#include "platform/headless/faults.h"
#include "platform/headless/prompt_script.h"
#include "platform/net.h"
#include "platform/process.h"

#include <string>

namespace {

class CrashApp : public Kit::AppBase {
public:
  CrashApp() {
    mProdName = "CrashProbe";
    mWidth = 320;
    mHeight = 240;
    mCmdLineParsed = true;
  }
  bool ChangeDirHook(const std::string&) override { return true; }
  void AddCrashReportFields(std::map<std::string, std::string>& fields) override {
    fields["level"] = "3";
  }
};

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  platform::process::set_current_directory(folder);
  if (argc > 2) {
    Kit::CrashHandler::mSubmitHost = argv[2];
    if (argc > 3 && std::string(argv[3]) == "silent")
      Kit::CrashHandler::mProgressLimitMs = 500;
    else
      platform::faults::inject("connect", 1, platform::net::wsaeconnrefused);
    platform::headless::script_prompt_answers(
        {platform::headless::PromptAnswer::enter("it fell over")});
  }
  CrashApp app;
  app.HandleCommandLineParam("-record", "");
  app.HandleCommandLineParam("-demofile", folder + "/kitapp.dmo");
  app.Init();
  for (int i = 0; i < 30; ++i) app.ProcessStep(nullptr);
  app.HandleCommandLineParam("-crash", "");
  return 0;
}
