#include "Core/SubLevelDescriptor.h"

#include "Core/CoreConfig.h"
#include "vorsk/Log.h"
#include "vorsk/XmlAttributeDocument.h"

namespace vorsk::zv::core {

namespace {

LogChannel& descriptor_warning() {
  static LogChannel channel("Core.SubLevelDescriptor", log_flag_warning);
  return channel;
}

} // namespace

struct SubLevelDescriptor::Impl {
  std::string id;
  SubLevelSettings settings;
  SubLevelGraphics graphics;
};

SubLevelDescriptor::SubLevelDescriptor() : impl_(new Impl) {}
SubLevelDescriptor::SubLevelDescriptor(const SubLevelDescriptor& other)
    : impl_(new Impl(*other.impl_)) {}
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
  if (!(graphics.load(graphics_path) && impl_->settings.load(document) &&
        impl_->graphics.load(graphics)))
    return false;
  for (const std::string& problem : impl_->settings.problems())
    descriptor_warning().entry() << "Sub-level file " << path << ": " << problem << std::endl;
  return true;
}

const std::string& SubLevelDescriptor::id() const { return impl_->id; }
const SubLevelSettings& SubLevelDescriptor::settings() const { return impl_->settings; }
const SubLevelGraphics& SubLevelDescriptor::graphics() const { return impl_->graphics; }

} // namespace vorsk::zv::core
