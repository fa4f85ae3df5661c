/*
 * Builds the level catalogue by scanning every subdirectory of the levels directory and keeping
 * those whose description loads, in the order the iterator yields them. A level's position in the
 * vector is what index_of returns and what get takes. Sub-level lookups search each level in turn,
 * and each level's sub-levels in file order, taking the first match by id; a miss raises. The
 * catalogue lives in a private Impl that is copied deep.
 */
#include "Core/Levels.h"

#include <vector>

#include "vorsk/DirectoryIterator.h"
#include "vorsk/Failure.h"

namespace vorsk::zv::core {

struct Levels::Impl {
  std::vector<LevelDescriptor> levels;

  LevelDescriptor& get(unsigned index) {
    if (index >= levels.size())
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::Levels::Impl::get"),
                          "Attempt to take non-existent level");
    return levels[index];
  }

  SubLevelDescriptor& sub_level_descriptor(const std::string& id) {
    // With two levels of three sub-levels each, an id held only by the second level's last
    // sub-level is the sixth one compared.
    for (LevelDescriptor& level : levels)
      for (unsigned i = 0; i < level.sub_level_count(); ++i)
        if (level.get(i).id() == id) return level.get(i);
    // This is reached only when no sub-level of any level has the id.
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::Levels::Impl::sub_level_descriptor"),
                        "Attempt to take non-existent sub-level");
  }

  LevelDescriptor& level_descriptor(const SubLevelDescriptor& sub_level) {
    // A level holds the sub-level when index_of is below its count, because index_of returns the
    // count on a miss.
    for (LevelDescriptor& level : levels)
      if (level.index_of(sub_level) < level.sub_level_count()) return level;
    throw_runtime_error(VORSK_HERE("vorsk::zv::core::Levels::Impl::level_descriptor"),
                        "Attempt to take non-existent level");
  }
};

Levels::Levels(const std::string& directory) : impl_(new Impl) {
  for (DirectoryIterator it(directory + "/*.*", DirectoryIterator::directories); !it.at_end();
       ++it) {
    // The listing includes the current and parent entries, which would otherwise be loaded as
    // levels.
    if (it->name == "." || it->name == "..") continue;
    LevelDescriptor level;
    // A directory whose description does not load is skipped, but a sub-level file that fails
    // raises out of this constructor, so no catalogue is made.
    if (level.load(it->path())) impl_->levels.push_back(level);
  }
}

Levels::Levels(const Levels& other) : impl_(new Impl(*other.impl_)) {}
Levels& Levels::operator=(const Levels& other) {
  *impl_ = *other.impl_;
  return *this;
}
Levels::~Levels() = default;

unsigned Levels::size() const { return static_cast<unsigned>(impl_->levels.size()); }
LevelDescriptor& Levels::get(unsigned index) { return impl_->get(index); }
const LevelDescriptor& Levels::get(unsigned index) const { return impl_->get(index); }

unsigned Levels::index_of(const LevelDescriptor& level) const {
  // Levels match by id, so a copy of a catalogue entry still finds its position.
  for (unsigned i = 0; i < impl_->levels.size(); ++i)
    if (impl_->levels[i].id() == level.id()) return i;
  return size();
}

SubLevelDescriptor& Levels::sub_level_descriptor(const std::string& id) {
  return impl_->sub_level_descriptor(id);
}

LevelDescriptor& Levels::level_descriptor(const SubLevelDescriptor& sub_level) {
  return impl_->level_descriptor(sub_level);
}

} // namespace vorsk::zv::core
