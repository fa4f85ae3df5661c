#pragma once
// Objects made from nothing but the type name a stream carries: every
// persistent class has one factory registered under its type name.
#include <cstddef>
#include <string>
#include <typeinfo>

#include "vorsk/Exception.h"
#include "vorsk/Stream.h"

namespace vorsk {

// "class " and the qualified name, the form streams and the factory table
// use. Made once per type; the text lives as long as the process.
const std::string& type_name(const std::type_info& type);
template <class T>
const std::string& type_name() {
  static const std::string& name = type_name(typeid(T));
  return name;
}
// The type name of the reference counts of shared handles.
extern const char* const count_type_name;

class AbstractFactory {
public:
  AbstractFactory() = default;
  // Unregisters.
  virtual ~AbstractFactory();
  AbstractFactory(const AbstractFactory&) = delete;
  AbstractFactory& operator=(const AbstractFactory&) = delete;

  // Raw storage for one object.
  virtual void* allocate() = 0;
  // Destroys and frees what create made.
  virtual void destroy(void* object) = 0;
  // A new default-constructed object: an `io::Object*` for persistent classes.
  virtual void* create() = 0;
  virtual void uninitialized_copy(void* destination, const void* source) = 0;

  // What the records this factory reads are: objects, or plain values of
  // value_size() bytes.
  virtual io::RecordKind record_kind() const { return io::RecordKind::object; }
  virtual std::size_t value_size() const { return 0; }

  void register_factory(const std::string& name);
  void unregister_factory();
  const std::string& name() const { return name_; }
  AbstractFactory* next() const { return next_; }

private:
  std::string name_;
  AbstractFactory* next_ = nullptr;
};

// The factory registered under the name, trying the short namespace
// aliases when the name as written is unknown; none when nothing matches.
AbstractFactory* find_factory(const std::string& name);

class FactoryExc : public Exception {
public:
  explicit FactoryExc(const char* text, int code = 0) noexcept;
  FactoryExc(const FactoryExc& other) noexcept;
  const char* text() const noexcept { return text_; }
  int code() const noexcept { return code_; }

protected:
  // "Factory<text> not found"
  void default_message() const noexcept override;

private:
  char text_[message_size];
  int code_;
};

[[noreturn]] void throw_factory_exception(const char* text);

} // namespace vorsk
