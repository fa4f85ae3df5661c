#pragma once
// Binary object streams: a short header, then little-endian primitives and
// object records. Objects met twice are written once and come back as one
// object; each type name is written once per stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include "vorsk/Exception.h"
#include "vorsk/RegistryTable.h"

namespace vorsk {
class AbstractFactory;
class PtrRefs;

namespace io {

class OStream;
class IStream;
class Registry;
class StreamBufEx;

namespace stream {
class BoostRegistry;
class KeepAlive;

// A run of bytes that grows and keeps its memory from one use to the next.
class ByteRun {
public:
  std::size_t size() const { return size_; }
  char* data() { return data_.get(); }
  void append(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (capacity_ - size_ < count) grow(count);
    std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
  }
  void clear() { size_ = 0; }

private:
  void grow(std::size_t count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
} // namespace stream

// Base of every persistent class: each lays out its own body.
class Object {
public:
  virtual void save(OStream& out) const = 0;
  // Reads the body into a default-constructed object.
  virtual void load(IStream& in) = 0;
  virtual ~Object() = default;
};

// What kind of thing a reference key stands for; a key read back must name
// the same kind it was written with.
enum class RecordKind : int { object = 0, count_block = 1, raw_value = 2 };

class Stream {
public:
  enum State : int { badbit = 1, eofbit = 2, failbit = 4, skipbit = 8 };
  enum Options : int {
    option_reserved = 1,     // carried in the word, dropped when read
    option_body_lengths = 2, // every object body is preceded by its length
    option_no_header = 4,    // opening neither writes nor reads the header
  };
  static constexpr int default_exceptions = badbit | failbit | skipbit;
  static constexpr int default_options = option_body_lengths;
  static constexpr char magic[] = "vorsk::io::Stream";
  static constexpr std::size_t magic_size = 17;

  virtual ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  virtual std::string name() const { return std::string(); }

  int rdstate() const { return state_; }
  // Good: nothing but possibly the skipped bit.
  bool good() const { return (state_ & ~skipbit) == 0; }
  bool fail() const { return (state_ & (badbit | failbit)) != 0; }
  bool bad() const { return (state_ & badbit) != 0; }
  bool eof() const { return (state_ & eofbit) != 0; }

  // Adds the bits (and bad without a buffer); throws when the state meets the
  // exceptions, with the given description or "i/o error".
  void setstate(int bits, const ErrorInfo* info = nullptr);
  int exceptions() const { return exceptions_; }
  void exceptions(int mask);
  int options() const { return options_; }
  void options(int value) { options_ = value; }

  void init(std::streambuf* buffer, Registry* registry);
  std::streambuf* rdbuf() const { return buffer_; }
  // Replaces the buffer only; state and tables stay.
  void set_buffer(std::streambuf* buffer);

  Registry* registry() const { return registry_; }
  // Installs a registry the stream does not own.
  void set_registry(Registry* registry);
  void create_registry();
  // Forgets every object and type name met so far.
  virtual void reset_registry();

  stream::BoostRegistry& boost_registry();
  stream::KeepAlive& keep_alive();

  [[noreturn]] void throw_failure_(const ErrorInfo* info = nullptr);

protected:
  Stream();
  // Drops the shared-pointer tables of this stream.
  void drop_boost_tables();
  // Sets bits without raising: used on the way out of a foreign exception.
  void mark_failed(int bits) { state_ |= bits; }
  void set_state_quietly(int state) { state_ = state; }
  void set_exceptions_quietly(int mask) { exceptions_ = mask; }
  // Position of the buffer for the given direction; -1 as tell() answers.
  std::int64_t buffer_tell(std::ios_base::openmode which) const;
  std::int64_t buffer_seek(std::int64_t position, std::ios_base::openmode which);
  // What the buffer's source says failed, when it can say it.
  const ErrorInfo* source_error() const;
  // Whether the buffer's source refused bytes written to it.
  bool source_write_failed() const;
  // Sets the bits of data that ends before a read is done: the cause the
  // source gives when reading failed, else that the data is cut short.
  void set_ended_early(int bits);

private:
  std::string name_;
  std::streambuf* buffer_ = nullptr;
  StreamBufEx* source_ = nullptr;
  Registry* registry_ = nullptr;
  bool registry_owned_ = false;
  int state_ = 0;
  int exceptions_ = default_exceptions;
  int options_ = default_options;
  std::unique_ptr<stream::BoostRegistry> boost_registry_;
  std::unique_ptr<stream::KeepAlive> keep_alive_;
};

class OStream : public virtual Stream {
public:
  explicit OStream(std::streambuf* buffer = nullptr);
  ~OStream() override;

  void write(const void* bytes, std::size_t count) {
    if (collecting_ && good())
      collect(bytes, count);
    else
      write_through(bytes, count);
  }
  void write_bytes(const void* bytes, std::size_t count) { write(bytes, count); }

  // The value's memory image: 4, 1 or 8 bytes.
  template <class T>
  void write_int32(const T& value) {
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable<T>::value, "a 4-byte value");
    write(&value, 4);
  }
  template <class T>
  void write_byte(const T& value) {
    static_assert(sizeof(T) == 1 && std::is_trivially_copyable<T>::value, "a 1-byte value");
    write(&value, 1);
  }
  template <class T>
  void write_int64(const T& value) {
    static_assert(sizeof(T) == 8 && std::is_trivially_copyable<T>::value, "an 8-byte value");
    write(&value, 8);
  }

  void write_header();
  // Key, factory record for a new object, body length, body.
  void write_object(const Object* object, const std::string& type_name, bool untracked = false);
  // A literal name must not turn into the untracked flag.
  void write_object(const Object* object, const char* type_name, bool untracked = false) {
    write_object(object, std::string(type_name ? type_name : ""), untracked);
  }
  // The same under the name of the object's dynamic class.
  void write_object(const Object* object, bool untracked = false);
  void write_value(const void* value, std::size_t size, const std::string& type_name,
                   bool untracked = false);

  std::int64_t tell() const;
  std::int64_t seek(std::int64_t position);
  std::int32_t header_length() const { return header_length_; }

protected:
  void set_header_length(std::int32_t length) { header_length_ = length; }

private:
  class Collecting;
  // When collected bytes go to the buffer: after the body whose length was
  // patched in, midway (records still open patch theirs by seeking), or on
  // the way out of an exception (nothing is raised or recorded then).
  enum class Handover { after_body, midway, unwinding };

  void collect(const void* bytes, std::size_t count);
  void write_through(const void* bytes, std::size_t count);
  // Puts the body length in front of the body that ran from pos0 to pos1.
  void patch_length(std::int64_t pos0, std::int64_t pos1);
  // Passes the collected bytes on to the buffer and stops collecting;
  // length_at: where the outermost record's body length went.
  void hand_over(Handover how, std::int64_t length_at = -1);

  std::int32_t header_length_ = 0;
  // An object record with body lengths, nested records and all, is collected
  // here and handed to the buffer whole once its body length is patched in.
  stream::ByteRun pending_;
  bool collecting_ = false;
  std::int64_t pending_start_ = 0; // the buffer's position of the first pending byte
};

class IStream : public virtual Stream {
public:
  explicit IStream(std::streambuf* buffer = nullptr);
  ~IStream() override;

  // Exactly count bytes; on a short read the rest of the destination is
  // zeroed. Returns the bytes read.
  std::size_t read(void* destination, std::size_t count);
  // As read; eof on any short read, fail only when nothing came.
  std::size_t read_count(void* destination, std::size_t count);

  void read_header();

  // What reading one object record gave.
  struct ObjectRead {
    Object* object = nullptr;
    std::int32_t key = 0;
    bool created = false; // made by this read (not a back-reference)
    AbstractFactory* factory = nullptr;
  };
  struct ValueRead {
    void* storage = nullptr;
    std::int32_t key = 0;
    bool created = false;
  };

  // The object, an earlier one, or none.
  Object* read_object(AbstractFactory* forced = nullptr) {
    return read_object_record(forced).object;
  }
  ObjectRead read_object_record(AbstractFactory* forced = nullptr);
  void* read_value(AbstractFactory* forced = nullptr) { return read_value_record(forced).storage; }
  ValueRead read_value_record(AbstractFactory* forced = nullptr);

  // An object that a count block read from this stream owns.
  void adopt(const Object* object) { adopted_.insert(object, true); }
  bool adopted(const Object* object) const { return adopted_.find(object) != nullptr; }
  // The stream keeps one reference to every count block it made until it is
  // destroyed or reset, so nothing it read is destroyed while it still reads
  // and no key it bound ever names a destroyed object.
  void hold_block(PtrRefs* block);
  void reset_registry() override;
  // Forgets and destroys an object this stream made that nothing came to own;
  // anything another handle owns is left alone. Only after a failure.
  void drop_orphan(const ObjectRead& read) noexcept;

  std::int64_t tell() const;
  std::int64_t seek(std::int64_t position);
  std::int32_t header_length() const { return header_length_; }

  // Deepest nesting of object bodies accepted; deeper streams fail.
  static constexpr int max_nesting = 512;

protected:
  void set_header_length(std::int32_t length) { header_length_ = length; }
  void delete_legacy_registry();

private:
  // Up to count bytes from the buffer; how many came.
  std::streamsize take(char* to, std::size_t count);
  bool skip_body(std::int32_t key);
  void restore_quietly(int state, int mask);
  void release_held_blocks();

  Registry* legacy_registry_ = nullptr;
  std::int32_t header_length_ = 0;
  int depth_ = 0;
  stream::RegistryTable<const Object*, bool> adopted_;
  std::vector<PtrRefs*> held_blocks_;
};

// Free readers and writers of texts, vectors and primitives.

void write_string(OStream& out, const char* bytes, std::size_t count);
void write_string(OStream& out, const std::string& text);

template <class T>
void write_vector(OStream& out, const T* first, const T* end, std::size_t count) {
  static_assert(sizeof(T) == 4 && std::is_trivially_copyable<T>::value, "4-byte items");
  out.write_int32(static_cast<std::int32_t>(count));
  for (const T* p = first; p != end && out.good(); ++p) out.write(p, 4);
}
template <class T>
void write_vector(OStream& out, const std::vector<T>& items) {
  write_vector(out, items.data(), items.data() + items.size(), items.size());
}

template <class T>
void read_int32(IStream& in, T& value) {
  static_assert(sizeof(T) == 4 && std::is_trivially_copyable<T>::value, "a 4-byte value");
  in.read(&value, 4);
}
template <class T>
void read_int64(IStream& in, T& value) {
  static_assert(sizeof(T) == 8 && std::is_trivially_copyable<T>::value, "an 8-byte value");
  in.read(&value, 8);
}
template <class T>
void read_byte(IStream& in, T& value) {
  static_assert(sizeof(T) == 1 && std::is_trivially_copyable<T>::value, "a 1-byte value");
  in.read(&value, 1);
}
// A bool takes any non-zero byte as true: a damaged byte must not make an
// invalid bool.
void read_byte(IStream& in, bool& value);

// Empties the text; length -1 or 0 leaves it empty.
void read_string(IStream& in, std::string& text);

// Length of a text or count of a vector as stored (with the long form -2,
// count, when allowed); -1 for an invalid one, after failing the stream.
std::int64_t read_length(IStream& in, bool allow_long_form);

// Items are appended in bounded steps, so that a damaged count cannot
// allocate more than the stream really holds.
template <class T>
void read_vector(IStream& in, std::vector<T>& items) {
  static_assert(sizeof(T) == 4 && std::is_trivially_copyable<T>::value, "4-byte items");
  constexpr std::int64_t step = 16384;
  items.clear();
  std::int64_t count = read_length(in, true);
  while (count > 0 && in.good()) {
    std::size_t n = static_cast<std::size_t>(count < step ? count : step);
    std::size_t at = items.size();
    items.resize(at + n);
    std::size_t got = in.read(items.data() + at, n * 4);
    if (got < n * 4) {
      items.resize(at + got / 4);
      break;
    }
    count -= static_cast<std::int64_t>(n);
  }
}

} // namespace io
} // namespace vorsk
