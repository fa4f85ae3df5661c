// Where an address lies: the module and segment that hold it, and whether its
// memory may be read or written. All of it works inside a signal handler
// (no allocation; the memory map is read with plain system calls).
#include "platform/crash.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace platform::crash {

namespace {

struct Search {
  std::uintptr_t address;
  bool found = false;
  const char* name = nullptr;
  std::uint32_t segment = 0;
  std::uint64_t offset = 0;
};

int visit(dl_phdr_info* info, std::size_t, void* data) {
  Search& s = *static_cast<Search*>(data);
  std::uint32_t loadable = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    ++loadable;
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (s.address >= start && s.address - start < header.p_memsz) {
      s.found = true;
      s.name = info->dlpi_name;
      s.segment = loadable;
      s.offset = s.address - start;
      return 1;
    }
  }
  return 0;
}

void copy_cut(const char* text, std::size_t length, char* out, std::size_t size) {
  if (size == 0) return;
  if (length >= size) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = 0;
}

// Reads the process's memory map one line at a time (only the first columns
// matter: "low-high perms").
class MapReader {
public:
  MapReader() : fd_(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
  ~MapReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  bool next(std::uintptr_t* low, std::uintptr_t* high, char perms[4]) {
    char line[64];
    std::size_t used = 0;
    for (;;) {
      char c;
      if (!get(&c)) return false;
      if (c == '\n') break;
      if (used + 1 < sizeof line) line[used++] = c;
    }
    line[used] = 0;
    const char* p = line;
    *low = parse_hex(&p);
    if (*p++ != '-') return false;
    *high = parse_hex(&p);
    if (*p++ != ' ') return false;
    for (int i = 0; i < 4; ++i) perms[i] = p[i] ? p[i] : '-';
    return true;
  }

private:
  bool get(char* c) {
    if (at_ == filled_) {
      ssize_t n;
      do {
        n = ::read(fd_, buffer_, sizeof buffer_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return false;
      filled_ = std::size_t(n);
      at_ = 0;
    }
    *c = buffer_[at_++];
    return true;
  }

  static std::uintptr_t parse_hex(const char** p) {
    std::uintptr_t v = 0;
    for (;; ++*p) {
      const char c = **p;
      if (c >= '0' && c <= '9')
        v = v * 16 + std::uintptr_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v * 16 + std::uintptr_t(c - 'a' + 10);
      else
        return v;
    }
  }

  int fd_;
  char buffer_[4096];
  std::size_t filled_ = 0, at_ = 0;
};

// Whether mappings with the permission cover the whole range without a gap.
bool covered(const void* address, std::size_t size, int which) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address);
  if (size == 0) return true;
  if (start == 0 || start + size < start) return false;
  const std::uintptr_t end = start + size;
  MapReader maps;
  if (!maps.ok()) return false;
  std::uintptr_t cursor = start, low, high;
  char perms[4];
  while (maps.next(&low, &high, perms)) {
    if (high <= cursor) continue;
    if (low > cursor || perms[which] == '-') return false;
    cursor = high;
    if (cursor >= end) return true;
  }
  return false;
}

} // namespace

bool logical_address(std::uint64_t address, char* module, std::size_t size, std::uint32_t* segment,
                     std::uint64_t* offset) {
  Search s;
  s.address = std::uintptr_t(address);
  ::dl_iterate_phdr(visit, &s);
  if (!s.found) return false;
  if (segment) *segment = s.segment;
  if (offset) *offset = s.offset;
  if (module && size > 0) {
    if (s.name && *s.name) {
      copy_cut(s.name, std::strlen(s.name), module, size);
    } else {
      // The executable itself is listed without a name.
      char path[4096];
      const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
      copy_cut(path, n > 0 ? std::size_t(n) : 0, module, size);
    }
  }
  return true;
}

bool memory_readable(const void* address, std::size_t size) { return covered(address, size, 0); }

bool memory_writable(const void* address, std::size_t size) { return covered(address, size, 1); }

} // namespace platform::crash
