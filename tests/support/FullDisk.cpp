#include "support/FullDisk.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

FullDisk::FullDisk(std::uint64_t bytes)
    : FullDisk(bytes, std::filesystem::temp_directory_path().string()) {}

FullDisk::FullDisk(std::uint64_t bytes, const std::string& parent) : dir_(parent) {
  if (::geteuid() != 0) {
    reason_ = "mounting a file system to fill needs root";
    return;
  }
  // Other users reach what a test lays out there, as in any temporary folder.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    reason_ = std::string("cannot mount a tmpfs at ") + dir_.path() + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

FullDisk::~FullDisk() {
  // Detached: a program the test left running there must not keep it.
  if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

bool FullDisk::fill() {
  if (!mounted_) return false;
  const std::string filler = dir_.file("filler");
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Big blocks first, then ever smaller ones for what a page has left.
  std::vector<char> zeros(1 << 20, 0);
  std::size_t block = zeros.size();
  bool full = false;
  while (!full) {
    if (::write(fd, zeros.data(), block) >= 0) continue;
    if (errno != ENOSPC) break;
    if (block == 1)
      full = true;
    else
      block /= 2;
  }
  ::close(fd);
  return full;
}

bool FullDisk::make_read_only() {
  return mounted_ && ::mount("tmpfs", dir_.path().c_str(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

std::uint64_t FullDisk::free_bytes() const {
  struct statvfs st {};
  if (::statvfs(dir_.path().c_str(), &st) != 0) return 0;
  return std::uint64_t(st.f_bavail) * st.f_frsize;
}

} // namespace testsupport
