// Arbitrary bytes loaded as a font descriptor and as a widths file, each
// shown by an image font at two sizes. A failed load leaves a message, shown
// in a headless box; every glyph rect stays inside the layer's image.
#include "framework/app/AppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/backend.h"
#include "platform/headless/message_box_script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_kit_graphics_font_descriptor." + std::to_string(getpid()) + ".txt";
  }();
  return path;
}

// Every image name gives the same 64 x 16 glyph image.
class GlyphApp : public Kit::AppBase {
public:
  GlyphApp() {
    mDDInterface = new Kit::DDInterface(this);
    auto* image = new Kit::MemoryImage(this);
    image->Create(64, 16);
    mGlyphs.mImage = image;
    mGlyphs.mRefCount = 1; // never released
  }
  Kit::SharedImageRef GetSharedImage(const std::string&, const std::string&, bool* isNew) override {
    if (isNew) *isNew = false;
    return Kit::SharedImageRef(&mGlyphs);
  }
  Kit::SharedImage mGlyphs;
};

GlyphApp& app() {
  static GlyphApp* app = [] {
    platform::set_backend(platform::Backend::headless); // boxes are answered, never shown
    return new GlyphApp();
  }(); // lives until the process ends
  return *app;
}

void check_rects(const Kit::FontData& font) {
  for (const Kit::FontLayer& layer : font.mFontLayerList) {
    const Kit::Image* image = layer.mImage.GetImage();
    for (const Kit::LayerChar& c : layer.mCharData) {
      const Kit::Rect& r = c.mImageRect;
      if (r.mWidth == 0 && r.mHeight == 0) continue;
      if (!image || r.mX < 0 || r.mY < 0 || int64_t{r.mX} + r.mWidth > image->GetWidth() ||
          int64_t{r.mY} + r.mHeight > image->GetHeight())
        std::abort();
    }
  }
}

// Measures and draws every printable character and a few others at the
// descriptor's own size and at a small scaled one.
void show(Kit::ImageFont& font) {
  static Kit::MemoryImage* target = [] {
    auto* image = new Kit::MemoryImage(&app());
    image->Create(64, 16);
    return image;
  }();
  std::string text;
  for (int c = 32; c < 127; ++c) text += char(c);
  text += "\xc6\xff\x01";
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      font.SetPointSize(7);
      font.SetScale(1.5);
    }
    font.StringWidth(text);
    std::vector<Kit::Rect> areas;
    int32_t width = 0;
    Kit::Graphics g(target);
    font.DrawStringWithRects(&g, 3, 12, text, Kit::Color::White, g.mClipRect, &areas, &width);
    if (areas.size() > text.size() * font.mActiveLayerList.size()) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratch_file();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    Kit::ImageFont imageFont(&app(), path);
    const Kit::FontData& font = *imageFont.mFontData;
    if (!font.mInitialized && font.mError.empty()) std::abort();
    if (!font.mInitialized && platform::headless::message_box_log().empty()) std::abort();
    platform::headless::clear_message_box_log();
    if (font.mCurrentLineNum != 0 || !font.mCurrentLine.empty()) std::abort();
    check_rects(font);
    show(imageFont);
  }
  {
    Kit::ImageFont imageFont(app().mGlyphs.mImage, path);
    if (!imageFont.mFontData->mInitialized) std::abort();
    check_rects(*imageFont.mFontData);
    show(imageFont);
  }
  std::remove(path.c_str()); // the fuzzer may end without running exit handlers
  return 0;
}
