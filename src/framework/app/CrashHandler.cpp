/*
 * Turns an unhandled fault into a text report and, if wanted, an upload. The filter hands the
 * fault to BuildReport. BuildReport loads the debug-help library and writes the exception line,
 * the module and the logical address. It adds a stack from the walker or from the raw
 * frame-pointer chain, then registers, system text and application text, and names addresses from
 * a map file. The report is saved to crash.txt, kept in mErrorText and may be shown in a window.
 * From that window, ShowSubmitInfoWindow takes the user's text and ShowProgressWindow drives one
 * static HTTPTransfer, whose request BuildRequest packs from the shared statics and the demo file.
 */
#include "framework/app/CrashHandler.h"

#include "framework/app/AppBase.h"
#include "framework/app/HTTPTransfer.h"
#include "framework/app/StringUtils.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/imagehlp.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace Kit {

std::string CrashHandler::mSubmitHost;
std::string CrashHandler::mErrorTitle;
std::string CrashHandler::mErrorText;
std::string CrashHandler::mUserText;
std::string CrashHandler::mUploadFileName;
bool CrashHandler::mHasDemoFile = false;
const char* const CrashHandler::kHeaderText = "An unexpected error has occured!";
const char* const CrashHandler::kDetailsPrompt =
    "Please help out by providing as much information as you can about this crash.";
const char* const CrashHandler::kConnectionFailedText = "Failed to connect to server.";
bool CrashHandler::mShowUI = true;
bool CrashHandler::mAllowSubmit = true;
// 120000 ms is two minutes per upload attempt before Retry and Cancel are offered.
int32_t CrashHandler::mProgressLimitMs = 120000;
HTTPTransfer* CrashHandler::mTransfer = nullptr;
AppBase* CrashHandler::mApp = nullptr;

namespace {

namespace pc = platform::crash;
namespace ih = platform::imagehlp;
namespace win = platform::window;

// The filter in place before Install; Uninstall puts it back, and the handler never calls it
// itself.
pc::Filter gPreviousFilter = nullptr;
std::atomic<bool> gInFilter{false};

// The debug-help entry points; all or none.
struct Imagehlp {
  // LoadImagehlp either fills every member or resets all of them to null, so a null entry point
  // means the library is not in use.
  platform::modules::Handle module = nullptr;
  decltype(&ih::sym_initialize) symInitialize = nullptr;
  decltype(&ih::sym_set_options) symSetOptions = nullptr;
  decltype(&ih::sym_cleanup) symCleanup = nullptr;
  decltype(&ih::undecorate_symbol_name) undecorate = nullptr;
  decltype(&ih::stack_walk) stackWalk = nullptr;
  decltype(&ih::sym_function_table_access) functionTableAccess = nullptr;
  decltype(&ih::sym_get_module_base) getModuleBase = nullptr;
  decltype(&ih::sym_get_sym_from_addr) getSymFromAddr = nullptr;
} gHelp;

// Resolves one export of the loaded module into a typed function pointer; false when the module
// lacks that export.
template <class F>
bool Look(F* out, const char* name) {
  *out = reinterpret_cast<F>(platform::modules::get_proc_address(gHelp.module, name));
  return *out != nullptr;
}

struct ExceptionName {
  uint32_t code;
  const char* name;
};
// ExceptionLine searches this table from the start; a code that is not listed gets the "Unknown
// exception" wording.
const ExceptionName kExceptionNames[] = {
    {0x40000005u, "Segment Notification"},
    {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single step"},
    {0x00000000u, "Wait 0"},
    {0x00000080u, "Abandoned Wait 0"},
    {0x000000C0u, "User APC"},
    {0x00000102u, "Timeout"},
    {0x00000103u, "Pending"},
    {0x80000001u, "Guard Page Violation"},
    {0x80000002u, "Data Type Misalignment"},
    {0xC0000005u, "Access Violation"},
    {0xC0000006u, "In Page Error"},
    {0xC0000017u, "No Memory"},
    {0xC000001Du, "Illegal Instruction"},
    {0xC0000025u, "Noncontinuable Exception"},
    {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array Bounds Exceeded"},
    {0xC000008Du, "Float Denormal Operand"},
    {0xC000008Eu, "Divide by Zero"},
    {0xC000008Fu, "Float Inexact Result"},
    {0xC0000090u, "Float Invalid Operation"},
    {0xC0000091u, "Float Overflow"},
    {0xC0000092u, "Float Stack Check"},
    {0xC0000093u, "Float Underflow"},
    {0xC0000094u, "Integer Divide by Zero"},
    {0xC0000095u, "Integer Overflow"},
    {0xC0000096u, "Privileged Instruction"},
    {0xC00000FDu, "Stack Overflow"},
    {0xC000013Au, "Ctrl+C Exit"},
};

// Keeps the text after the last slash or backslash, so "C:\\bin\\app.exe" gives "app.exe"; a path
// with neither comes back whole.
std::string BaseName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Installed before main and removed after it.
struct Installer {
  Installer() { CrashHandler::Install(); }
  ~Installer() { CrashHandler::Uninstall(); }
} gInstaller;

// HexDigit gives a negative value for a character that is not a hex digit.
bool IsHex(char c) { return HexDigit(c) >= 0; }

} // namespace

void CrashHandler::Install() {
  // Saves the previous filter so that Uninstall can restore it.
  gPreviousFilter = pc::set_unhandled_exception_filter(&CrashHandler::UnhandledExceptionFilter);
}

void CrashHandler::Uninstall() { pc::set_unhandled_exception_filter(gPreviousFilter); }

// Returns continue-search in every case, so once the report is done the fault goes on to the
// system's default handling.
long CrashHandler::UnhandledExceptionFilter(pc::ExceptionPointers* info) {
  // A fault inside the report ends the process; it never starts a second one.
  if (gInFilter.exchange(true)) return pc::exception_continue_search;
  if (mApp != nullptr) mApp->HideAndMute();
  BuildReport(info);
  // Suppresses the system's own fault dialog, since the report has already been shown.
  pc::set_error_mode(pc::sem_nogpfaulterrorbox);
  return pc::exception_continue_search;
}

// All eight entry points must resolve. If any one is missing, the library is unloaded again and
// false is returned, which keeps gHelp all-or-none.
bool CrashHandler::LoadImagehlp() {
  gHelp.module = platform::modules::load_library("IMAGEHLP.DLL");
  if (gHelp.module == nullptr) return false;
  if (!Look(&gHelp.symInitialize, "SymInitialize") ||
      !Look(&gHelp.symSetOptions, "SymSetOptions") || !Look(&gHelp.symCleanup, "SymCleanup") ||
      !Look(&gHelp.undecorate, "UnDecorateSymbolName") || !Look(&gHelp.stackWalk, "StackWalk") ||
      !Look(&gHelp.functionTableAccess, "SymFunctionTableAccess") ||
      !Look(&gHelp.getModuleBase, "SymGetModuleBase") ||
      !Look(&gHelp.getSymFromAddr, "SymGetSymFromAddr")) {
    UnloadImagehlp();
    return false;
  }
  return true;
}

void CrashHandler::UnloadImagehlp() {
  if (gHelp.module != nullptr) platform::modules::free_library(gHelp.module);
  // Resets every pointer to null, which GetMapFileLine checks before it undecorates a name.
  gHelp = Imagehlp();
}

// Example: code 0xC0000005 at 0x401000 in thread 0x1A4 gives "Exception: Access Violation (code
// 0xc0000005) at address 00401000 in thread 1A4".
std::string CrashHandler::ExceptionLine(uint32_t code, uint64_t address, uint32_t threadId) {
  for (const ExceptionName& known : kExceptionNames) {
    if (known.code == code)
      return StrFormat("Exception: %s (code 0x%x) at address %08llX in thread %X", known.name,
                       code, static_cast<unsigned long long>(address), threadId);
  }
  return StrFormat("Unknown exception: (code 0x%x) at address %08llX in thread %X", code,
                   static_cast<unsigned long long>(address), threadId);
}

bool CrashHandler::GetLogicalAddress(uint64_t address, std::string* module, uint32_t* section,
                                     uint64_t* offset) {
  // On failure the outputs are left untouched. Callers preset them to an empty name and 0, so the
  // report then shows "0000:00000000" with no module.
  char path[1024] = {};
  if (!pc::logical_address(address, path, sizeof path, section, offset)) return false;
  *module = path;
  return true;
}

// Seeds the walk from rip, rsp and rbp and lets the walker unwind a copy of the context, since the
// walker changes the context it is given. Each frame adds a line with the frame and pc, followed
// by either symbol+displacement or section:offset and module, then a line of four parameter slots.
// The walk stops at a zero frame or pc. A walker failure appends a "StackWalk failed" line, which
// BuildReport treats as failure only when it is the first line.
std::string CrashHandler::WalkStack(const pc::Context& context, int skip) {
  std::string out;
  ih::StackFrame frame;
  frame.pc.offset = context.rip;
  frame.stack.offset = context.rsp;
  frame.frame.offset = context.rbp;
  pc::Context walked = context;
  for (int index = 0;; ++index) {
    if (!gHelp.stackWalk(ih::machine_amd64, nullptr, nullptr, &frame, &walked, nullptr,
                         gHelp.functionTableAccess, gHelp.getModuleBase, nullptr)) {
      out += StrFormat("StackWalk failed (error %d)\r\n", int(platform::files::last_error()));
      break;
    }
    if (frame.frame.offset == 0 || frame.pc.offset == 0) break;
    // The first `skip` frames are walked but not printed.
    if (index < skip) continue;
    // Room for the symbol record followed by 512 name bytes, all zeroed; max_name_length tells the
    // lookup how much room follows.
    alignas(ih::Symbol) char storage[sizeof(ih::Symbol) + 512];
    ih::Symbol* symbol = reinterpret_cast<ih::Symbol*>(storage);
    std::memset(storage, 0, sizeof storage);
    symbol->size_of_struct = sizeof(ih::Symbol);
    symbol->max_name_length = 512;
    uint64_t displacement = 0;
    if (gHelp.getSymFromAddr(nullptr, frame.pc.offset, &displacement, symbol)) {
      char undecorated[256] = {};
      // The undecorated name when undecoration succeeds; otherwise the raw name, cut to 255
      // characters to match the undecorated buffer.
      const std::string name = gHelp.undecorate(symbol->name, undecorated, sizeof undecorated,
                                                0x47F8) != 0
                                   ? std::string(undecorated)
                                   : std::string(symbol->name).substr(0, 255);
      out += StrFormat("%08llX %08llX %s+%llX\r\n",
                       static_cast<unsigned long long>(frame.frame.offset),
                       static_cast<unsigned long long>(frame.pc.offset), name.c_str(),
                       static_cast<unsigned long long>(displacement));
    } else {
      std::string module;
      uint32_t section = 0;
      uint64_t offset = 0;
      GetLogicalAddress(frame.pc.offset, &module, &section, &offset);
      // This SSSS:OOOOOOOO form is what GetMapFileLine later finds and replaces with a name from
      // the map file.
      out += StrFormat("%08llX %08llX %04X:%08llX %s\r\n",
                       static_cast<unsigned long long>(frame.frame.offset),
                       static_cast<unsigned long long>(frame.pc.offset), section,
                       static_cast<unsigned long long>(offset), BaseName(module).c_str());
    }
    out += StrFormat("Params: %08llX %08llX %08llX %08llX\r\n\r\n",
                     static_cast<unsigned long long>(frame.params[0]),
                     static_cast<unsigned long long>(frame.params[1]),
                     static_cast<unsigned long long>(frame.params[2]),
                     static_cast<unsigned long long>(frame.params[3]));
  }
  return out;
}

// Fallback walk over the saved frame-pointer chain: at each frame the first word is the caller's
// frame and the second the return address. It stops when a frame is not 8-aligned, when its 16
// bytes are not writable, or when the next frame is not higher than the current one, so the walk
// can only move up the stack and cannot loop. It also stops after 1000 lines.
std::string CrashHandler::WalkFrameChain(const pc::Context& context) {
  std::string out;
  uint64_t pc = context.rip;
  uint64_t frame = context.rbp;
  for (int guard = 0; guard < 1000; ++guard) {
    std::string module;
    uint32_t section = 0;
    uint64_t offset = 0;
    GetLogicalAddress(pc, &module, &section, &offset);
    out += StrFormat("%08llX  %08llX  %04X:%08llX %s\r\n", static_cast<unsigned long long>(pc),
                     static_cast<unsigned long long>(frame), section,
                     static_cast<unsigned long long>(offset), BaseName(module).c_str());
    // Checked before the two words are read, so a corrupt rbp is never dereferenced.
    if (frame % 8 != 0 || !pc::memory_writable(reinterpret_cast<const void*>(frame), 16)) break;
    const uint64_t* words = reinterpret_cast<const uint64_t*>(frame);
    const uint64_t next = words[0];
    pc = words[1];
    if (next % 8 != 0 || next <= frame ||
        !pc::memory_writable(reinterpret_cast<const void*>(next), 16))
      break;
    frame = next;
  }
  return out;
}

// Example first line: "Windows Ver: NT 6.2  Build 9200". The two library versions are added only
// when an application is set and the library loads; each library is freed again at once.
std::string CrashHandler::GetSysInfo() {
  const platform::system_info::Version version = platform::system_info::version();
  std::string out = "Windows Ver: ";
  out += version.platform_id == platform::system_info::ver_platform_win32_nt ? "NT " : "9x ";
  out += StrFormat("%d.%d", int(version.major), int(version.minor));
  out += "  Build " + std::to_string(version.build) + "\r\n";
  if (mApp != nullptr) {
    const struct {
      const char* library;
      const char* label;
    } libraries[] = {{"ddraw.dll", "DDraw Ver: "}, {"dsound.dll", "DSound Ver: "}};
    for (const auto& entry : libraries) {
      platform::modules::Handle module = platform::modules::load_library(entry.library);
      if (module == nullptr) continue;
      out += entry.label + mApp->GetProductVersion(entry.library) + "\r\n";
      platform::modules::free_library(module);
    }
  }
  return out;
}

// Works in two passes. The first reads the map: a line with ':' at index 5 is a symbol, with the
// section in hex at 1–4, the offset at 6–13 and the name from 21 up to the next blank. A "Line
// numbers" line sets the source file from its parentheses, and an 80-character line after one
// holds four 20-column entries of line number, section and offset. The second pass rewrites each
// SSSS:OOOOOOOO in the report as the nearest symbol at or below it in the same section.
void CrashHandler::GetMapFileLine(std::string& report) {
  const std::vector<platform::crt::FindData> found = platform::crt::list_directory("*.map");
  if (found.empty()) return;
  std::string text;
  if (!platform::crt::read_binary_file(found.front().name, text)) return;
  std::istringstream in(text);
  using Key = std::pair<unsigned, unsigned>;
  std::map<Key, std::string> symbols;
  std::map<Key, std::pair<std::string, int>> lines;
  std::string source, line;
  while (std::getline(in, line)) {
    // getline splits only at '\n', so a map with CRLF line ends leaves a '\r' to strip.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 4096) line.resize(4096);
    unsigned section = 0, offset = 0;
    if (line.size() >= 23 && line[5] == ':') {
      if (HexStringToInt(line.substr(1, 4), &section) &&
          HexStringToInt(line.substr(6, 8), &offset) && line[20] == ' ') {
        const std::size_t end = line.find(' ', 21);
        if (end != std::string::npos) symbols[{section, offset}] = line.substr(21, end - 21);
      }
    } else if (line.compare(0, 12, "Line numbers") == 0) {
      const std::size_t open = line.find('('), close = line.rfind(')');
      source = open != std::string::npos && close != std::string::npos && close > open
                   ? line.substr(open + 1, close - open - 1)
                   : std::string();
    } else if (!source.empty() && line.size() == 80) {
      // at takes the values 12, 32, 52 and 72. The first entry, for example, has its line number
      // in columns 0–5, its section in 7–10 and its offset in 12–19.
      for (std::size_t at = 12; at < 80; at += 20) {
        int number = 0;
        if (StringToInt(Trim(line.substr(at - 12, 6)), &number) &&
            HexStringToInt(line.substr(at - 5, 4), &section) &&
            HexStringToInt(line.substr(at, 8), &offset))
          lines[{section, offset}] = {source, number};
      }
    }
  }
  if (symbols.empty()) return;
  std::string out;
  std::size_t i = 0;
  while (i < report.size()) {
    unsigned section = 0, offset = 0;
    if (report[i] == ':' && i >= 4 && i + 8 < report.size() + 0 && i + 9 <= report.size() &&
        IsHex(report[i - 4]) && IsHex(report[i - 3]) && IsHex(report[i - 2]) &&
        IsHex(report[i - 1]) && HexStringToInt(report.substr(i - 4, 4), &section) &&
        HexStringToInt(report.substr(i + 1, 8), &offset)) {
      // upper_bound followed by one step back finds the last symbol at or below the address. With
      // "Foo" at 0001:00001000, the address 0001:00001234 becomes "Foo+0x234".
      auto symbol = symbols.upper_bound({section, offset});
      if (symbol != symbols.begin() && (--symbol)->first.first == section) {
        // The four section digits were already copied to out; the name replaces the whole address.
        out.erase(out.size() - 4);
        char name[256] = {};
        if (gHelp.undecorate == nullptr ||
            gHelp.undecorate(symbol->second.c_str(), name, sizeof name, 0x388) == 0)
          std::snprintf(name, sizeof name, "%s", symbol->second.c_str());
        out += name;
        const unsigned distance = offset - symbol->first.second;
        // An address exactly on a symbol gets no "+0x" part.
        if (distance != 0) out += StrFormat("+0x%X", distance);
        auto place = lines.upper_bound({section, offset});
        // The nearest line entry at or below the address in the same section adds the source file,
        // the line and the offset past it, on an indented line.
        if (place != lines.begin() && (--place)->first.first == section)
          out += StrFormat("\r\n    %s line %d +0x%X", place->second.first.c_str(),
                           place->second.second, offset - place->first.second);
        // Skips the colon and the eight offset digits.
        i += 9;
        continue;
      }
    }
    out += report[i++];
  }
  report = out;
}

// Writes into the current folder; a file that cannot be opened is silently skipped.
void CrashHandler::WriteCrashFile(const std::string& report) {
  std::FILE* file = platform::crt::fopen("crash.txt", "w");
  if (file == nullptr) return;
  std::fwrite(report.data(), 1, report.size(), file);
  std::fclose(file);
}

// The order matters. The clipboard copy is taken before GetMapFileLine, so it keeps raw addresses,
// while mErrorText, crash.txt and the window get the named form. Debug help stays loaded until the
// window has closed and is then cleaned up and unloaded.
void CrashHandler::BuildReport(pc::ExceptionPointers* info) {
  const bool help = LoadImagehlp();
  if (help) {
    gHelp.symSetOptions(ih::symopt_deferred_loads);
    std::string folder = platform::process::executable_path();
    // Strips the executable's name to get its folder as the symbol search path; with no separator
    // the whole path is used.
    std::size_t cut = folder.rfind('/');
    if (cut == std::string::npos) cut = folder.rfind('\\');
    if (cut != std::string::npos) folder.erase(cut);
    gHelp.symInitialize(nullptr, folder.c_str(), 1);
  }
  const pc::ExceptionRecord& record = *info->record;
  const pc::Context& context = *info->context;
  std::string module;
  uint32_t section = 0;
  uint64_t offset = 0;
  GetLogicalAddress(record.address, &module, &section, &offset);

  std::string report = ExceptionLine(record.code, record.address, record.thread_id) + "\r\n";
  report += "Module: " + BaseName(module) + "\r\n";
  report +=
      StrFormat("Logical Address: %04X:%08llX\r\n\r\n", section, (unsigned long long)offset);
  std::string stack = help ? WalkStack(context, 0) : std::string();
  // The raw frame chain replaces the walker's output when debug help is missing, when the walk
  // printed nothing, or when it failed on the first frame.
  if (stack.empty() || stack.compare(0, 9, "StackWalk") == 0) stack = WalkFrameChain(context);
  report += stack + "\r\n";
  char registers[1024];
  pc::format_registers(context, registers, sizeof registers);
  report += std::string(registers) + "\r\n";
  report += GetSysInfo();
  if (mApp != nullptr) {
    const std::string infoText = mApp->GetCrashInfoText();
    if (!infoText.empty()) report += "\r\n" + infoText;
  }
  // The title uses the same logical address as the report header, e.g. "Exception at
  // 0001:00001234".
  mErrorTitle = StrFormat("Exception at %04X:%08llX", section, (unsigned long long)offset);
  if (mApp != nullptr) mApp->CopyToClipboard(report);
  if (help) GetMapFileLine(report);
  mErrorText = report;
  WriteCrashFile(report);

  // A demo recording in progress is finished and saved, and its file becomes the upload. A
  // non-empty extra text from the application overrides that file name and marks a file as present
  // even when nothing was recorded. Both demo flags are cleared afterwards.
  if (AppBase* app = mApp) {
    if (app->mRecordingDemo) {
      app->WriteDemoLongHeader(31);
      app->WriteDemoFile();
      mUploadFileName = app->mDemoFileName;
    }
    mHasDemoFile = app->mRecordingDemo;
    const std::string extra = app->GetCrashExtraText();
    if (!extra.empty()) {
      mUploadFileName = extra;
      mHasDemoFile = true;
    }
    app->mRecordingDemo = false;
    app->mPlayingDemo = false;
  }
  // With mShowUI false, the report goes only to crash.txt, mErrorText and the clipboard.
  if (mShowUI) ShowFatalErrorWindow(mErrorTitle, report);
  if (help) {
    gHelp.symCleanup(nullptr);
    UnloadImagehlp();
  }
}

// Also sets the title and the text, so a direct call uploads this report. If submitting is not
// allowed or no host is set, a plain report window is shown. Otherwise an OK/Cancel box appears
// whose buttons read "Send Report" and "Close Now".
void CrashHandler::ShowFatalErrorWindow(const std::string& title, const std::string& report) {
  mErrorTitle = title;
  mErrorText = report;
  if (!mAllowSubmit || mSubmitHost.empty()) {
    pc::show_report_window("Fatal Error!", kHeaderText, report.c_str());
    return;
  }
  const std::string text = std::string(kHeaderText) + "\r\n\r\n" + report;
  const int answer = win::message_box(nullptr, text.c_str(), "Fatal Error!",
                                      win::mb_okcancel | win::mb_iconerror | win::mb_setforeground,
                                      {"Send Report", "Close Now"});
  // Sending needs the application's texts and demo.
  if (answer == win::idok && mApp != nullptr) ShowSubmitInfoWindow();
}

void CrashHandler::ShowSubmitInfoWindow() {
  std::string details;
  // Cancelling the prompt sends nothing; the reply is cut to 8191 characters.
  if (!platform::prompt::edit_text(nullptr, "Error Details", details, 8191)) return;
  mUserText = details.substr(0, 8191);
  ShowProgressWindow();
}

// Uses one static transfer for the whole process, starts the upload, then polls its result every
// 20 ms.
void CrashHandler::ShowProgressWindow() {
  static HTTPTransfer transfer;
  mTransfer = &transfer;
  SubmitReport();
  auto started = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int32_t result = mTransfer->GetResult();
    const bool waiting = result == TransferIdle || result == TransferInProgress;
    // A server may take the report and never answer: nobody may be there to press Abort.
    if (waiting && std::chrono::steady_clock::now() - started <
                       std::chrono::milliseconds(mProgressLimitMs))
      continue;
    // A finished or aborted transfer ends the wait without a message.
    if (result == TransferDone || result == TransferAborted) return;
    // Any other result, including an upload still waiting when the limit runs out, aborts the
    // transfer and asks Retry or Cancel; Retry sends again and restarts the clock.
    mTransfer->Abort();
    if (win::message_box(nullptr, kConnectionFailedText, "Connection Failed",
                         win::mb_retrycancel | win::mb_iconerror) != win::idretry)
      return;
    SubmitReport();
    started = std::chrono::steady_clock::now();
  }
}

// Builds a multipart/form-data body: first the application's own fields in name order, then "prod"
// and "version", then the user's text, the title and the report. The file follows as "demofile"
// when one is marked. Content-Length counts only the body. Start takes mSubmitHost as its URL, so
// a ":port" there selects the port, while the path in the request line stays fixed.
std::string CrashHandler::BuildRequest() {
  const std::string boundary = "---------------------------7d3e1f30eec";
  std::string body;
  auto part = [&](const std::string& name, const std::string& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n" +
            "\r\n" + value + "\r\n";
  };
  AppBase* app = mApp;
  if (app != nullptr) {
    std::map<std::string, std::string> fields;
    app->AddCrashReportFields(fields);
    for (const auto& [name, value] : fields) part(name, value);
    part("prod", app->mProdName);
    part("version", app->mProductVersion);
  }
  part("usertext", mUserText);
  part("errortitle", mErrorTitle);
  part("errortext", mErrorText);
  // A file that reads as empty still yields an empty "demofile" part.
  if (mHasDemoFile && app != nullptr) {
    Buffer file;
    app->ReadBufferFromFile(mUploadFileName, file, true);
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"kitapp.dmo\"\r\n" +
            "Content-Type: application/octet-stream\r\n" + "\r\n";
    if (file.GetDataLen() > 0)
      body.append(reinterpret_cast<const char*>(file.GetData()),
                  static_cast<std::size_t>(file.GetDataLen()));
    body += "\r\n";
  }
  // The closing boundary ends with "--".
  body += "--" + boundary + "--\r\n";
  return "POST /error_report.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" +
         boundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; kit)\r\n" + "Host: " +
         mSubmitHost + "\r\n" + "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         "Connection: close\r\n" + "\r\n" + body;
}

void CrashHandler::SubmitReport() {
  // Nothing is sent until ShowProgressWindow has set mTransfer.
  if (mTransfer == nullptr) return;
  mTransfer->Start(mSubmitHost, BuildRequest());
}

} // namespace Kit
