#include "platform/driver.h"
#include "platform/process.h"

#include <cstring>
#include <strings.h>

namespace platform::process {

std::intptr_t shell_execute(const char* verb, const char* address) {
  if (verb && *verb && ::strcasecmp(verb, "open") != 0) return 31;
  if (!address || !*address) return 2;
  // The opener would take it for one of its options.
  if (address[0] == '-') return 5;
  return current_driver().shell->open_address(address);
}

} // namespace platform::process
