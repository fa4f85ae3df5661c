#include "Core/DamagedFile.h"

#include <vector>

#include "vorsk/File.h"

namespace vorsk::zv::core {

bool keep_damaged_copy(const std::string& path) {
  File source;
  if (!source.open(path.c_str(), mode_in | mode_binary)) return false;
  File copy;
  const std::string copy_path = path + ".damaged";
  if (!copy.open(copy_path.c_str(), mode_out | mode_truncate | mode_binary)) return false;
  std::vector<char> buffer(65536);
  for (;;) {
    std::uint32_t got = source.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (got == 0) break;
    if (copy.write(buffer.data(), got) != got) return false;
  }
  return copy.close();
}

} // namespace vorsk::zv::core
