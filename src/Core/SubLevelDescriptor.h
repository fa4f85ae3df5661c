#pragma once
// One sub-level: its id, gameplay settings and graphics description.
#include <memory>
#include <string>

#include "Core/SubLevelGraphics.h"
#include "Core/SubLevelSettings.h"

namespace vorsk::zv::core {

class SubLevelDescriptor {
public:
  SubLevelDescriptor();
  SubLevelDescriptor(const SubLevelDescriptor& other);
  SubLevelDescriptor& operator=(const SubLevelDescriptor& other);
  ~SubLevelDescriptor();

  // Reads the sub-level file and the graphics settings file it names; false
  // when either (or the frame file) does not load.
  bool load(const std::string& path);
  // Why the last load returned false when the file that did not load is
  // another than the sub-level file ("graphics settings file ... cannot be
  // read: ..."); empty otherwise.
  const std::string& failure() const;

  const std::string& id() const;
  const SubLevelSettings& settings() const;
  const SubLevelGraphics& graphics() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::core
