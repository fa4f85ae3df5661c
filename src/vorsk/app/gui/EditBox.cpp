/*
 * Wraps the framework's one-line edit widget so that it is laid out and coloured from a skin path.
 * Each box takes a fresh id from its class's registry, and the shared listener looks the box up by
 * that id to route the framework's AllowKey, AllowChar and AllowText calls to the box's
 * overridable allow_* hooks. The constructor reads everything from the skin before it registers
 * the box and hands it to the container. The destructor removes the registry entry first. Every
 * typed character goes through the base widget before the change handler runs.
 */
#include "vorsk/app/gui/EditBox.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "vorsk/app/gui/IdRegistry.h"
#include "vorsk/app/gui/SkinColors.h"

namespace vorsk::app {

namespace {
using Registry = impl::IdRegistry<EditBox, impl::EBListener>;
}

// ---- impl::EBListener

void impl::EBListener::EditTextEntered(int32_t, const std::string&) {}

// An id with no registry entry belongs to a box already destroyed, so the callback answers false
// instead of touching it.
bool impl::EBListener::AllowKey(int32_t id, int32_t key) {
  EditBox* box = Registry::instance().find(id);
  return box != nullptr && box->allow_key(key);
}

bool impl::EBListener::AllowChar(int32_t id, char c) {
  EditBox* box = Registry::instance().find(id);
  return box != nullptr && box->allow_char(c);
}

bool impl::EBListener::AllowText(int32_t id, const std::string& text) {
  EditBox* box = Registry::instance().find(id);
  return box != nullptr && box->allow_text(text);
}

// ---- EditBox

struct EditBox::Impl {
  std::string path;
  Kit::Image* background = nullptr;
  std::function<void()> onChange;
  Kit::WidgetContainer* container = nullptr;
};

EditBox::EditBox(Kit::WidgetContainer* container, const std::string& path)
    : Kit::EditWidget(Registry::instance().issue(), Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->container = container;
  Skin& skin = *Skin::instance();
  const auto position = skin.position(path);
  const auto dimensions = skin.dimensions(path);
  Resize(position.first, position.second, dimensions.first, dimensions.second);
  SetFont(skin.font(path + "/font")); // required; the widget keeps a duplicate
  // The background comes from the path itself, not from a "/background" child as in the list box;
  // the null check in Draw allows for none being set.
  impl_->background = impl::put_background(*this, skin, path, path);
  impl::put_skin_color(*this, 2, skin, path + "/text");
  impl::put_skin_color(*this, 3, skin, path + "/hilite");
  impl::put_skin_color(*this, 4, skin, path + "/hilite_text");
  // Registered once nothing can fail any more, so that no entry outlives a
  // box whose construction failed.
  Registry::instance().add(mId, this);
  // Adding to the container comes last, after registration.
  container->AddWidget(this);
}

EditBox::~EditBox() {
  // Once the entry is gone, the listener finds nothing for this id, so no callback can reach the
  // half-destroyed box.
  Registry::instance().remove(mId);
  // The container may have let go of the box already (its control was deleted).
  if (mParent != nullptr) mParent->RemoveWidget(this);
}

void EditBox::Draw(Kit::Graphics* g) {
  // The background is painted first so the base widget draws its text over it.
  if (impl_->background != nullptr) g->DrawImage(impl_->background, 0, 0);
  Kit::EditWidget::Draw(g);
}

void EditBox::KeyChar(char c) {
  Kit::EditWidget::KeyChar(c);
  // The handler runs after the base has handled the character, so text() already reflects the
  // keystroke.
  if (impl_->onChange) impl_->onChange();
}

// The defaults let everything through; subclasses override these to filter input.
bool EditBox::allow_key(int32_t) { return true; }
bool EditBox::allow_char(char) { return true; }
bool EditBox::allow_text(const std::string&) { return true; }

void EditBox::set_on_change(std::function<void()> handler) { impl_->onChange = std::move(handler); }
const std::string& EditBox::text() const { return mString; }
void EditBox::set_max_chars(int32_t count) { mMaxChars = count; }
Kit::Image* EditBox::background() const { return impl_->background; }

// A box not yet under a widget manager has no manager pointer, and the call then does nothing.
void EditBox::set_focus() {
  if (mWidgetManager != nullptr) mWidgetManager->SetFocus(this);
}

} // namespace vorsk::app
