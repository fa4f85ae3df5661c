#pragma once
// The per-stream tables behind object records: on writing, which objects and
// type names the stream already carries; on reading, which objects the keys
// stand for and which factories the type numbers stand for.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorsk/Exception.h"
#include "vorsk/RegistryTable.h"
#include "vorsk/Stream.h"

namespace vorsk {
class AbstractFactory;

namespace io {

// Reference keys: 0 no object, 1 an untracked object, anything else a tracked one.
enum : std::int32_t { key_none = 0, key_untracked = 1, first_tracked_key = 2 };

// Longest type name a stream may carry.
constexpr std::int32_t max_factory_name_length = 4096;

// In: the forced factory (or none) and the kind of record expected.
// Out: the object of a back-reference, the factory of a new one.
struct ReferencePair {
  void* object = nullptr;
  AbstractFactory* factory = nullptr;
  RecordKind kind = RecordKind::object;
};

class Registry {
public:
  virtual ~Registry() = default;
  virtual void reset();
  virtual void clear_references() = 0;
  virtual void clear_factories() = 0;
  // Writes the key and, for a new object, its factory record; whether a body follows.
  virtual bool write_reference(OStream& out, const void* object, const std::string& type_name,
                               bool untracked) = 0;
  // Reads the key and, for a new object, its factory record; whether a body follows.
  virtual bool read_reference(IStream& in, ReferencePair& pair, std::int32_t& key) = 0;
  virtual void bind_reference(void* object, std::int32_t key, RecordKind kind) = 0;
  virtual void unbind_reference(std::int32_t key) = 0;
  virtual bool skip_reference(IStream& in) = 0;
};

class BasicRegistry : public Registry {
public:
  static constexpr int key_size = 4;

  BasicRegistry();
  ~BasicRegistry() override;
  void clear_references() override;
  void clear_factories() override;
  bool write_reference(OStream& out, const void* object, const std::string& type_name,
                       bool untracked) override;
  bool read_reference(IStream& in, ReferencePair& pair, std::int32_t& key) override;
  void bind_reference(void* object, std::int32_t key, RecordKind kind) override;
  void unbind_reference(std::int32_t key) override;
  bool skip_reference(IStream& in) override;

  virtual bool write_factory(OStream& out, const std::string& type_name) = 0;
  virtual AbstractFactory* read_factory(IStream& in, bool report_missing) = 0;

  // Numbers handed out to type names so far.
  std::int32_t names_written() const { return static_cast<std::int32_t>(written_names_.size()); }
  std::int32_t factories_read() const { return static_cast<std::int32_t>(factories_.size()); }

protected:
  // The number a written name has, or 0.
  std::int32_t written_number(const std::string& type_name) const;
  // Writes the name's bytes and numbers it once they are out.
  void write_new_name(OStream& out, const std::string& type_name);
  AbstractFactory* read_name(IStream& in, std::int32_t length, bool report_missing);
  AbstractFactory* factory_by_number(IStream& in, std::int32_t number);

private:
  struct Binding {
    void* object = nullptr;
    RecordKind kind = RecordKind::object;
  };
  // Tells the next registry how many keys to make room for.
  void remember_sizes();

  stream::RegistryTable<std::int32_t, Binding> read_references_;
  std::vector<AbstractFactory*> factories_;
  // Keys are handed out per stream from 2 up, in order of first appearance,
  // so that writing the same objects twice gives the same bytes.
  stream::RegistryTable<const void*, std::int32_t> keys_;
  // Indexed by key: whether its record went out with a body.
  std::vector<bool> written_keys_;
  std::int32_t next_key_ = first_tracked_key;
  std::unordered_map<std::string, std::int32_t> written_names_;
};

// "Invalid factory name length (n)."
class InvalidFactoryNameLengthError : public ErrorInfo {
public:
  explicit InvalidFactoryNameLengthError(std::int32_t length) : length_(length) {}
  std::size_t format(char* buffer, std::size_t size) const override;

private:
  std::int32_t length_;
};

class InvalidFactoryIdError : public ErrorInfo {
public:
  InvalidFactoryIdError(std::int32_t number, std::int32_t count) : number_(number), count_(count) {}
  std::size_t format(char* buffer, std::size_t size) const override;

private:
  std::int32_t number_;
  std::int32_t count_;
};

} // namespace io
} // namespace vorsk
