#pragma once
// What a profile carries: persistent objects found by their class's type name.
#include "vorsk/Stream.h"

namespace vorsk::zv::core {

class ProfileProperty : public io::Object {
public:
  virtual void write(io::OStream& out) const = 0;
  virtual void read(io::IStream& in) = 0;
  ~ProfileProperty() override = default;

  void save(io::OStream& out) const final { write(out); }
  void load(io::IStream& in) final { read(in); }
};

} // namespace vorsk::zv::core
