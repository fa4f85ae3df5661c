#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kit {

// One value read back from a source line.
struct ModValEntry {
  int32_t mSet = 0;
  int32_t mInt = 0;
  double mDouble = 0;
};

// Per macro form (M, M1 ... M9), the values of a source file by line.
using ModValStore = std::array<std::vector<ModValEntry>, 10>;

// The block an M(...) call site owns: its source file, and once registered
// the store its values are read from.
struct ModValSite {
  const char* mFileName = nullptr;
  bool mRegistered = false;
  ModValStore* mStore = nullptr;
};

// Tweakable constants: numbers written as M(...) in registered source files,
// read again from the files while the program runs. Main thread only.
class ModVal {
public:
  struct File {
    ModValSite* mFirstSite = nullptr;
    bool mReparsed = false;
    ModValStore mValues;
  };

  // The process-wide registry the call sites use.
  static ModVal& Instance();

  ModValStore* Register(ModValSite* site);
  void SetValue(int line, int macro, ModValSite* site, int32_t intValue, double doubleValue);
  // Re-reads every registered file. True when a file changed since the last
  // reparse (or since the executable was built) and all were read; a file
  // that cannot be read, a line with two plain M values, or no change at all
  // is told in a message box and answers false.
  bool Reparse();

  // Decimal or "0x" hexadecimal, then ')'. On failure out is 0.
  static bool ParseInt(const char* text, int32_t* out);
  // Digits with an optional fraction, then ')' or "f)". On failure out is 0.
  static bool ParseDouble(const char* text, double* out);

  std::map<std::string, File> mFiles;
  int32_t mReferenceTime = 0; // seconds since 1970
  bool mHaveReferenceTime = false;
};

// Last-write time of the first file matching the path (wildcards allowed), in
// seconds since 1970; 0 when nothing matches.
int32_t GetFileModTime(const std::string& path);

} // namespace Kit
