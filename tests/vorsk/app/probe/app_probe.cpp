// A program built on App, for the tests of the configuration file beside the
// executable: argument 1 is the application name ("-" for none). It starts,
// prints its step length and ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "vorsk/app/App.h"
#include "vorsk/app/ConfigValue.h"

namespace {

vorsk::app::ConfigValueReadOnly<int> answer("probe/@answer", 42);

class ProbeApp : public vorsk::app::App {
public:
  ProbeApp() {
    mCmdLineParsed = true;
    mOnlyAllowOneCopyToRun = false;
    mAutoStartLoadingThread = false;
    mWidth = 64;
    mHeight = 48;
  }
  bool is_finished() override { return true; }
  vorsk::app::ScreenSystem* create_screen_system() override { return nullptr; }
};

} // namespace

int main(int argc, char** argv) {
  ProbeApp app;
  if (argc > 1 && std::strcmp(argv[1], "-") != 0) app.set_application_name(argv[1]);
  app.Init();
  std::printf("step %llu\n", static_cast<unsigned long long>(app.step_ms()));
  std::printf("answer %d\n", answer.value());
  return 0;
}
