#pragma once
// A real file system that runs full: a small tmpfs mounted at a temporary
// folder while the object lives, filled to the last byte on request, or made
// read-only (which stops root too, as no file mode does). Only root may
// mount; elsewhere `reason()` says why there is none, for the test to skip
// with.
//
//   FullDisk disk(16 << 20);
//   if (!disk.mounted()) GTEST_SKIP() << disk.reason();
//   … lay files out under disk.path() …
//   ASSERT_TRUE(disk.fill()); // from here on a write there fails: no space
#include <cstdint>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

class FullDisk {
public:
  // A file system of `bytes` (whole pages), mounted in the test's temporary
  // folder or in the given one.
  explicit FullDisk(std::uint64_t bytes);
  FullDisk(std::uint64_t bytes, const std::string& parent);
  // Unmounts it, with whatever is still open there.
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::string& path() const { return dir_.path(); }

  // Writes a filler file until the disk takes no byte more; true once it is
  // full. New empty files can still be made: a full disk has names left.
  bool fill();
  // Mounts it again read-only: from here on every change there fails.
  bool make_read_only();
  // Bytes a new write could still take.
  std::uint64_t free_bytes() const;

private:
  TempDir dir_;
  bool mounted_ = false;
  std::string reason_;
};

} // namespace testsupport
