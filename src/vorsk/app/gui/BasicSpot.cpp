/*
 * Drawable rectangles that their owner paints with its own graphics. BasicSpot keeps the rectangle
 * as four edges, so a move shifts the far edges and a resize moves only right and bottom.
 * StringSpot and OrientedString share a CachedLine, which renders its text once into a MemoryImage
 * and renders again only after the text, font, colour, outline or angle changes. TextSpot wraps
 * its text into lines that are cached until the text, font or size changes. ImageSpot draws either
 * the top-left part of its image or the image scaled.
 */
#include "vorsk/app/gui/BasicSpot.h"

#include <algorithm>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "vorsk/app/gui/OutlinedText.h"

namespace vorsk::app {

// ---- BasicSpot

struct BasicSpot::Impl {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

BasicSpot::BasicSpot() : impl_(std::make_unique<Impl>()) {}
BasicSpot::~BasicSpot() = default;

void BasicSpot::draw(Kit::Graphics*) {}
bool BasicSpot::update(float) { return false; }
void BasicSpot::moved() {}
void BasicSpot::resized() {}

// A move keeps the size. With left 10, right 60 and a new x of 30, right becomes 80 and the width
// stays 50. moved() runs only when the position really changes.
void BasicSpot::set_position(const Point& p) {
  if (p.x == impl_->left && p.y == impl_->top) return;
  impl_->right += p.x - impl_->left;
  impl_->bottom += p.y - impl_->top;
  impl_->left = p.x;
  impl_->top = p.y;
  moved();
}

// The top-left corner stays put, and resized() runs only on a real change, which is how TextSpot
// drops its wrapped lines.
void BasicSpot::set_size(const Size& s) {
  if (s == size()) return;
  impl_->right = impl_->left + s.width;
  impl_->bottom = impl_->top + s.height;
  resized();
}

Point BasicSpot::position() const { return {impl_->left, impl_->top}; }
Size BasicSpot::size() const { return {impl_->right - impl_->left, impl_->bottom - impl_->top}; }

// ---- the cached one-line text shared by StringSpot and OrientedString

namespace {

struct CachedLine {
  std::string text;
  Kit::Font* font = nullptr;
  Kit::Color color{0, 0, 0, 255};
  std::unique_ptr<Kit::MemoryImage> cache;
  Size extent;
  // The rim needs a row above and below the font's height.
  bool outlined = false;

  void measure() {
    // The extra 20 is the 10-pixel left margin used when drawing plus the same again on the right.
    // With no font the extent is 0x0.
    extent = font != nullptr ? Size{font->StringWidth(text) + 20, font->GetHeight()} : Size{};
  }
  void set_text(const std::string& t) {
    // Setting the same text keeps the rendered cache.
    if (t == text) return;
    text = t;
    measure();
    cache.reset();
  }
  void set_font(Kit::Font* f) {
    if (f == font) return;
    font = f;
    measure();
    cache.reset();
  }
  void set_color(const Kit::Color& c) {
    // Unlike text and font, colour always drops the cache, even when it is unchanged.
    color = c;
    cache.reset();
  }
  void set_outlined() {
    if (outlined) return;
    outlined = true;
    cache.reset();
  }
  int32_t rim() const { return outlined ? 1 : 0; }
  // The drawn part of the cache, or null when there is nothing to draw. The
  // cache's top row lies rim() rows above the spot.
  Kit::MemoryImage* render(const Kit::Graphics& g, int32_t spotWidth, Kit::Rect& source) {
    if (text.empty() || font == nullptr) return nullptr;
    // With a font 16 high, an outlined line gets an 18-row cache.
    const int32_t height = extent.height + 2 * rim();
    if (!cache) {
      // No more of the line than the destination can show at any angle: a
      // line far wider than the screen would ask for an image beyond every
      // limit.
      const Kit::Image& seen = *g.mDestImage;
      // No straight line inside a WxH image is longer than W + H, so that is the cap. On an
      // 800x600 destination, a 2000-pixel line is cached at 1400 wide.
      const int32_t width = std::min(extent.width, seen.GetWidth() + seen.GetHeight());
      cache = std::make_unique<Kit::MemoryImage>();
      cache->Create(width, height);
      // This local g draws into the cache, not onto the caller's destination.
      Kit::Graphics g(cache.get());
      if (outlined)
        draw_outlined_string(&g, font, text, 10, font->GetAscent() + rim(), color);
      else
        font->DrawString(&g, 10, font->GetAscent(), text, color,
                         Kit::Rect(0, 0, font->StringWidth(text), font->GetHeight()));
    }
    // The drawn part is clipped to the narrower of the spot and the cache. A spot narrower than
    // the text cuts off its right end, and the full height is always kept.
    source = Kit::Rect(0, 0, std::min(spotWidth, cache->GetWidth()), height);
    return cache.get();
  }
};

} // namespace

// ---- StringSpot

struct StringSpot::Impl {
  CachedLine line;
  bool centered = false;
};

StringSpot::StringSpot() : impl_(std::make_unique<Impl>()) {}
StringSpot::~StringSpot() = default;

void StringSpot::set_text(const std::string& text) { impl_->line.set_text(text); }
const std::string& StringSpot::text() const { return impl_->line.text; }
void StringSpot::set_font(Kit::Font* font) { impl_->line.set_font(font); }
void StringSpot::set_color(const Kit::Color& color) { impl_->line.set_color(color); }
void StringSpot::set_centered() { impl_->centered = true; }
void StringSpot::set_outlined() { impl_->line.set_outlined(); }
Size StringSpot::text_extent() const { return impl_->line.extent; }

void StringSpot::draw(Kit::Graphics* g) {
  Kit::Rect source;
  Kit::MemoryImage* image = impl_->line.render(*g, size().width, source);
  if (image == nullptr) return;
  const Point p = position();
  // Centring uses half the spot's width, not the text's, so the spot's left coordinate acts as the
  // centre.
  const int32_t x = impl_->centered ? p.x - size().width / 2 : p.x;
  // Raising the image by the rim keeps the text itself level with the spot's top when outlined.
  g->DrawImagePart(image, x, p.y - impl_->line.rim(), source);
}

// ---- OrientedString

struct OrientedString::Impl {
  CachedLine line;
  float angle = 0.0f;
};

OrientedString::OrientedString() : impl_(std::make_unique<Impl>()) {}
OrientedString::~OrientedString() = default;

void OrientedString::set_text(const std::string& text) { impl_->line.set_text(text); }
void OrientedString::set_font(Kit::Font* font) { impl_->line.set_font(font); }
void OrientedString::set_color(const Kit::Color& color) { impl_->line.set_color(color); }
const std::string& OrientedString::text() const { return impl_->line.text; }
Size OrientedString::text_extent() const { return impl_->line.extent; }

void OrientedString::set_angle(float radians) {
  // An exact float compare: setting the same angle again keeps the cache.
  if (radians == impl_->angle) return;
  impl_->angle = radians;
  impl_->line.measure();
  impl_->line.cache.reset();
}

void OrientedString::draw(Kit::Graphics* g) {
  Kit::Rect source;
  Kit::MemoryImage* image = impl_->line.render(*g, size().width, source);
  if (image == nullptr) return;
  const Point p = position();
  g->DrawImageRotated(image, p.x, p.y, impl_->angle, &source);
}

// ---- TextSpot

struct TextSpot::Impl {
  std::string text;
  Kit::Font* font = nullptr;
  Kit::Color color{0, 0, 0, 255};
  bool centered = false;
  std::vector<std::string> lines;
};

TextSpot::TextSpot() : impl_(std::make_unique<Impl>()) {}
TextSpot::~TextSpot() = default;

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched string
// is not matched again.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

} // namespace

void TextSpot::set_text(const std::string& text) {
  // The two-character sequences backslash-n and backslash-t become a real newline and a single
  // space. Clearing lines forces a new layout on the next call.
  impl_->text = replace_all(replace_all(text, "\\n", "\n"), "\\t", " ");
  impl_->lines.clear();
}

void TextSpot::set_font(Kit::Font* font) {
  impl_->font = font;
  impl_->lines.clear();
}

// Wrapping depends on the width, so any resize drops the laid-out lines.
void TextSpot::resized() { impl_->lines.clear(); }
void TextSpot::set_color(const Kit::Color& color) { impl_->color = color; }
void TextSpot::set_centered(bool centered) { impl_->centered = centered; }

// An empty lines vector means "lay out again". With a null font the vector is returned empty; with
// empty text it stays empty, so layout is retried on each call.
const std::vector<std::string>& TextSpot::lines() {
  if (!impl_->lines.empty() || impl_->font == nullptr) return impl_->lines;
  const std::string& text = impl_->text;
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t width = size().width;
  std::vector<std::string>& out = impl_->lines;
  auto part = [&text](int32_t from, int32_t to) { // characters from .. to, inclusive
    return to < from ? std::string() : text.substr(from, to - from + 1);
  };
  // lastBreak is the index of the last character closed into a line (a newline, a dropped space,
  // or the last character of a forced break). The current line runs from lastBreak + 1 to i.
  int32_t lastBreak = -1;
  int32_t lastSpace = -1;
  int32_t appendedUpTo = 0; // first character not yet in a line
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] == ' ') lastSpace = i;
    const std::string line = part(lastBreak + 1, i);
    if (text[i] == '\n') {
      // The newline stays at the end of its line; draw strips it later.
      out.push_back(line);
      lastSpace = -1;
      lastBreak = i;
      appendedUpTo = i + 1;
    } else if (impl_->font->StringWidth(line) > width) {
      // Example with one unit per character and width 4, on "ab cd": at i = 4, "ab cd" overflows
      // and lastSpace is 2. "ab" is pushed, the space is dropped, and "cd" is added afterwards
      // from appendedUpTo 3.
      if (lastSpace == -1) {
        // With no space since the last break, the word is cut before the character that
        // overflowed, and that character starts the next line.
        out.push_back(part(lastBreak + 1, i - 1));
        lastBreak = i - 1;
      } else {
        out.push_back(part(lastBreak + 1, lastSpace - 1));
        lastBreak = lastSpace;
      }
      appendedUpTo = lastBreak + 1;
      lastSpace = -1;
    } else if (i == n - 1) {
      out.push_back(line);
      appendedUpTo = n;
    }
  }
  // This catches text left open when the final character caused an overflow rather than reaching
  // the i == n - 1 branch.
  if (appendedUpTo < n) out.push_back(text.substr(appendedUpTo));
  return out;
}

void TextSpot::fit_to_text() {
  if (impl_->font == nullptr) return;
  const std::vector<std::string>& laid = lines();
  int32_t widest = 0;
  for (const std::string& line : laid) widest = std::max(widest, impl_->font->StringWidth(line));
  // Three lines of a font 16 high give a height of 48. set_size then calls resized, which clears
  // the lines so they are laid out again at the new width.
  const int32_t height = static_cast<int32_t>(laid.size()) * impl_->font->GetHeight();
  set_size({widest, height});
}

void TextSpot::draw(Kit::Graphics* g) {
  if (impl_->text.empty() || impl_->font == nullptr) return;
  Kit::Font* font = impl_->font;
  const Point p = position();
  const Size s = size();
  // The clip takes its origin from the graphics' translation and its size from the spot.
  const Kit::Rect clip(static_cast<int32_t>(g->mTransX), static_cast<int32_t>(g->mTransY), s.width,
                       s.height);
  // y is the baseline: the first line sits at top plus ascent, and each later line moves down by
  // the font height.
  int32_t y = p.y + font->GetAscent();
  // Each line is taken by copy, so stripping its newline leaves the cached lines untouched.
  for (std::string line : lines()) {
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    // Each line is centred on its own. A line wider than the spot gets a negative offset.
    const int32_t x = impl_->centered ? p.x + (s.width - font->StringWidth(line)) / 2 : p.x;
    font->DrawString(g, x, y, line, impl_->color, clip);
    y += font->GetHeight();
  }
}

// ---- ImageSpot

struct ImageSpot::Impl {
  Kit::Image* image = nullptr;
  float scale = 1.0f;
};

ImageSpot::ImageSpot() : impl_(std::make_unique<Impl>()) {}
ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(Kit::Image* image) { impl_->image = image; }
Kit::Image* ImageSpot::image() const { return impl_->image; }
void ImageSpot::set_scale(float scale) { impl_->scale = scale; }

Size ImageSpot::image_size() const {
  return impl_->image != nullptr ? Size{impl_->image->GetWidth(), impl_->image->GetHeight()}
                                 : Size{};
}

void ImageSpot::draw(Kit::Graphics* g) {
  if (impl_->image == nullptr) return;
  const Point p = position();
  const Size s = size();
  // At scale 1 only the spot-sized top-left part of the image shows. Otherwise the image is
  // stretched to the spot size times the scale, rounded, so 100x40 at 1.5 draws 150x60.
  if (impl_->scale == 1.0f) {
    g->DrawImagePart(impl_->image, p.x, p.y, Kit::Rect(0, 0, s.width, s.height));
  } else {
    g->DrawImageStretched(impl_->image, p.x, p.y,
                          static_cast<int32_t>(s.width * impl_->scale + 0.5f),
                          static_cast<int32_t>(s.height * impl_->scale + 0.5f));
  }
}

} // namespace vorsk::app
