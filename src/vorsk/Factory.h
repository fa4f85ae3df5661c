#pragma once
// The factory of one persistent class, registered under its type name.
#include <new>
#include <type_traits>

#include "vorsk/AbstractFactory.h"

namespace vorsk {

template <class T, int Version = 3>
class Factory : public AbstractFactory {
  static_assert(std::is_base_of<io::Object, T>::value, "factories make persistent objects");

public:
  Factory() { register_factory(type_name<T>()); }

  void* allocate() override { return ::operator new(sizeof(T)); }
  void destroy(void* object) override { delete static_cast<io::Object*>(object); }
  void* create() override { return static_cast<io::Object*>(new T()); }
  void uninitialized_copy(void* destination, const void* source) override {
    if constexpr (std::is_copy_constructible<T>::value)
      new (destination) T(*static_cast<const T*>(static_cast<const io::Object*>(source)));
    else
      throw_factory_exception(
          "v::Factory::uninitialized_copy(): The factory does not support this method.");
  }
};

// The one factory of T, registered on the first call. Each subsystem calls
// this for its persistent classes from one registration function run at
// start-up, so that registrations survive static linking.
template <class T>
Factory<T, 3>& factory_of() {
  static Factory<T, 3> factory;
  return factory;
}

} // namespace vorsk
