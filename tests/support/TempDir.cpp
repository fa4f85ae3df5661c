/*
 * Creates per-test folders with mkdtemp and removes them recursively when the object is destroyed.
 * ProcessFiles makes one folder per process beside the executable and points TMPDIR at it, and the
 * log too where the base library is linked, so later default TempDirs land inside it.
 * ScopedCurrentDir switches the working folder and switches it back on destruction. Constructors
 * throw runtime_error when mkdtemp fails, while destructors pass an error_code so they never
 * throw.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "platform/process.h"

namespace vorsk {
// Weak declaration: its address is null when no definition is linked in, which is why the call in
// ProcessFiles tests it first.
[[gnu::weak]] bool set_log_file_path(const std::string& path);
} // namespace vorsk

namespace fs = std::filesystem;

namespace testsupport {

// temp_directory_path reads TMPDIR on POSIX, so once ProcessFiles has run, this folder is made
// inside the process folder.
TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
  std::string templ = (fs::path(parent) / "gorvath-test-XXXXXX").string();
  // mkdtemp replaces the trailing six X characters in place, so it needs the string's writable
  // buffer.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void TempDir::write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  // Creating the parents first lets names such as "game/config/x.xml" be written into an empty
  // folder.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::ostringstream s;
  // A missing file leaves the stream failed, so nothing is copied and the result is empty.
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

ProcessFiles::ProcessFiles() {
  fs::path exe = platform::process::executable_path();
  name_ = exe.stem().string();
  fs::path parent = exe.parent_path() / "tmp";
  fs::create_directories(parent);
  // The executable's name plus a random suffix keeps side-by-side processes of one executable
  // apart.
  std::string templ = (parent / (name_ + "-XXXXXX")).string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed in " + parent.string());
  // From here TMPDIR points into this folder; a false return from set_log_file_path means the log
  // was already opened elsewhere.
  folder_ = templ;
  ::setenv("TMPDIR", folder_.c_str(), 1);
  // A weak reference: executables without the base library have no log to name.
  if (vorsk::set_log_file_path && !vorsk::set_log_file_path(log_path()))
    throw std::runtime_error("the log was in use before the test's main began");
}

// For an executable named foo this gives <folder>/foo.log.
std::string ProcessFiles::log_path() const { return folder_ + "/" + name_ + ".log"; }

void ProcessFiles::remove() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

// The old folder is captured before the change; if current_path(dir) throws, the object never
// exists, so nothing is restored.
ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : old_(fs::current_path().string()) {
  fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

} // namespace testsupport
