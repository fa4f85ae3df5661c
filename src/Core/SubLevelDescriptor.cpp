#include "Core/SubLevelDescriptor.h"

#include "Core/CoreConfig.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

struct SubLevelDescriptor::Impl {
  std::string id;
  SubLevelSettings settings;
  SubLevelGraphics graphics;
};

SubLevelDescriptor::SubLevelDescriptor() : impl_(new Impl) {}
SubLevelDescriptor::SubLevelDescriptor(const SubLevelDescriptor& other) : impl_(new Impl(*other.impl_)) {}
SubLevelDescriptor& SubLevelDescriptor::operator=(const SubLevelDescriptor& other) {
  *impl_ = *other.impl_;
  return *this;
}
SubLevelDescriptor::~SubLevelDescriptor() = default;

bool SubLevelDescriptor::load(const std::string& path) {
  XmlAttributeDocument document;
  if (!document.load(path)) return false;
  impl_->id = document.get_string("sub-level/@id");
  const std::string graphics_path =
      graphics_settings_dir() + "/" + document.get_string("sub-level/@graphics_settings");
  XmlAttributeDocument graphics;
  return graphics.load(graphics_path) && impl_->settings.load(document) && impl_->graphics.load(graphics);
}

const std::string& SubLevelDescriptor::id() const { return impl_->id; }
const SubLevelSettings& SubLevelDescriptor::settings() const { return impl_->settings; }
const SubLevelGraphics& SubLevelDescriptor::graphics() const { return impl_->graphics; }

} // namespace vorsk::zv::core
