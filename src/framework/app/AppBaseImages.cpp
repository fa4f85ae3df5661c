// Debugging aids over the application's images: screenshots and the report
// of every image with the memory it holds.
#include "framework/app/AppBase.h"

#include "framework/app/StringUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace Kit {

namespace {

// Lends pixels to a writer without handing them over.
bool WriteLent(bool png, const std::string& fileName, uint32_t* bits, int32_t width,
               int32_t height) {
  // Wraps the caller's pixels only for the write: png chooses PNG over JPEG, and mBits is cleared
  // afterwards so the raster no longer points at the caller's buffer when it goes out of scope.
  ImageLib::Image raster;
  raster.mWidth = width;
  raster.mHeight = height;
  raster.mBits = bits;
  const bool written =
      png ? ImageLib::WritePng(fileName, raster) : ImageLib::WriteJpeg(fileName, raster);
  raster.mBits = nullptr;
  return written;
}

// The highest N of the folder's files named prefix + N + suffix (0 for none).
int HighestNumber(const std::string& pattern, const std::string& prefix) {
  int highest = 0;
  // The pattern filters by suffix, and names must also start with the prefix; strtol reads the
  // digits after it and stops at the suffix. With image7.png and image12.png the result is 12, and
  // names with no digits after the prefix are skipped.
  for (const platform::crt::FindData& found : platform::crt::list_directory(pattern)) {
    if (found.name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* digits = found.name.c_str() + prefix.size();
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    if (end != digits && number > highest) highest = static_cast<int>(number);
  }
  return highest;
}

// Estimated bytes per storage kind for one image; Total sums them, and image is null only in the
// totals accumulator.
struct ImageSizes {
  MemoryImage* image;
  int bits = 0, surface = 0, palettized = 0, nativeAlpha = 0, rlAlpha = 0, rlAdditive = 0,
      texture = 0;
  int Total() const {
    return bits + surface + palettized + nativeAlpha + rlAlpha + rlAdditive + texture;
  }
};

// Zero amounts give an empty cell rather than a labelled 0.
std::string AmountCell(const char* label, int amount) {
  if (amount == 0) return "<TD>&nbsp;</TD>\n";
  return std::string("<TD>") + label + "<BR>" + CommaSeparate(amount) + "</TD>\n";
}

std::string TextureCell(const TextureData* data, int amount) {
  if (amount == 0) return "<TD>&nbsp;</TD>\n";
  const char* format = "";
  // Pixel formats not listed leave the format line empty.
  switch (data->mPixelFormat) {
    case TEXTURE_FORMAT_A8R8G8B8: format = "A8R8G8B8"; break;
    case TEXTURE_FORMAT_A4R4G4B4: format = "A4R4G4B4"; break;
    case TEXTURE_FORMAT_R5G6B5: format = "R5G6B5"; break;
    case TEXTURE_FORMAT_PALETTE8: format = "Palette8"; break;
    default: break;
  }
  return std::string("<TD>Texture<BR>") + format + "<BR>" + CommaSeparate(amount) + "</TD>\n";
}

std::string FlagCell(const char* label, bool set) {
  return std::string("<TD>") + (set ? label : "&nbsp;") + "</TD>\n";
}

} // namespace

void AppBase::SetVideoOnlyDraw(bool videoOnly) {
  // An unchanged flag returns at once, and the flag is stored even without a display interface.
  // When one exists, the widget manager is pointed at the new screen image and everything is
  // redrawn.
  if (videoOnly == mVideoOnlyDraw) return;
  mVideoOnlyDraw = videoOnly;
  if (mDDInterface == nullptr) return;
  mDDInterface->SetVideoOnlyDraw(videoOnly);
  mWidgetManager->mImage = mDDInterface->GetScreenImage();
  mWidgetManager->MarkAllDirty();
}

void AppBase::TakeScreenshot() {
  if (mDDInterface == nullptr || mDDInterface->mDrawSurface == nullptr) return;
  MkDir("_screenshots");
  // The number follows the highest existing one, so image1 and image4 lead to image5 and no
  // screenshot is overwritten.
  const int number = HighestNumber("_screenshots/*.png", "image") + 1;
  const std::string fileName = StrFormat("_screenshots/image%d.png", number);
  // Taken from the display meanwhile: attached to it, a 3D drawing surface
  // is the renderer's and cannot be locked for its pixels.
  auto* surface = mDDInterface->mDrawSurface;
  // Cleared while the local DDImage borrows it, then restored after ReleaseSurface.
  mDDInterface->mDrawSurface = nullptr;
  DDImage screen(mDDInterface);
  screen.AttachSurface(surface);
  uint32_t* bits = screen.GetBits();
  if (bits != nullptr) {
    if (!WriteLent(true, fileName, bits, screen.mWidth, screen.mHeight))
      platform::process::debug_output("Failed to write screenshot: " + fileName + "\r\n");
    // Frame timing restarts whenever pixels were obtained, whether or not the write succeeded.
    RestartFrameTiming();
  }
  screen.ReleaseSurface();
  mDDInterface->mDrawSurface = surface;
}

void AppBase::DumpImages() {
  DeleteTree("_dump");
  while (platform::files::create_directory("_dump")) platform::time::sleep_ms(100);
  std::FILE* html = platform::crt::fopen("_dump\\imagelist.html", "w");
  if (html == nullptr) {
    platform::process::debug_output("Failed to write _dump\\imagelist.html\r\n");
    return;
  }
  // asctime text heads the page, or nothing if localtime fails.
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  std::string text = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
  text += local != nullptr ? std::asctime(local) : "";
  text += "</B></FONT><BR>\n";

  std::vector<MemoryImage*> registered;
  {
    // Other threads may make images meanwhile; the set is only copied under the lock.
    if (mDDInterface != nullptr) mDDInterface->mCritSect.enter();
    registered.assign(mMemoryImageSet.begin(), mMemoryImageSet.end());
    if (mDDInterface != nullptr) mDDInterface->mCritSect.leave();
  }
  std::vector<ImageSizes> images;
  for (MemoryImage* image : registered) {
    ImageSizes sizes{image};
    // Sizes are derived from dimensions: 4 bytes per pixel for bits and surface, 1 per pixel plus
    // 1024 for a palette, and 1 per pixel for each run-length table. Native alpha costs 1024 when
    // palettized, else 4 per pixel. A 100x50 image with bits and a palette shows 20,000 and 6,024.
    const int pixels = image->mWidth * image->mHeight;
    if (image->mBits != nullptr) sizes.bits = pixels * 4;
    if (auto* surfaceImage = dynamic_cast<DDImage*>(image))
      if (surfaceImage->mSurface != nullptr) sizes.surface = pixels * 4;
    if (image->mColorTable != nullptr) sizes.palettized = pixels + 1024;
    if (image->mNativeAlpha != nullptr)
      sizes.nativeAlpha = image->mColorTable != nullptr ? 1024 : pixels * 4;
    if (image->mRLAlpha != nullptr) sizes.rlAlpha = pixels;
    if (image->mRLAdditive != nullptr) sizes.rlAdditive = pixels;
    if (image->mTextureData != nullptr) sizes.texture = image->mTextureData->mTexMemSize;
    images.push_back(sizes);
  }
  // Largest first, and stable, so equal totals keep their copied order. The row index i then names
  // img%04d.png and thumb%04d.jpg, so the links follow this order.
  std::stable_sort(images.begin(), images.end(),
                   [](const ImageSizes& a, const ImageSizes& b) { return a.Total() > b.Total(); });
  ImageSizes sum{nullptr};
  int total = 0;
  for (const ImageSizes& sizes : images) {
    total += sizes.Total();
    sum.bits += sizes.bits;
    sum.surface += sizes.surface;
    sum.palettized += sizes.palettized;
    sum.nativeAlpha += sizes.nativeAlpha;
    sum.rlAlpha += sizes.rlAlpha;
    sum.rlAdditive += sizes.rlAdditive;
    sum.texture += sizes.texture;
  }
  text += "Total Image Allocation: " + CommaSeparate(total) + " bytes<BR>\n";
  text += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n";
  // Each row has 13 cells: thumbnail, size, three amounts, texture, four flags and three alpha
  // amounts. The totals row keeps the same columns, so the grand total sits under the size column.
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageSizes& sizes = images[i];
    MemoryImage* image = sizes.image;
    text += "<TR>\n";
    text +=
        StrFormat("<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=64 HEIGHT=64></A></TD>\n",
                  int(i), int(i));
    text += StrFormat("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>\n", image->mWidth, image->mHeight,
                      CommaSeparate(sizes.Total()).c_str());
    text += AmountCell("mBits", sizes.bits);
    text += AmountCell("Palletized", sizes.palettized);
    text += AmountCell("DDSurface", sizes.surface);
    text += TextureCell(image->mTextureData, sizes.texture);
    text += FlagCell("Volatile", image->mVolatile);
    text += FlagCell("Forced", image->mForced);
    text += FlagCell("HasAlpha", image->mHasAlpha);
    text += FlagCell("HasTrans", image->mHasTrans);
    text += AmountCell("NativeAlpha", sizes.nativeAlpha);
    text += AmountCell("RLAlpha", sizes.rlAlpha);
    text += AmountCell("RLAdditive", sizes.rlAdditive);
    text += "</TR>\n";

    const int32_t width = image->mWidth, height = image->mHeight;
    // Images with no area or no obtainable bits still get a row but no image files.
    uint32_t* bits = width > 0 && height > 0 ? image->GetBits() : nullptr;
    if (bits == nullptr) continue;
    WriteLent(true, StrFormat("_dump\\img%04d.png", int(i)), bits, width, height);
    std::vector<uint32_t> thumb(64 * 64);
    // Nearest-neighbour sampling at cell centres: for 640x480, thumb cell (0,0) reads
    // bits[3*640+5], since 0.5*480/64 is 3.75 and 0.5*640/64 is 5.
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c)
        thumb[std::size_t(r * 64 + c)] =
            bits[int((r + 0.5) * height / 64) * width + int((c + 0.5) * width / 64)];
    WriteLent(false, StrFormat("_dump\\thumb%04d.jpg", int(i)), thumb.data(), 64, 64);
  }
  text += "<TR><TD>Totals</TD>\n";
  for (int amount : {total, sum.bits, sum.palettized, sum.surface, sum.texture})
    text += "<TD>" + CommaSeparate(amount) + "</TD>\n";
  for (int i = 0; i < 4; ++i) text += "<TD>&nbsp;</TD>\n";
  for (int amount : {sum.nativeAlpha, sum.rlAlpha, sum.rlAdditive})
    text += "<TD>" + CommaSeparate(amount) + "</TD>\n";
  text += "</TR>\n</TABLE></CENTER></BODY></HTML>";
  // The whole page is built in memory and written in a single call.
  std::fputs(text.c_str(), html);
  std::fclose(html);
}

} // namespace Kit
