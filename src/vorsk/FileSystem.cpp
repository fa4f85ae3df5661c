#include "vorsk/FileSystem.h"

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/process.h"
#include "vorsk/DirectoryIterator.h"
#include "vorsk/File.h"
#include "vorsk/Log.h"
#include "vorsk/PathText.h"

#include <string>

namespace vorsk {

namespace fs = platform::files;

// ---- opening with fallbacks ---------------------------------------------------

namespace {
std::string base36(unsigned n) {
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  do {
    s.insert(s.begin(), digits[n % 36]);
    n /= 36;
  } while (n);
  return s;
}

bool open_at(File& file, const std::string& path, int mode, std::string* opened_path) {
  if (!file.open(path.c_str(), mode)) return false;
  if (opened_path) *opened_path = path;
  return true;
}

// Opens the file for writing in place of the previous run's, which moves to the
// backup name. A file is only moved or emptied while this process holds it as
// its writer, and only once it is known to be a finished run's: a file another
// instance writes, or has written and closed since this one looked, is left
// alone and false sends the caller to a numbered sibling.
bool open_rotating(File& file, const std::string& path, const std::string& backup, int mode,
                   std::string* opened_path) {
  // Opened without emptying: what is there is looked at under the lock first.
  const int keep = mode & ~mode_truncate;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open_at(file, path, keep, opened_path)) return false; // held by its writer
    // Empty: new, or created by an instance that has not taken it yet and now
    // never will; either way there is nothing to keep.
    if (fs::get_file_size(file.handle()) == 0) return true;
    if (attempt == 1) break; // another instance's, written since the move
    // A finished run's file: nobody writes it while it is held.
    if (!fs::move_file(path.c_str(), backup.c_str())) {
      // It cannot be kept: emptied in place, as a plain truncating open would.
      if (file.seek(0, File::begin) == 0 && fs::set_end_of_file(file.handle())) return true;
      break;
    }
    file.close(); // the moved file
  }
  file.close();
  return false;
}

// Numbered files are written by instances that ran beside the holder of the
// name. The one that takes the name next keeps each finished one once, as the
// name's own previous file, so that numbers are free again without a
// finished instance's file ever being written over. A file its writer still
// holds stays; an empty one is an instance's that never took it. Links are
// opened through only when the mode follows them.
void keep_numbered(const std::string& directory, const std::string& base,
                   const std::string& extension, int mode) {
  for (unsigned n = 1; n <= 101; ++n) {
    const std::string stem = base + "_" + base36(n);
    const std::string path = join_path(directory, stem, extension);
    if (fs::get_file_attributes(path.c_str()) == fs::invalid_file_attributes) continue;
    File file;
    if (!file.open(path.c_str(), mode_out | (mode & mode_no_follow)))
      continue; // held by its writer
    if (fs::get_file_size(file.handle()) == 0)
      fs::delete_file(path.c_str());
    else
      fs::move_file(path.c_str(), join_path(directory, stem + ".prev", extension).c_str());
  }
}
} // namespace

bool create_unique_file(File& file, const std::string& directory, const std::string& prefix,
                        const std::string& extension, int mode, std::string* opened_path) {
  // Only a name nobody has taken: a numbered file is another instance's,
  // running or finished, whose writes would otherwise be lost.
  for (unsigned n = 1; n <= 101; ++n) {
    if (n > 1) channels::info().entry() << "can't create unique file, trying again" << std::endl;
    if (open_at(file, join_path(directory, prefix + base36(n), extension), mode | mode_no_replace,
                opened_path))
      break;
  }
  return file.is_open();
}

bool open_with_backup(File& file, const std::string& directory, const std::string& base,
                      const std::string& extension, int mode, std::string* opened_path) {
  std::string path = join_path(directory, base, extension);
  // The previous file survives once as "<base>.prev<ext>" in the same folder.
  // An append keeps extending the file it names, so it never rotates.
  const bool rotates = (mode & (mode_out | mode_truncate)) && !(mode & mode_append);
  if (rotates) {
    if (open_rotating(file, path, join_path(directory, base + ".prev", extension), mode,
                      opened_path)) {
      keep_numbered(directory, base, extension, mode);
      return true;
    }
  } else if (open_at(file, path, mode, opened_path)) {
    return true;
  }
  if (mode & mode_in) return false;
  return create_unique_file(file, directory, base + "_", extension, mode, opened_path);
}

bool open_with_fallbacks(File& file, const char* name, int mode, std::string* opened_path) {
  if (file.is_open() || !name) return false;
  PathPieces p = split_path(name);
  if (p.has_directory) {
    // "/x.log" names the root folder, not a relative one.
    std::string dir = p.directory.empty() ? "/" : p.directory;
    if (open_with_backup(file, dir, p.base, p.extension, mode, opened_path)) return true;
    if (mode & mode_in) return false;
  }
  FixedPath exe;
  if (exe.assign_module_file_name()) {
    std::size_t sep = exe.find_last_of("\\/");
    std::string dir = sep == std::string::npos ? std::string() : std::string(exe.c_str(), sep + 1);
    if (open_with_backup(file, dir, p.base, p.extension, mode, opened_path)) return true;
    if (mode & mode_in) return false;
  }
  // Not the temporary folder itself: every user may place a file of that name
  // there first, or a link to a file of the player's.
  std::string own;
  if (platform::process::private_directory(&own) &&
      open_with_backup(file, own, p.base, p.extension, mode, opened_path))
    return true;
  return open_with_backup(file, "./", p.base, p.extension, mode, opened_path);
}

// ---- directories and files ------------------------------------------------------

bool make_directories(const std::string& path) {
  platform::crt::PathParts parts = platform::crt::splitpath(path);
  std::string built = parts.drive;
  // Separated as every open separates it: a folder the system named (the
  // executable's, say) is kept whole, whatever '\' its name holds.
  const std::string dir = fs::normalize(parts.dir);
  std::size_t pos = 0;
  if (dir.size() > 2 && dir[0] == '/' && dir[1] == '/') {
    std::size_t server_end = dir.find('/', 2);
    if (server_end == std::string::npos) return true;
    built += "//" + dir.substr(2, server_end - 2);
    pos = server_end;
  } else if (!dir.empty() && dir[0] == '/') {
    built += "/"; // an absolute path keeps its root
    pos = 1;
  }
  while (pos < dir.size()) {
    std::size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    std::string comp = dir.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;
    if (!built.empty() && built.back() != '/') built += "/";
    built += comp;
    if (comp == "." || comp == "..") continue;
    if (fs::get_file_attributes(built.c_str()) == fs::invalid_file_attributes &&
        !fs::create_directory(built.c_str()))
      return false;
  }
  return true;
}

bool make_directories_text(const char* path) { return path && make_directories(std::string(path)); }

bool file_exists(const std::string& path) {
  if (fs::get_file_attributes(path.c_str()) != fs::invalid_file_attributes) return true;
  // Links that cannot be followed to their end are there all the same: what
  // they lead to may be a player's, and must not be taken for nothing.
  return fs::last_error() == fs::error_cant_resolve_filename;
}

bool is_directory(const std::string& path) {
  const std::uint32_t attributes = fs::get_file_attributes(path.c_str());
  return attributes != fs::invalid_file_attributes && (attributes & fs::attribute_directory) != 0;
}

bool delete_file(const std::string& path) { return fs::delete_file(path.c_str()); }

std::string unreadable_reason(const std::string& path) {
  File file;
  if (file.open(path.c_str(), mode_in | mode_binary)) return std::string();
  char text[512];
  file.last_error()->format(text, sizeof text);
  return text[0] != 0 ? std::string(text) : "The file cannot be opened.";
}

int remove_abandoned_temporaries(const std::string& folder) {
  // A writer renames its file the moment it has closed it: one untouched
  // this long is nobody's.
  constexpr unsigned idle_seconds = 60;
  int removed = 0;
  for (DirectoryIterator it(join_path(folder, "*.tmp"), DirectoryIterator::files); !it.at_end(); ++it) {
    const std::string path = it->path();
    if (!fs::delete_abandoned_file(path.c_str(), idle_seconds)) continue;
    channels::io_info().entry(1) << "'" << path << "' left by an interrupted write, removed." << std::endl;
    ++removed;
  }
  return removed;
}

} // namespace vorsk
