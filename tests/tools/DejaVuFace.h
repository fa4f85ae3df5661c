#pragma once
// DejaVu Sans in one style, found through fontconfig and opened with
// FreeType, for tests that compare our lettering with what FreeType renders.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace testsupport {

class DejaVuFace {
public:
  explicit DejaVuFace(const std::string& style) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(("DejaVu Sans:style=" + style).c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), 0, &face_) != 0) face_ = nullptr;
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  // Fontconfig's caches go last, so that the leak check sees only ours.
  ~DejaVuFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    FcFini();
  }
  DejaVuFace(const DejaVuFace&) = delete;
  DejaVuFace& operator=(const DejaVuFace&) = delete;

  // Null where the face could not be opened.
  FT_Face face() const { return face_; }

private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

} // namespace testsupport
