#pragma once
// Bytes a reader pulls from: a file (through the path normaliser) or memory.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::sound {

class ByteInput {
public:
  virtual ~ByteInput() = default;
  virtual std::uint64_t size() const = 0;
  // Bytes read at the offset; fewer at the end.
  virtual std::size_t read_at(std::uint64_t offset, void* out, std::size_t n) = 0;
};

class MemoryInput final : public ByteInput {
public:
  MemoryInput(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::size_t read_at(std::uint64_t offset, void* out, std::size_t n) override;

private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class FileInput final : public ByteInput {
public:
  // Null when the file cannot be opened.
  static std::unique_ptr<FileInput> open(const std::string& path);
  ~FileInput() override;
  std::uint64_t size() const override { return size_; }
  std::size_t read_at(std::uint64_t offset, void* out, std::size_t n) override;

private:
  FileInput(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

} // namespace platform::sound
