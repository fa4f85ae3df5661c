#pragma once
// A fresh folder per test, removed with everything in it afterwards.
#include <string>

namespace testsupport {

class TempDir {
public:
  // In the temporary folder (TMPDIR), or in the given one.
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

  // Writes bytes to a file below the folder, creating folders on the way.
  void write(const std::string& name, const std::string& bytes) const;
  // Reads a file below the folder; empty when missing.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

private:
  std::string path_;
};

// The folder of one test process, made before anything logs: the temporary
// folder (TMPDIR) and the log file point into it, so processes of one test
// executable running side by side never share a file.
class ProcessFiles {
public:
  ProcessFiles();
  ProcessFiles(const ProcessFiles&) = delete;
  ProcessFiles& operator=(const ProcessFiles&) = delete;

  // <executable's folder>/tmp/<executable's name>-XXXXXX
  const std::string& folder() const { return folder_; }
  // Where the log goes when the program has one.
  std::string log_path() const;
  void remove();

private:
  std::string folder_;
  std::string name_;
};

// Changes the current folder for the lifetime of the object.
class ScopedCurrentDir {
public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

private:
  std::string old_;
};


} // namespace testsupport
