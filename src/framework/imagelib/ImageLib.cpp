/*
 * Loads an image by name and counts the live Image objects. Readers are chosen by extension, and a
 * separate alpha file can be merged into the top byte of the colour raster. LoadColor splits the
 * name into a stem and an extension, then tries the readers in kReaders in order. LoadImage calls
 * it once for the colour file and up to twice for the alpha file, and keeps the colour file's
 * failure reason across the alpha attempts.
 */
#include "framework/imagelib/ImageLib.h"
#include "framework/imagelib/ImageFiles.h"

#include <atomic>
#include <cstdlib>

namespace ImageLib {

int32_t AlphaImageColor = 0x00FFFFFF;

namespace {
// The loading thread decodes beside the main loop.
std::atomic<int32_t> gLiveRasters{0};
} // namespace

// The count is relaxed: the total stays exact across threads, but it orders no other memory.
Image::Image() { gLiveRasters.fetch_add(1, std::memory_order_relaxed); }

Image::~Image() {
  std::free(mBits);
  gLiveRasters.fetch_sub(1, std::memory_order_relaxed);
}

int32_t Image::GetLiveCount() { return gLiveRasters.load(std::memory_order_relaxed); }

namespace {

struct Reader {
  const char* extension;
  std::unique_ptr<Image> (*read)(const std::string&);
};

// The order decides which file wins when a name without extension finds several.
const Reader kReaders[] = {
    {".tga", ReadTga},
    {".jpg", ReadJpeg},
    {".png", ReadPng},
    {".gif", ReadGif},
};

// Case folding is ASCII only. The strings are equal only when both end together, so ".pn" does not
// match ".png".
bool EqualNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Position of the separator before the file part, or npos. With both kinds in
// the name the smaller position is taken.
std::size_t SeparatorPosition(const std::string& name) {
  const std::size_t back = name.rfind('\\');
  const std::size_t forward = name.rfind('/');
  if (forward == std::string::npos) return back;
  if (back == std::string::npos) return forward;
  return back < forward ? back : forward;
}

std::unique_ptr<Image> LoadColor(const std::string& name) {
  const std::size_t sep = SeparatorPosition(name);
  const std::size_t dot = name.rfind('.');
  std::string stem = name;
  std::string extension;
  // A dot counts only after the separator that was found. In "maps.v2/rock" there is no extension,
  // so all readers are tried.
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  for (const Reader& reader : kReaders) {
    if (!extension.empty() && !EqualNoCase(extension, reader.extension)) continue;
    // The name is rebuilt from the stem and the reader's own extension, so "rock.PNG" opens
    // "rock.png". With no extension, "rock" tries rock.tga, rock.jpg, rock.png and rock.gif in
    // that order, and the first that reads wins.
    if (std::unique_ptr<Image> image = reader.read(stem + reader.extension)) return image;
  }
  return nullptr;
}

} // namespace

std::unique_ptr<Image> LoadImage(const std::string& fileName, bool lookForAlpha) {
  ClearReadFailure();
  std::unique_ptr<Image> color = LoadColor(fileName);
  if (!lookForAlpha) return color;
  // The colour file's reason stands: an alpha file is only looked for.
  const std::string colorFailure = LastReadFailure();
  // Restore runs on every return below and puts back the colour file's reason, so failed alpha
  // lookups never show in LastReadFailure.
  struct Restore {
    const std::string& reason;
    ~Restore() {
      ClearReadFailure();
      if (!reason.empty()) SetReadFailure(reason);
    }
  } restore{colorFailure};

  const std::size_t sep = SeparatorPosition(fileName);
  const std::size_t filePart = sep == std::string::npos ? 0 : sep + 1;
  // The first alpha name puts "_" before the file part, so "art/rock" gives "art/_rock". The
  // second name appends it, giving "art/rock_".
  std::unique_ptr<Image> alpha =
      LoadColor(fileName.substr(0, filePart) + "_" + fileName.substr(filePart));
  if (!alpha) alpha = LoadColor(fileName + "_");
  if (!alpha) return color;

  if (color) {
    // Rasters of different sizes are not merged, and the colour image comes back unchanged.
    if (color->mWidth == alpha->mWidth && color->mHeight == alpha->mHeight) {
      const std::size_t count = static_cast<std::size_t>(color->mWidth) * color->mHeight;
      // The low byte of each alpha pixel (blue, or the grey level in a grey file) becomes the
      // alpha. For example, alpha pixel 0xFF404040 with colour 0xFF112233 gives 0x40112233.
      for (std::size_t i = 0; i < count; ++i)
        color->mBits[i] = (color->mBits[i] & 0x00FFFFFF) | (alpha->mBits[i] << 24);
    }
    return color;
  }

  // With no colour file, the alpha file alone gives the image, and every pixel takes the colour
  // AlphaImageColor.
  const uint32_t rgb = static_cast<uint32_t>(AlphaImageColor);
  const std::size_t count = static_cast<std::size_t>(alpha->mWidth) * alpha->mHeight;
  for (std::size_t i = 0; i < count; ++i) alpha->mBits[i] = (alpha->mBits[i] << 24) | rgb;
  return alpha;
}

} // namespace ImageLib
