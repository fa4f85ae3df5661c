#pragma once
// Spots: light drawable items with a rectangle, drawn by their owner (a
// control or a renderer) with the owner's graphics. They take no input.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "vorsk/app/gui/Geometry.h"

namespace Kit {
class Font;
class Graphics;
class Image;
} // namespace Kit

namespace vorsk::app {

class BasicSpot {
public:
  BasicSpot();
  BasicSpot(const BasicSpot&) = delete;
  BasicSpot& operator=(const BasicSpot&) = delete;
  virtual ~BasicSpot();

  virtual void draw(Kit::Graphics* g);
  // True when something visible changed.
  virtual bool update(float seconds);
  virtual void moved();
  virtual void resized();

  void set_position(const Point& p);
  void set_size(const Size& s);
  Point position() const;
  Size size() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One line of text rendered once into a cached image, 10 pixels of margin on
// its left; a centred spot takes its left coordinate as the centre.
class StringSpot : public BasicSpot {
public:
  StringSpot();
  ~StringSpot() override;
  void draw(Kit::Graphics* g) override;

  void set_text(const std::string& text);
  const std::string& text() const;
  void set_font(Kit::Font* font);
  void set_color(const Kit::Color& color);
  void set_centered();
  // Draws the text over a dark rim (OutlinedText.h), one pixel beyond the
  // extent above and below.
  void set_outlined();
  // (cache width, cache height): the text width + 20 and the font height.
  Size text_extent() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A StringSpot drawn rotated about the centre of its drawn part.
class OrientedString : public BasicSpot {
public:
  OrientedString();
  ~OrientedString() override;
  void draw(Kit::Graphics* g) override;

  void set_text(const std::string& text);
  void set_font(Kit::Font* font);
  void set_color(const Kit::Color& color);
  void set_angle(float radians);
  const std::string& text() const;
  Size text_extent() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Wrapped text: "\n" written as backslash-n breaks a line, words wrap at the
// spot's width, a word without a space before it breaks where it overflows.
class TextSpot : public BasicSpot {
public:
  TextSpot();
  ~TextSpot() override;
  void draw(Kit::Graphics* g) override;
  void resized() override;

  void set_text(const std::string& text);
  void set_font(Kit::Font* font);
  void set_color(const Kit::Color& color);
  void set_centered(bool centered);
  // Shrinks (or grows) the spot to its widest line and all lines' height.
  void fit_to_text();
  // The laid-out lines (laid out on demand), break characters included.
  const std::vector<std::string>& lines();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The top-left part of an image of the spot's size, or the image stretched
// to the spot's size times a scale.
class ImageSpot : public BasicSpot {
public:
  ImageSpot();
  ~ImageSpot() override;
  void draw(Kit::Graphics* g) override;

  void set_image(Kit::Image* image);
  Kit::Image* image() const;
  void set_scale(float scale);
  Size image_size() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace vorsk::app
