/*
 * Implements the two byte sources: a memory view that copies out of a block the caller keeps
 * alive, and a file opened read-only whose size is taken once from fstat when it is opened. Both
 * serve positioned reads that return fewer bytes near or past the end instead of failing, so
 * callers find the end by a short count.
 */
#include "platform/sound/ByteInput.h"

#include "platform/files.h"
#include "platform/posix/open_regular.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sound {

std::size_t MemoryInput::read_at(std::uint64_t offset, void* out, std::size_t n) {
  if (offset >= size_) return 0;
  // Clamps the count to what remains: with size 10, offset 8 and n 4, two bytes are copied.
  const std::size_t count = std::size_t(std::min<std::uint64_t>(n, size_ - offset));
  std::memcpy(out, data_ + offset, count);
  return count;
}

std::unique_ptr<FileInput> FileInput::open(const std::string& path) {
  const std::string name = files::normalize(path);
  // Neither waits on a FIFO nor takes a device.
  const int fd = files::open_regular(name, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileInput>(new FileInput(fd, std::uint64_t(st.st_size)));
}

FileInput::~FileInput() { ::close(fd_); }

std::size_t FileInput::read_at(std::uint64_t offset, void* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got =
        ::pread(fd_, static_cast<char*>(out) + done, n - done, off_t(offset + done));
    if (got <= 0) break;
    done += std::size_t(got);
  }
  return done;
}

} // namespace platform::sound
