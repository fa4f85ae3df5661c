/*
 * Loads a sub-level from its file and from the graphics settings file that file names, keeping the
 * results behind a private Impl that is copied deeply. load() passes the sub-level document to
 * SubLevelSettings and the graphics document to SubLevelGraphics, then logs the problems both of
 * them collected.
 */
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
  std::string failure;
  SubLevelSettings settings;
  SubLevelGraphics graphics;
};

SubLevelDescriptor::SubLevelDescriptor() : impl_(new Impl) {}
SubLevelDescriptor::SubLevelDescriptor(const SubLevelDescriptor& other)
    : impl_(new Impl(*other.impl_)) {}
// The contents are copied into the existing Impl, so the pointer itself never changes and
// self-assignment leaves the object as it is.
SubLevelDescriptor& SubLevelDescriptor::operator=(const SubLevelDescriptor& other) {
  *impl_ = *other.impl_;
  return *this;
}
SubLevelDescriptor::~SubLevelDescriptor() = default;

bool SubLevelDescriptor::load(const std::string& path) {
  impl_->failure.clear();
  XmlAttributeDocument document;
  if (!document.load(path)) return false;
  // The id is read before the graphics file, so a load that fails later still changes it.
  impl_->id = document.get_string("sub-level/@id");
  const std::string graphics_key = "sub-level/@graphics_settings";
  const std::string graphics_name = document.get_string(graphics_key);
  const std::string graphics_path = graphics_settings_dir() + "/" + graphics_name;
  XmlAttributeDocument graphics;
  if (!graphics.load(graphics_path)) {
    // When the sub-level file names no graphics file, the message points at the place of the
    // missing attribute instead of a folder path.
    impl_->failure = graphics_name.empty()
                         ? "no graphics settings file is named (" + document.place(graphics_key) + ")"
                         : "graphics settings file " + graphics_path + " " + graphics.why_not_loaded();
    return false;
  }
  // Settings load first, and a failure there skips the graphics; the failure text comes from the
  // graphics, which names the frame file.
  if (!(impl_->settings.load(document) && impl_->graphics.load(graphics))) {
    impl_->failure = impl_->graphics.failure();
    return false;
  }
  // Problems only produce warnings; they do not fail the load.
  for (const std::string& problem : impl_->settings.problems())
    descriptor_warning().entry() << "Sub-level file " << path << ": " << problem << std::endl;
  for (const std::string& problem : impl_->graphics.problems())
    descriptor_warning().entry() << "Sub-level file " << path << ": " << problem << std::endl;
  return true;
}

const std::string& SubLevelDescriptor::failure() const { return impl_->failure; }

const std::string& SubLevelDescriptor::id() const { return impl_->id; }
const SubLevelSettings& SubLevelDescriptor::settings() const { return impl_->settings; }
const SubLevelGraphics& SubLevelDescriptor::graphics() const { return impl_->graphics; }

} // namespace vorsk::zv::core
