#pragma once
// The last line of defence: a fault nobody handled becomes a report in
// "crash.txt", on the clipboard and in a window, with the demo recorded so
// far; from the window the report may be sent to a report server.
#include <cstdint>
#include <map>
#include <string>

#include "platform/crash.h"

namespace Kit {

class AppBase;
class HTTPTransfer;

class CrashHandler {
public:
  // Installed before the application starts, removed at exit.
  static void Install();
  static void Uninstall();
  static long UnhandledExceptionFilter(platform::crash::ExceptionPointers* info);

  static void BuildReport(platform::crash::ExceptionPointers* info);
  // The first report line for an exception.
  static std::string ExceptionLine(uint32_t code, uint64_t address, uint32_t threadId);
  // The module's file name, its segment (from 1) and the offset in it.
  static bool GetLogicalAddress(uint64_t address, std::string* module, uint32_t* section,
                                uint64_t* offset);
  static std::string WalkStack(const platform::crash::Context& context, int skip);
  static std::string WalkFrameChain(const platform::crash::Context& context);
  static std::string GetSysInfo();
  // Names section:offset addresses of the report after the first "*.map"
  // of the current folder; a report without them, or no map, stays as it is.
  static void GetMapFileLine(std::string& report);
  static void WriteCrashFile(const std::string& report);
  static void ShowFatalErrorWindow(const std::string& title, const std::string& report);
  static void ShowSubmitInfoWindow();
  static void ShowProgressWindow();
  // The upload's whole request text.
  static std::string BuildRequest();
  static void SubmitReport();

  // Set by the application's constructor.
  static AppBase* mApp;
  // The report server's host (and ":port"); empty: no uploads are offered.
  static std::string mSubmitHost;
  static std::string mErrorTitle;
  static std::string mErrorText;
  static std::string mUserText;
  static std::string mUploadFileName;
  static bool mHasDemoFile;
  static const char* const kHeaderText;
  static const char* const kDetailsPrompt;
  static const char* const kConnectionFailedText;
  static bool mShowUI;
  static bool mAllowSubmit;
  static HTTPTransfer* mTransfer;
  // The longest the progress window waits for one upload before it offers
  // Retry and Cancel as for a failed one.
  static int32_t mProgressLimitMs;

private:
  static bool LoadImagehlp();
  static void UnloadImagehlp();
};

} // namespace Kit
