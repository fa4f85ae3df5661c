#pragma once
// Factory records of streams without header: a new name as its length and
// bytes, a known one as 0 and its number.
#include "vorsk/Registry.h"

namespace vorsk::io {

class Registry1 : public BasicRegistry {
public:
  bool write_factory(OStream& out, const std::string& type_name) override;
  AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

} // namespace vorsk::io
