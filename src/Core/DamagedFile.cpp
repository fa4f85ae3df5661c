#include "Core/DamagedFile.h"

#include <vector>

#include "platform/files.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"

namespace vorsk::zv::core {

bool keep_damaged_copy(const std::string& path) {
  File source;
  if (!source.open(path.c_str(), mode_in | mode_binary)) return false;
  const std::string copy_path = path + ".damaged";
  const std::string written = copy_path + ".tmp";
  bool ok = true;
  {
    File copy;
    if (!copy.open(written.c_str(), mode_out | mode_truncate | mode_binary)) return false;
    std::vector<char> buffer(65536);
    for (;;) {
      std::uint32_t got = source.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      if (got == 0) break;
      if (copy.write(buffer.data(), got) != got) {
        ok = false;
        break;
      }
    }
    ok = copy.close() && ok;
  }
  // On the disk before the save is written over.
  if (ok) ok = platform::files::replace_file(written.c_str(), copy_path.c_str());
  if (!ok) delete_file(written);
  return ok;
}

} // namespace vorsk::zv::core
