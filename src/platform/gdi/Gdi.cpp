/*
 * Implements the GDI text calls over DeviceContext pixels and shared SizedFace objects. The fonts
 * and screen DCs created here are recorded in one registry, and handle-taking calls check it: a
 * deleted or foreign font is refused, and a DC whose selected font was deleted falls back to the
 * stock font. Measuring adds up glyph advances. Drawing blends each glyph's coverage into 16- or
 * 32-bit surface pixels through per-channel masks, clipped to the surface and to the DC's clip
 * rectangle. Calls that touch faces hold lock(); the registry has its own mutex, held only
 * briefly.
 */
#include "platform/gdi.h"

#include "platform/desktop.h"
#include "platform/gdi/Face.h"
#include "platform/headless/gdi_control.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

namespace platform::gdi {

// Keeps the LOGFONTA exactly as given next to the face it resolved to; several fonts may share one
// face.
class Font {
public:
  LOGFONTA logfont{};
  std::shared_ptr<SizedFace> face; // null: measures 0, draws nothing
};

namespace {

// Every DC reports this for both logical-pixel indices, and text metrics use it as the digitised
// aspect.
constexpr int k_logical_dpi = 96;

// The registry of live fonts and screen DCs; membership is what makes a handle valid here.
struct Objects {
  std::mutex mutex;
  std::set<const Font*> fonts;
  std::set<const DeviceContext*> screen_dcs;
};

Objects& objects() {
  static Objects o;
  return o;
}

// Compares the pointer only and never dereferences it, so a freed or foreign pointer just answers
// false.
bool live_font(const void* object) {
  Objects& o = objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  return o.fonts.count(static_cast<const Font*>(object)) != 0;
}

bool screen_dc(const DeviceContext* dc) {
  Objects& o = objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  return o.screen_dcs.count(dc) != 0;
}

// What a DC starts with: the default sans face at 12 points.
Font& stock_font() {
  // Made once on first use and never registered, so DeleteObject refuses it and it lives until
  // exit; height 0 gives the face's default em.
  static Font* font = [] {
    auto* f = new Font;
    f->logfont.lfWeight = FW_NORMAL;
    f->face = SizedFace::find(FaceRequest{"Sans", false, false, 0});
    return f;
  }();
  return *font;
}

// A DC stores null for the stock font, and a font deleted while still selected also falls back to
// the stock font.
Font& selected(const DeviceContext* dc) {
  if (dc->font && live_font(dc->font)) return *static_cast<Font*>(dc->font);
  return stock_font();
}

// A sum of advances with no kerning: glyphs of 9, 9 and 5 pixels measure 23.
int line_width(SizedFace& face, const unsigned char* s, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += face.glyph(s[i]).advance;
  return w;
}

// One channel of a 16- or 32-bit pixel: read by bit replication, written by
// truncation.
struct Channel {
  int shift = 0;
  int bits = 0;
  std::uint32_t mask = 0;

  // shift counts the mask's trailing zeros and bits its run of ones: 0xF800 gives shift 11 and
  // bits 5.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    while (m & 1) {
      m >>= 1;
      ++bits;
    }
  }
  // Narrow channels are widened by repeating their bits: a full 5-bit value 0x1F becomes 0xF8 |
  // 0x07 = 0xFF, so full stays full.
  int read(std::uint32_t pixel) const {
    if (!bits) return 0;
    int v = int((pixel & mask) >> shift);
    if (bits >= 8) return v >> (bits - 8);
    int out = v << (8 - bits);
    for (int have = bits; have < 8; have += bits) out |= out >> bits;
    return out & 0xFF;
  }
  // Drops the low bits: 255 in a 5-bit channel becomes 31.
  std::uint32_t write(int v8) const {
    if (!bits) return 0;
    const std::uint32_t v = bits >= 8 ? std::uint32_t(v8) << (bits - 8) : std::uint32_t(v8) >> (8 - bits);
    return (v << shift) & mask;
  }
};

// Half-open: right and bottom are one past the last pixel.
struct Box {
  int left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

// The surface's bounds, narrowed by the DC's clip rectangle once one is set.
Box clip_box(const DeviceContext* dc) {
  Box b{0, 0, dc->pixels.width, dc->pixels.height};
  if (dc->clipped) {
    b.left = std::max(b.left, dc->clip_left);
    b.top = std::max(b.top, dc->clip_top);
    b.right = std::min(b.right, dc->clip_right);
    b.bottom = std::min(b.bottom, dc->clip_bottom);
  }
  return b;
}

// Reads and writes the DC's pixels in place; the COLORREF is split into red, green and blue once.
class Painter {
public:
  Painter(const DeviceContext* dc, COLORREF color)
      : px_(dc->pixels),
        r_(dc->pixels.red_mask),
        g_(dc->pixels.green_mask),
        b_(dc->pixels.blue_mask),
        red_(int(color & 0xFF)),
        green_(int((color >> 8) & 0xFF)),
        blue_(int((color >> 16) & 0xFF)),
        box_(clip_box(dc)) {}

  // A DC without pixel memory, of another depth, or with an empty clip box draws nothing.
  bool can_draw() const {
    return px_.bits && (px_.bits_per_pixel == 16 || px_.bits_per_pixel == 32) && !box_.empty();
  }

  // Coverage 0..255 mixes the text colour over what is there.
  void blend(int x, int y, int coverage) {
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom || coverage <= 0)
      return;
    std::uint8_t* row = px_.bits + std::ptrdiff_t(y) * px_.pitch;
    std::uint32_t p = px_.bits_per_pixel == 32
                          ? reinterpret_cast<std::uint32_t*>(row)[x]
                          : reinterpret_cast<std::uint16_t*>(row)[x];
    const int keep = 255 - coverage;
    // Rounded: red 255 at coverage 128 over black gives (32640 + 127) / 255 = 128.
    const int r = (red_ * coverage + r_.read(p) * keep + 127) / 255;
    const int g = (green_ * coverage + g_.read(p) * keep + 127) / 255;
    const int b = (blue_ * coverage + b_.read(p) * keep + 127) / 255;
    // Bits outside the three masks, such as a 32-bit pixel's unused byte, are kept as they are.
    const std::uint32_t others = p & ~(r_.mask | g_.mask | b_.mask);
    p = others | r_.write(r) | g_.write(g) | b_.write(b);
    if (px_.bits_per_pixel == 32)
      reinterpret_cast<std::uint32_t*>(row)[x] = p;
    else
      reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(p);
  }

  // Coverage 255 writes the exact colour, since (c × 255 + 127) / 255 = c.
  void fill(Box b) {
    b.left = std::max(b.left, box_.left);
    b.top = std::max(b.top, box_.top);
    b.right = std::min(b.right, box_.right);
    b.bottom = std::min(b.bottom, box_.bottom);
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) blend(x, y, 255);
  }

private:
  const DeviceContext::Pixels& px_;
  Channel r_, g_, b_;
  int red_, green_, blue_;
  Box box_;
};

// Coordinates far outside any surface are pulled in, so sums cannot overflow.
int pull_in(long long v) { return int(std::clamp<long long>(v, -(1 << 24), 1 << 24)); }

// y is the cell's top; the baseline sits ascent pixels below it. The opaque white background is
// filled before any glyph is drawn.
void draw_line(DeviceContext* dc, Font& font, int x, int y, const unsigned char* s, int n) {
  if (!font.face || n <= 0) return;
  SizedFace& face = *font.face;
  if (dc->background_mode == OPAQUE) {
    // GDI's default background is white.
    Painter back(dc, 0xFFFFFF);
    if (back.can_draw())
      back.fill(Box{x, y, pull_in(x + (long long)line_width(face, s, n)),
                    pull_in(y + (long long)face.ascent() + face.descent())});
  }
  Painter paint(dc, dc->text_color);
  if (!paint.can_draw()) return;
  const int baseline = pull_in((long long)y + face.ascent());
  long long pen = x;
  for (int i = 0; i < n; ++i) {
    const Glyph& g = face.glyph(s[i]);
    const long long gx = pen + g.left;
    const long long gy = (long long)baseline - g.top;
    // Glyphs lying wholly beyond ±2^24 are skipped, though their advance still moves the pen.
    if (gx < (1 << 24) && gx + g.width > -(1 << 24)) {
      for (int row = 0; row < g.height; ++row) {
        const std::uint8_t* cov = g.coverage.data() + std::ptrdiff_t(row) * g.width;
        for (int col = 0; col < g.width; ++col)
          if (cov[col]) paint.blend(pull_in(gx + col), pull_in(gy + row), cov[col]);
      }
    }
    pen += g.advance;
  }
  // The underline runs from x to the final pen position, spanning every advance.
  if (font.logfont.lfUnderline) {
    const int top = baseline + face.underline_offset();
    paint.fill(Box{pull_in(x), top, pull_in(pen), top + face.underline_thickness()});
  }
}

// Splits at '\n'; a '\r' just before it belongs to the break.
template <class F>
int for_each_line(const unsigned char* s, int n, bool single, F f) {
  int lines = 0;
  int start = 0;
  // "ab\r\ncd" yields "ab" and "cd"; a trailing '\n' adds an empty last line. With single set, the
  // whole text is one line, '\n' bytes included.
  for (int i = 0; i <= n; ++i) {
    if (i == n || (!single && s[i] == '\n')) {
      int end = i;
      if (!single && i < n && end > start && s[end - 1] == '\r') --end;
      f(lines, s + start, end - start);
      ++lines;
      start = i + 1;
    }
  }
  return lines;
}

} // namespace

// The window is ignored: each call makes a new DC and registers it as a screen DC.
HDC GetDC(HWND) {
  auto* dc = new DeviceContext;
  Objects& o = objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  o.screen_dcs.insert(dc);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  Objects& o = objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  // Surface DCs go back through their surface.
  if (!o.screen_dcs.erase(dc)) return 0;
  delete dc;
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  // Surfaces report their pixel size and depth; screen DCs report the desktop's current mode.
  const bool surface = !screen_dc(dc);
  const desktop::Mode mode = desktop::current_mode();
  switch (index) {
    case HORZRES:
      return surface ? dc->pixels.width : mode.width;
    case VERTRES:
      return surface ? dc->pixels.height : mode.height;
    case BITSPIXEL:
      return surface ? dc->pixels.bits_per_pixel : mode.bits_per_pixel;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return k_logical_dpi;
    default:
      return 0;
  }
}

// 21 / 2 leaves remainder 1, and 2 × 1 ≥ 2 rounds 10 up to 11; -21 / 2 likewise gives -11.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = (long long)a * b;
  long long q = product / c;
  const long long r = product % c;
  // Half away from zero.
  if (2 * std::llabs(r) >= std::llabs((long long)c)) q += ((product < 0) != (c < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return int(q);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* font = new Font;
  font->logfont = *lf;
  // Forces a terminator so the family copy below stays within the array.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
  FaceRequest request;
  request.family = font->logfont.lfFaceName;
  // Weights from 600 up ask for a bold face.
  request.bold = lf->lfWeight >= 600;
  request.italic = lf->lfItalic != 0;
  request.height = lf->lfHeight;
  font->face = SizedFace::find(request);
  Objects& o = objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  // Registered even when no face was found, so the handle stays valid and measures 0.
  o.fonts.insert(font);
  return font;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  UINT italic, UINT underline, UINT strike_out, UINT charset, UINT out_precision,
                  UINT clip_precision, UINT quality, UINT pitch_and_family,
                  const char* face_name) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strike_out);
  lf.lfCharSet = BYTE(charset);
  lf.lfOutPrecision = BYTE(out_precision);
  lf.lfClipPrecision = BYTE(clip_precision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch_and_family);
  // At most 31 bytes are copied, and lf's zeroed last byte ends the name.
  if (face_name) std::strncpy(lf.lfFaceName, face_name, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  if (!live_font(object)) return 0;
  // A null buffer asks only for the size.
  if (!buffer) return int(sizeof(LOGFONTA));
  if (size < int(sizeof(LOGFONTA))) return 0;
  std::memcpy(buffer, &static_cast<Font*>(object)->logfont, sizeof(LOGFONTA));
  return int(sizeof(LOGFONTA));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  // The stock font passes without being in the registry.
  if (object != &stock_font() && !live_font(object)) return nullptr;
  HGDIOBJ previous = &selected(dc);
  dc->font = object == &stock_font() ? nullptr : object;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  Font* font = static_cast<Font*>(object);
  {
    Objects& o = objects();
    std::lock_guard<std::mutex> guard(o.mutex);
    // Leaving the registry first means any DC still selecting this font falls back to the stock
    // font.
    if (!o.fonts.erase(font)) return 0;
  }
  // Deleting may drop the face's last shared pointer, whose destructor calls FreeType and so must
  // run under lock().
  std::lock_guard<std::recursive_mutex> guard(lock());
  delete font;
  return 1;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
  if (!dc || !tm) return 0;
  std::lock_guard<std::recursive_mutex> guard(lock());
  Font& font = selected(dc);
  *tm = TEXTMETRICA{};
  tm->tmWeight = font.logfont.lfWeight ? font.logfont.lfWeight : FW_NORMAL;
  tm->tmItalic = font.logfont.lfItalic ? 1 : 0;
  tm->tmUnderlined = font.logfont.lfUnderline ? 1 : 0;
  tm->tmStruckOut = font.logfont.lfStrikeOut ? 1 : 0;
  tm->tmCharSet = font.logfont.lfCharSet;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmDigitizedAspectX = k_logical_dpi;
  tm->tmDigitizedAspectY = k_logical_dpi;
  if (!font.face) return 1;
  SizedFace& face = *font.face;
  tm->tmAscent = face.ascent();
  tm->tmDescent = face.descent();
  tm->tmHeight = face.ascent() + face.descent();
  // The cell less the em: ascent 15 plus descent 4 over em 16 gives 3.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - face.em());
  // The advance of 'x' stands for the average width.
  tm->tmAveCharWidth = face.glyph('x').advance;
  tm->tmMaxCharWidth = face.max_advance();
  return 1;
}

int DrawTextExA(HDC dc, char* text, int length, RECT* rect, UINT format, void*) {
  if (!dc || !rect || (!text && length != 0)) return 0;
  if (length < 0) length = int(std::strlen(text));
  std::lock_guard<std::recursive_mutex> guard(lock());
  Font& font = selected(dc);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const bool single = (format & DT_SINGLELINE) != 0;
  // Nothing to lay out: DT_CALCRECT collapses the rectangle to its corner, and the answer is 0.
  if (!font.face || length == 0) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }
  const int line_height = font.face->ascent() + font.face->descent();
  int widest = 0;
  const int lines = for_each_line(s, length, single, [&](int line, const unsigned char* l, int n) {
    if (format & DT_CALCRECT) {
      widest = std::max(widest, line_width(*font.face, l, n));
    } else {
      // Each line starts at the rectangle's left edge, one line height below the one before.
      draw_line(dc, font, rect->left, pull_in(rect->top + (long long)line * line_height), l, n);
    }
  });
  if (format & DT_CALCRECT) {
    rect->right = pull_in((long long)rect->left + widest);
    rect->bottom = pull_in((long long)rect->top + (long long)lines * line_height);
  }
  // Two lines of height 19 answer 38.
  return pull_in((long long)lines * line_height);
}

int SetBkMode(HDC dc, int mode) {
  // An unknown mode leaves the DC's mode unchanged and answers 0.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->background_mode;
  dc->background_mode = mode;
  return previous;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return REGION_ERROR;
  // The first call sets the clip rectangle; later calls can only shrink it. An empty result stays
  // set and reports NULLREGION.
  if (!dc->clipped) {
    dc->clipped = true;
    dc->clip_left = left;
    dc->clip_top = top;
    dc->clip_right = right;
    dc->clip_bottom = bottom;
  } else {
    dc->clip_left = std::max(dc->clip_left, left);
    dc->clip_top = std::max(dc->clip_top, top);
    dc->clip_right = std::min(dc->clip_right, right);
    dc->clip_bottom = std::min(dc->clip_bottom, bottom);
  }
  const Box b = clip_box(dc);
  return b.empty() ? NULLREGION : SIMPLEREGION;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->text_color;
  // The byte above blue is dropped.
  dc->text_color = color & 0xFFFFFF;
  return previous;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
  // A zero length draws nothing yet succeeds; the text goes on one line even when it holds '\n'.
  if (!dc || length < 0 || (!text && length > 0)) return 0;
  std::lock_guard<std::recursive_mutex> guard(lock());
  draw_line(dc, selected(dc), x, y, reinterpret_cast<const unsigned char*>(text), length);
  return 1;
}

} // namespace platform::gdi

namespace platform::headless {

GdiLiveObjects gdi_live_objects() {
  gdi::Objects& o = gdi::objects();
  std::lock_guard<std::mutex> guard(o.mutex);
  // Counts of live screen DCs and fonts, for leak checks; the stock font is not among them.
  return GdiLiveObjects{int(o.screen_dcs.size()), int(o.fonts.size())};
}

std::string font_family(gdi::HFONT font) {
  // Empty for handles that are not live fonts and for fonts that found no face.
  if (!gdi::live_font(font) || !font->face) return {};
  return font->face->family();
}

std::string font_file(gdi::HFONT font) {
  if (!gdi::live_font(font) || !font->face) return {};
  return font->face->file();
}

int font_pixel_height(gdi::HFONT font) {
  if (!gdi::live_font(font) || !font->face) return 0;
  return font->face->em();
}

} // namespace platform::headless
