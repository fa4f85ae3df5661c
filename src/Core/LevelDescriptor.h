#pragma once
// One level: its id and its sub-levels in file order.
#include <memory>
#include <string>

#include "Core/SubLevelDescriptor.h"

namespace vorsk::zv::core {

class LevelDescriptor {
public:
  LevelDescriptor();
  LevelDescriptor(const LevelDescriptor& other);
  LevelDescriptor& operator=(const LevelDescriptor& other);
  ~LevelDescriptor();

  // Reads directory + "/level_description.xml" and every sub-level file it
  // names. False when the description does not load; a sub-level file that
  // does not load raises "Sub-level file <path> not found".
  bool load(const std::string& directory);

  const std::string& id() const;
  unsigned sub_level_count() const;
  // Raises "Attempt to take non-existent sub-level" past the end.
  const SubLevelDescriptor& get(unsigned index) const;
  SubLevelDescriptor& get(unsigned index);
  // Position of the first sub-level with the same id; sub_level_count() when none.
  unsigned index_of(const SubLevelDescriptor& sub_level) const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::core
