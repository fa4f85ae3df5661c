#pragma once
// A font face at one pixel size, as fontconfig finds it and FreeType renders
// it: its text metrics and its glyphs, one per windows-1251 byte, rendered on
// first use and kept. Faces are shared by every font that asks for the same
// family, style and size.
//
// Everything that touches FreeType runs under `lock()`.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gdi {

struct Glyph {
  int advance = 0; // whole pixels
  int left = 0;    // from the pen to the bitmap's first column
  int top = 0;     // from the baseline up to the bitmap's first row
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage; // width × height, 0..255
};

struct FaceRequest {
  std::string family;
  bool bold = false;
  bool italic = false;
  // The LOGFONT height: below 0 the em height, above 0 the cell height, 0 a
  // default.
  int height = 0;
};

// The largest em height served; taller requests are capped.
constexpr int k_max_pixel_height = 1000;

class SizedFace {
public:
  // Null when no usable face exists (the reason went to the debug output).
  static std::shared_ptr<SizedFace> find(const FaceRequest& request);

  ~SizedFace();
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  int em() const { return em_; }
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int max_advance() const { return max_advance_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  // Rows below the baseline where the underline starts, and its thickness.
  int underline_offset() const { return underline_offset_; }
  int underline_thickness() const { return underline_thickness_; }
  const std::string& family() const { return family_; }
  const std::string& file() const { return file_; }

  // Under lock().
  const Glyph& glyph(unsigned char byte);

private:
  SizedFace() = default;

  void* face_ = nullptr; // FT_Face
  int em_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
  int max_advance_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  bool synthetic_bold_ = false;
  bool synthetic_oblique_ = false;
  int underline_offset_ = 0;
  int underline_thickness_ = 1;
  std::string family_;
  std::string file_;
  std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

// The one lock around FreeType and the face cache.
std::recursive_mutex& lock();

} // namespace platform::gdi
