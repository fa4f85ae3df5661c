#pragma once
// Controls that take no events: an image and a block of wrapped text.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "vorsk/app/gui/Control.h"

namespace Kit {
class Font;
class Image;
} // namespace Kit

namespace vorsk::app {

class BasicStatic : public Control {
public:
  BasicStatic();
  explicit BasicStatic(const std::string& path);
  BasicStatic(Control* parent, const std::string& path);
  ~BasicStatic() override;
};

// The top-left part of its image, of the control's size.
class StaticImage : public BasicStatic {
public:
  explicit StaticImage(const std::string& path);
  StaticImage(Control* parent, const std::string& path);
  ~StaticImage() override;

  void draw(Kit::Graphics* g) override;
  void resized() override;

  // A non-null image also sizes the control to it.
  void set_image(Kit::Image* image);
  Kit::Image* image() const;
  Size image_size() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class StaticText : public BasicStatic {
public:
  StaticText();
  ~StaticText() override;

  void draw(Kit::Graphics* g) override;
  void resizing(Size& size) override;

  void set_text(const std::string& text);
  void set_font(Kit::Font* font);
  void set_color(const Kit::Color& color);
  // Lays the text out at the current width and takes its size.
  void fit_to_text();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
