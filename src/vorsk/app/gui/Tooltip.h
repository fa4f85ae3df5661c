#pragma once
// A frame cut from one skin image into nine pieces, sized around a content
// control; the screen system shows it as the widget manager's popup.
#include <memory>
#include <string>

#include "vorsk/app/gui/Control.h"

namespace vorsk::app {

class Tooltip : public Control {
public:
  Tooltip(const std::string& path, std::shared_ptr<Control> content);
  ~Tooltip() override;

  void draw(Kit::Graphics* g) override;

  void set_content(std::shared_ptr<Control> content);
  int32_t padding_left() const;
  int32_t padding_top() const;
  int32_t padding_right() const;
  int32_t padding_bottom() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A tooltip whose content is a text from the skin, wrapped at a quarter of
// the window width.
class TextTooltip : public Tooltip {
public:
  explicit TextTooltip(const std::string& path);
  ~TextTooltip() override;

  void set_text(const std::string& text);
  const std::string& text() const;

private:
  void set_text_layout();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
