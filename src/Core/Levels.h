#pragma once
// The catalogue of every level: one directory per level below the levels
// directory, in the order of the sorted listing (saved progress stores
// positions in it).
#include <memory>
#include <string>

#include "Core/LevelDescriptor.h"

namespace vorsk::zv::core {

class Levels {
public:
  // Scans the directory; directories without a loadable level description
  // are skipped, a sub-level that does not load raises.
  explicit Levels(const std::string& directory);
  Levels(const Levels& other);
  Levels& operator=(const Levels& other);
  ~Levels();

  unsigned size() const;
  // Raises "Attempt to take non-existent level" past the end.
  LevelDescriptor& get(unsigned index);
  const LevelDescriptor& get(unsigned index) const;
  // Position of the first level with the same id; size() when none.
  unsigned index_of(const LevelDescriptor& level) const;
  // The first sub-level with this id; raises "Attempt to take non-existent sub-level".
  SubLevelDescriptor& sub_level_descriptor(const std::string& id);
  // The first level holding a sub-level with that id; raises "Attempt to take non-existent level".
  LevelDescriptor& level_descriptor(const SubLevelDescriptor& sub_level);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::zv::core
