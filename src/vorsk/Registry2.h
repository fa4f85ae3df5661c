#pragma once
// Factory records of streams with header: a known name as its number, a new
// one as 0, its length and its bytes.
#include "vorsk/Registry.h"

namespace vorsk::io {

class Registry2 : public BasicRegistry {
public:
  bool write_factory(OStream& out, const std::string& type_name) override;
  AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

} // namespace vorsk::io
