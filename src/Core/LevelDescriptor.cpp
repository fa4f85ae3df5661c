/*
 * Loads one level from its description file. It reads the level id, then walks the numbered
 * sub-level file attributes from 0 until one is empty, loading each named file from the same
 * directory. The parsed data sits in a private Impl that is copied deep, so copied descriptors do
 * not share it. Lookups by index raise past the end, and lookups by sub-level match on id.
 */
#include "Core/LevelDescriptor.h"

#include <vector>

#include "vorsk/Failure.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

struct LevelDescriptor::Impl {
  std::string id;
  std::vector<SubLevelDescriptor> sub_levels;

  bool load(const std::string& directory) {
    XmlAttributeDocument document;
    // When the description is missing or does not parse, this returns false before the id or the
    // sub-levels are touched.
    if (!document.load(directory + "/level_description.xml")) return false;
    id = document.get_string("level/@id");
    // The attributes read are sub-level0-file, sub-level1-file and so on; a gap stops the scan, so
    // a description naming 0, 1 and 3 loads only two sub-levels.
    for (unsigned n = 0;; ++n) {
      const std::string name =
          document.get_string("level/sub-levels/@sub-level" + std::to_string(n) + "-file");
      if (name.empty()) break;
      const std::string path = directory + "/" + name;
      SubLevelDescriptor sub_level;
      // The file to mend is named: the sub-level file, or one it leads to.
      if (!sub_level.load(path))
        throw_runtime_error(VORSK_HERE("vorsk::zv::core::LevelDescriptor::Impl::load"),
                            "Sub-level file " + path +
                                (sub_level.failure().empty() ? " not found"
                                                             : ": " + sub_level.failure()));
      // The sub-level is copied into the vector, so its position follows its attribute number.
      sub_levels.push_back(sub_level);
    }
    return true;
  }

  SubLevelDescriptor& get(unsigned index) {
    if (index >= sub_levels.size())
      throw_runtime_error(VORSK_HERE("vorsk::zv::core::LevelDescriptor::Impl::get"),
                          "Attempt to take non-existent sub-level");
    return sub_levels[index];
  }
};

LevelDescriptor::LevelDescriptor() : impl_(new Impl) {}
LevelDescriptor::LevelDescriptor(const LevelDescriptor& other) : impl_(new Impl(*other.impl_)) {}
LevelDescriptor& LevelDescriptor::operator=(const LevelDescriptor& other) {
  *impl_ = *other.impl_;
  return *this;
}
LevelDescriptor::~LevelDescriptor() = default;

bool LevelDescriptor::load(const std::string& directory) { return impl_->load(directory); }

const std::string& LevelDescriptor::id() const { return impl_->id; }
unsigned LevelDescriptor::sub_level_count() const {
  return static_cast<unsigned>(impl_->sub_levels.size());
}
const SubLevelDescriptor& LevelDescriptor::get(unsigned index) const { return impl_->get(index); }
SubLevelDescriptor& LevelDescriptor::get(unsigned index) { return impl_->get(index); }

unsigned LevelDescriptor::index_of(const SubLevelDescriptor& sub_level) const {
  for (unsigned i = 0; i < impl_->sub_levels.size(); ++i)
    if (impl_->sub_levels[i].id() == sub_level.id()) return i;
  // Returning the count gives callers an out-of-range value to test against, as
  // Levels::level_descriptor does.
  return sub_level_count();
}

} // namespace vorsk::zv::core
