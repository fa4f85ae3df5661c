// Text from other programs (the clipboard, typed text) is any bytes: the
// conversion to windows-1251 never grows it, and what it keeps converts back
// to itself.
#include "platform/codepage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::codepage;
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string replaced = utf8_to_cp1251(in, '?');
  const std::string dropped = utf8_to_cp1251(in, 0);
  if (replaced.size() > in.size() || dropped.size() > replaced.size()) std::abort();
  if (utf8_to_cp1251(cp1251_to_utf8(dropped), 0) != dropped) std::abort();
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | (data[i + 1] << 8));
  const std::string utf8 = utf16_to_utf8(units);
  // Whatever UTF-16 held, its UTF-8 is whole: nothing of it is broken.
  if (utf8_to_cp1251(utf8, '?').size() > units.size()) std::abort();
  return 0;
}
