// Damaged registry files: the reader refuses them whole, and what it accepts
// is written back to the same text.
#include "platform/registry_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::registry::Store;
  Store store;
  std::string reason;
  if (!store.read_text(std::string(reinterpret_cast<const char*>(data), size), &reason)) return 0;
  const std::string text = store.to_text();
  Store again;
  if (!again.read_text(text, &reason) || again.to_text() != text) std::abort();
  return 0;
}
