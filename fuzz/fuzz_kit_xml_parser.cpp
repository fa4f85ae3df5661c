// Arbitrary bytes through the XML tokenizer: every element until the end or
// the first error, and the entity decoder on the raw bytes.
#include "framework/xml/XMLParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The tokenizer reads files, so each input goes through one scratch file.
const std::string& scratch_file() {
  static const std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_kit_xml_parser." + std::to_string(getpid()) + ".xml";
  }();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Kit::XMLParser parser;
  if (parser.OpenFile(path)) {
    Kit::XMLElement element;
    int count = 0;
    while (parser.NextElement(&element)) {
      if (element.kind < Kit::XMLElement::KindStart ||
          element.kind > Kit::XMLElement::KindInstruction)
        std::abort(); // comments are never handed out
      ++count;
    }
    if (parser.HasFailed() == parser.GetErrorText().empty()) std::abort();
    if (parser.GetCurrentLineNum() < 1) std::abort();
  }
  std::remove(path.c_str()); // the fuzzer may end without running exit handlers
  Kit::XMLDecodeEntities(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
