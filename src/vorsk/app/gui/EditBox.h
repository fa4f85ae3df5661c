#pragma once
// A one-line text entry made from a skin path; it takes its input through the
// framework's widget manager and reports every typed character.
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"

namespace Kit {
class Image;
class WidgetContainer;
} // namespace Kit

namespace vorsk::app {

namespace impl {
class EBListener : public Kit::EditListener {
public:
  void EditTextEntered(int32_t id, const std::string& text) override;
  bool AllowKey(int32_t id, int32_t key) override;
  bool AllowChar(int32_t id, char c) override;
  bool AllowText(int32_t id, const std::string& text) override;
};
} // namespace impl

class EditBox : public Kit::EditWidget {
public:
  // A missing "<path>/font" raises the resource manager's error.
  EditBox(Kit::WidgetContainer* container, const std::string& path);
  ~EditBox() override;

  void Draw(Kit::Graphics* g) override;
  void KeyChar(char c) override;

  virtual bool allow_key(int32_t key);
  virtual bool allow_char(char c);
  virtual bool allow_text(const std::string& text);

  void set_on_change(std::function<void()> handler);
  const std::string& text() const;
  void set_max_chars(int32_t count);
  void set_focus();
  Kit::Image* background() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
