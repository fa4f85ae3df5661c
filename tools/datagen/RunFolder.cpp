/*
 * Builds the data set in a hidden staging folder inside the game folder, then moves it into place.
 * generate recreates .datagen-staging, runs the selected steps into a DataSet rooted there, swaps
 * or renames staging/data onto game/data, and copies the shipped configuration only where the
 * player has none. Once the steps start, staging is removed whether the run succeeds or throws.
 */
#include "datagen/RunFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "datagen/DataSet.h"
#include "datagen/Step.h"

namespace datagen {

namespace {

// lstat reports a symbolic link as itself, so a dangling link still counts as present.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Deletes depth first without following links, since lstat sees a link as itself and unlink
// removes just the link; a missing path returns at once and errors are ignored.
void remove_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* dir = ::opendir(path.c_str())) {
      // Names are gathered and the handle closed before recursing, so no folder is read while its
      // entries are deleted.
      std::vector<std::string> names;
      while (dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.push_back(entry->d_name);
      ::closedir(dir);
      for (const std::string& name : names) remove_tree(path + "/" + name);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

void make_folder(const std::string& path) {
  // An existing folder counts as success; mkdir makes one level, so the parent must already exist.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make folder " + path + ": " + std::strerror(errno));
}

void copy_file(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) throw std::runtime_error("cannot read " + from + ": " + std::strerror(errno));
  // Writing to a sibling file and renaming it over the target means a reader never finds a
  // half-written copy.
  const std::string temp = to + ".new";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
  }
  char buffer[8192];
  bool ok = true;
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    ok = ok && std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  // fclose runs even when ok is already false, and a failure while closing counts as a failed
  // write.
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), to.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + to + ": " + std::strerror(errno));
  }
}

} // namespace

void generate(const RunOptions& options) {
  // An empty folder option means the current directory.
  const std::string game = options.game_folder.empty() ? "." : options.game_folder;
  make_folder(game);
  // A staging folder left by an interrupted run is discarded, never used.
  const std::string staging = game + "/.datagen-staging";
  remove_tree(staging);
  make_folder(staging);
  try {
    DataSet data(staging);
    // Stays false only when only_step matches no registered step.
    bool ran = false;
    for (const Step& step : steps()) {
      if (!options.only_step.empty() && options.only_step != step.name) continue;
      ran = true;
      try {
        step.run(data);
      } catch (const std::exception& e) {
        // The step's name is prefixed so the caller can tell which step failed.
        throw std::runtime_error(std::string(step.name) + ": " + e.what());
      }
    }
    if (!ran) throw std::runtime_error("no generator step named " + options.only_step);
    data.finish();

    // The new data/ replaces the old one in one rename (an exchange when
    // there is an old one), so readers see the old set or the new, never half.
    const std::string target = game + "/data", fresh = staging + "/data";
    if (exists(target)) {
      // RENAME_EXCHANGE swaps the two paths in one call, so the old set lands in staging and is
      // deleted with it.
      if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        throw std::runtime_error("cannot replace " + target + ": " + std::strerror(errno));
    } else if (::rename(fresh.c_str(), target.c_str()) != 0) {
      throw std::runtime_error("cannot make " + target + ": " + std::strerror(errno));
    }

    // The shipped configuration only where the player has none.
    const std::string shipped = staging + "/config/Zelvar.cfg.xml";
    if (exists(shipped)) {
      make_folder(game + "/config");
      if (!exists(game + "/config/Zelvar.cfg.xml")) copy_file(shipped, game + "/config/Zelvar.cfg.xml");
    }
  } catch (...) {
    remove_tree(staging);
    throw;
  }
  remove_tree(staging);
}

} // namespace datagen
