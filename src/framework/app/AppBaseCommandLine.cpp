// The process's command line turned into settings.
#include "framework/app/AppBase.h"

#include "platform/crt.h"
#include "platform/files.h"

#include <cstdlib>
#include <map>

namespace Kit {

std::string AppBase::CommandLineParameters(const std::string& commandLine) {
  std::size_t nameEnd = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    nameEnd = commandLine.find('"', 1);
    if (nameEnd == std::string::npos) return std::string();
  }
  const std::size_t blank = commandLine.find(' ', nameEnd);
  if (blank == std::string::npos) return std::string();
  return commandLine.substr(blank + 1);
}

void AppBase::ParseCommandLine() {
  ParseCommandLineString(CommandLineParameters(platform::process::command_line()));
  mCmdLineParsed = true;
}

void AppBase::ParseCommandLineString(const std::string& text) {
  bool inQuotes = false;
  bool inValue = false;
  std::string name, value;
  // An empty parameter is what a quoted argument followed by the next one
  // leaves between them; it names nothing and is skipped.
  auto handOn = [&] {
    if (!name.empty() || !value.empty()) HandleCommandLineParam(name, value);
    name.clear();
    value.clear();
    inValue = false;
  };
  for (char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      if (!inQuotes) handOn();
    } else if (c == ' ' && !inQuotes) {
      handOn();
    } else if (c == '=') {
      inValue = true;
    } else if (inValue) {
      value += c;
    } else {
      name += c;
    }
  }
  handOn();
}

void AppBase::HandleCommandLineParam(const std::string& name, const std::string& value) {
  if (name == "-play") {
    mPlayingDemo = true;
    mRecordingDemo = false;
  } else if (name == "-record") {
    mRecordingDemo = true;
    mPlayingDemo = false;
  } else if (name == "-demofile") {
    mDemoFileName = value;
  } else if (name == "-recnum") {
    int keep = std::atoi(value.c_str());
    if (keep <= 0) keep = 5;
    // The oldest goes once the folder is held: a copy refused there leaves
    // every demo as it was.
    mDemoKeepCount = keep;
    mDemoFileName = mDemoPrefix + std::to_string(CleanDemoFiles(keep, false) + 1) + ".dmo";
    mRecordingDemo = true;
    mPlayingDemo = false;
  } else if (name == "-playnum") {
    const int back = std::max(0, std::atoi(value.c_str()) - 1);
    mDemoFileName = mDemoPrefix + std::to_string(CleanDemoFiles(0, false) - back) + ".dmo";
    mRecordingDemo = false;
    mPlayingDemo = true;
  } else if (name == "-screensaver") {
    mIsScreenSaver = true;
  } else if (name == "-crash") {
    // A real access violation, for the crash catcher to report.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
  } else {
    ShowFatalError("Invalid Command Line Param: " + name);
    DoExit(1);
  }
}

int AppBase::CleanDemoFiles(int keepCount, bool deleteOldest) {
  std::map<int, std::string> numbered;
  for (const platform::crt::FindData& found :
       platform::crt::list_directory(mDemoPrefix + "*.dmo")) {
    // The prefix as written, then a number: what "prefix%d.dmo" reads.
    if (found.name.compare(0, mDemoPrefix.size(), mDemoPrefix) != 0) continue;
    const char* digits = found.name.c_str() + mDemoPrefix.size();
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    if (end == digits) continue;
    numbered.emplace(static_cast<int>(number), found.name);
  }
  if (numbered.empty()) return 0;
  if (deleteOldest && static_cast<int>(numbered.size()) >= keepCount)
    platform::files::delete_file(numbered.begin()->second.c_str());
  return numbered.rbegin()->first;
}

void AppBase::RemoveOldestNumberedDemo() {
  if (mDemoKeepCount > 0) CleanDemoFiles(mDemoKeepCount, true);
  mDemoKeepCount = 0;
}

} // namespace Kit
