// Arbitrary bytes as an attribute document and as a configuration file. The
// configuration must also survive its own save: whatever it wrote reads back
// as the same values.
#include "vorsk/Log.h"
#include "vorsk/XmlAttributeDocument.h"
#include "vorsk/app/ConfigStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string scratch(const char* suffix) {
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/fuzz_vorsk_attribute_document." + std::to_string(getpid()) + suffix;
}

const std::string& input_file() {
  static const std::string path = scratch(".in.xml");
  return path;
}
const std::string& saved_file() {
  static const std::string path = scratch(".cfg.xml");
  return path;
}

void clean_up() {
  std::remove(input_file().c_str());
  std::remove(saved_file().c_str());
}

bool writable(const std::string& name) {
  if (name.empty() || name[0] == '?' || name[0] == '!') return false;
  for (unsigned char c : name)
    if (c <= 0x20 || c == '<' || c == '>' || c == '"' || c == '=' || c == '/' || c == '&')
      return false;
  return true;
}

bool writable_path(const std::string& path) {
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    if (!writable(path.substr(start, slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// What a save and a load can keep: writable names, values up to a zero byte,
// every value of a repeated name in its order.
using Flat = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
Flat flatten(const vorsk::app::ConfigStore& store, bool filter) {
  Flat flat;
  for (const auto& [path, entries] : store.sections()) {
    if (filter && !writable_path(path)) continue;
    for (const auto& [name, value] : entries) {
      if (filter && !writable(name)) continue;
      std::string text = value.text();
      if (filter) text = std::string(text.c_str());
      flat[path][name].push_back(text);
    }
  }
  return flat;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Malformed numbers are reported before they are thrown; millions of log
  // lines would only slow the run down.
  vorsk::load_log_settings();
  ++vorsk::log_settings("!").suspend;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (FILE* f = std::fopen(input_file().c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }

  vorsk::XmlAttributeDocument doc;
  if (!doc.load(input_file())) std::abort();
  for (const auto& entry : doc.values()) {
    try {
      doc.get_float(entry.first, 0);
      doc.get_int(entry.first, 0);
      doc.get_unsigned(entry.first, 0);
    } catch (const std::domain_error&) {
    }
  }

  vorsk::app::ConfigStore store;
  if (!store.load_file(input_file())) std::abort();
  store.save_file(saved_file());
  vorsk::app::ConfigStore reloaded;
  if (!reloaded.load_file(saved_file())) std::abort();
  if (flatten(reloaded, false) != flatten(store, true)) std::abort();
  clean_up(); // the fuzzer may end without running exit handlers
  return 0;
}
