/*
 * Keeps, per source file, the numbers written inside M(...) and M1(...) to M9(...) calls, indexed
 * by macro form and line. Call sites register lazily through SetValue, which points each site at
 * its file's shared store. Reparse rereads every registered file, clears its store and refills it
 * through the file's first site, trying ParseInt before ParseDouble. A change is judged against
 * the newest modification time seen so far, which starts as the executable's.
 */
#include "framework/app/ModVal.h"

#include "framework/app/StringUtils.h"
#include "platform/crt.h"
#include "platform/process.h"
#include "platform/window.h"

#include <cctype>

namespace Kit {

namespace {

void ShowBox(const std::string& text, const char* caption, unsigned icon) {
  platform::window::message_box(nullptr, text.c_str(), caption, platform::window::mb_ok | icon);
}

// The cast to unsigned char keeps isalpha defined for negative char values.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

} // namespace

ModVal& ModVal::Instance() {
  static ModVal registry;
  return registry;
}

ModValStore* ModVal::Register(ModValSite* site) {
  // Sites without a file name share the entry keyed by the empty name; the first site is kept so
  // Reparse can write into this file's store.
  File& file = mFiles[site->mFileName != nullptr ? site->mFileName : ""];
  if (file.mFirstSite == nullptr) file.mFirstSite = site;
  site->mRegistered = true;
  site->mStore = &file.mValues;
  return site->mStore;
}

void ModVal::SetValue(int line, int macro, ModValSite* site, int32_t intValue, double doubleValue) {
  // Macro picks one of the ten lists of a store; anything out of range is dropped.
  if (line < 0 || macro < 0 || macro > 9) return;
  if (!site->mRegistered) Register(site);
  std::vector<ModValEntry>& list = (*site->mStore)[static_cast<std::size_t>(macro)];
  if (list.size() <= static_cast<std::size_t>(line))
    list.resize(static_cast<std::size_t>(line) + 1);
  list[static_cast<std::size_t>(line)] = ModValEntry{1, intValue, doubleValue};
}

bool ModVal::ParseInt(const char* text, int32_t* out) {
  *out = 0;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  bool hex = false;
  uint32_t value = 0;
  for (; *p != ')'; ++p) {
    if (*p == '\0') return false;
    if (!hex && value == 0 && p - text == 1 && (*p == 'x' || *p == 'X')) {
      hex = true;
      continue;
    }
    const int digit = hex ? HexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (digit < 0) return false;
    value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(digit);
  }
  if (p == text || (negative && p == text + 1)) return false; // no digits at all
  *out = static_cast<int32_t>(negative ? 0u - value : value);
  return true;
}

bool ModVal::ParseDouble(const char* text, double* out) {
  *out = 0;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  double value = 0;
  bool digits = false;
  // For 1.5f) this reads 1, adds 5 times 0.1 after the point, skips the f and stops at ')'.
  for (; *p >= '0' && *p <= '9'; ++p, digits = true) value = value * 10 + (*p - '0');
  if (*p == '.') {
    double weight = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, digits = true, weight *= 0.1)
      value += (*p - '0') * weight;
  }
  if (*p == 'f') ++p;
  // Digits on either side of the point are enough, so .5) and 2.) pass while .) fails.
  if (*p != ')' || !digits) return false;
  *out = negative ? -value : value;
  return true;
}

bool ModVal::Reparse() {
  if (!mHaveReferenceTime) {
    mReferenceTime = GetFileModTime(platform::process::executable_path());
    mHaveReferenceTime = true;
  }
  bool changed = false;
  std::string parsed;
  for (auto& entry : mFiles) {
    const std::string& name = entry.first;
    File& file = entry.second;
    // Cleared before the text is read, so a line whose M was removed no longer has a value.
    for (auto& list : file.mValues) list.clear();
    file.mReparsed = true;
    const int32_t modTime = GetFileModTime(name);
    // Only a strictly newer time counts, and it becomes the reference, so a second reparse without
    // edits answers false.
    if (modTime > mReferenceTime) {
      changed = true;
      mReferenceTime = modTime;
    }
    if (!parsed.empty()) parsed += "\r\n  ";
    parsed += name;

    std::string text;
    if (!platform::crt::read_text_file(name, text)) {
      ShowBox("ERROR: Unable to open " + name + " for reparsing.", "MODVAL ERROR!",
              platform::window::mb_iconerror);
      // Files before this one are already cleared and refilled; later ones keep their old values.
      return false;
    }
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      int plainCount = 0;
      for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] != '(') continue;
        int macro = -1;
        // A plain M counts only when no letter comes before it, so COM( is skipped; M followed by
        // a digit selects a numbered form.
        if (line[i - 1] == 'M' && (i < 2 || !IsLetter(line[i - 2]))) {
          macro = 0;
        } else if (i >= 2 && line[i - 2] == 'M' && line[i - 1] >= '1' && line[i - 1] <= '9') {
          macro = line[i - 1] - '0';
        }
        if (macro < 0) continue;
        if (macro == 0 && ++plainCount > 1) {
          ShowBox(StrFormat("ERROR in %s on line %d: If you want to use more than one M() value "
                            "per line, you must use the numbered macros (ie: M1(), M2(), M3(), "
                            "etc), using each one a maximum of once per line.  Alternatively, you "
                            "may split up your statement into multiple lines.",
                            name.c_str(), lineNumber),
                  "MODVAL ERROR", platform::window::mb_iconerror);
          return false;
        }
        const char* value = line.c_str() + i + 1;
        int32_t asInt = 0;
        double asDouble = 0;
        // An integer fills both fields with the same number; a decimal is truncated for the int
        // field, so 2.75 stores 2.
        if (ParseInt(value, &asInt)) {
          SetValue(lineNumber, macro, file.mFirstSite, asInt, asInt);
        } else if (ParseDouble(value, &asDouble)) {
          SetValue(lineNumber, macro, file.mFirstSite, static_cast<int32_t>(asDouble), asDouble);
        }
      }
    }
  }
  if (!changed) {
    ShowBox("WARNING: No file changes detected.  Files parsed: \r\n  " +
                (parsed.empty() ? std::string("none") : parsed),
            "MODVAL WARNING!", platform::window::mb_iconwarning);
    return false;
  }
  return true;
}

int32_t GetFileModTime(const std::string& path) {
  platform::crt::FindData data;
  const std::intptr_t handle = platform::crt::findfirst(path.c_str(), &data);
  // No match gives 0, which never passes the strictly-newer test in Reparse.
  if (handle == -1) return 0;
  platform::crt::findclose(handle);
  return static_cast<int32_t>(data.time_write);
}

} // namespace Kit
