// Arbitrary bytes loaded as a font descriptor: every command the language cuts
// out is turned back into text, and resolving its arguments must either work
// or leave an error.
#include "framework/graphics/DescParser.h"

#include "framework/app/StringUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_kit_graphics_font_descriptor." + std::to_string(getpid()) + ".txt";
  }();
  return path;
}

// Every command defines its name as its resolved arguments, so later
// commands dereference earlier ones.
class DefiningParser : public Kit::DescParser {
public:
  bool HandleCommand(Kit::ListDataElement* params) override {
    if (params->mElementVector.empty() || params->mElementVector[0]->mIsList) std::abort();
    if (mCurrentLineNum < 1 || mCurrentLine.empty()) std::abort();
    if (DataToString(params).front() != '(') std::abort();
    auto* values = new Kit::ListDataElement();
    Kit::ListDataElement rest;
    for (std::size_t i = 1; i < params->mElementVector.size(); ++i)
      rest.mElementVector.push_back(params->mElementVector[i]->Duplicate());
    mError.clear();
    if (!GetValues(&rest, values) && mError.empty()) std::abort();
    const std::string name =
        static_cast<Kit::SingleDataElement*>(params->mElementVector[0])->mString;
    // Bounded, or defines made of defines grow without end.
    if (DataToString(values).size() > 4096) {
      delete values;
      return true;
    }
    auto& slot = mDefineMap[Kit::Upper(name)];
    delete slot;
    slot = values;
    return true;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  DefiningParser parser;
  if (!parser.LoadDescriptor(path) && parser.mError.empty()) std::abort();
  if (parser.mCurrentLineNum != 0 || !parser.mCurrentLine.empty()) std::abort();
  std::remove(path.c_str()); // the fuzzer may end without running exit handlers
  return 0;
}
