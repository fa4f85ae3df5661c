/*
 * Exercises ImageLib's loading and writing. The tests cover how LoadImage resolves a name to one
 * of several format files and to an alpha companion, the size limits and raster lifetime of each
 * reader, and the spare word after every raster. They also cover how the PNG and JPEG writers
 * behave on failure and on a round trip. Each test builds its files in a fresh TempDir, mostly
 * through WriteFilled or WritePixels. Name-based tests switch into that directory with
 * ScopedCurrentDir so that relative names resolve there. Pixels are compared as 0xAARRGGBB words
 * copied out of mBits.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/imagelib/ImageFixtures.h"
#include "framework/imagelib/ImageLib.h"
#include "platform/headless/faults.h"
#include "support/GifWriter.h"
#include "support/TempDir.h"

namespace {

using ImageLib::Image;
using ImageLib::LoadImage;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// The temporary stream is flushed and closed at the end of the statement, before the caller reads
// the file.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lower-cased, so "ball.GIF" and "ball.gif" pick the same writer; a name without a dot gives an
// empty string.
std::string Extension(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Copies mWidth * mHeight words from mBits, so the caller must pass an image that was actually
// loaded.
std::vector<uint32_t> Pixels(const Image& image) {
  return std::vector<uint32_t>(
      image.mBits, image.mBits + static_cast<std::size_t>(image.mWidth) * image.mHeight);
}

// A file of one colour in the format its extension names. Grey values survive
// every format exactly; the alpha byte only TGA and PNG keep.
void WriteFilled(const TempDir& dir, const std::string& name, uint32_t argb, uint16_t width = 2,
                 uint16_t height = 1) {
  const std::string ext = Extension(name);
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // Names may carry folders, as in "dir.old/ball.gif", so the parent directories are made first.
  std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
  if (ext == ".tga") {
    dir.write(name, imagefixtures::Tga(width, height, std::vector<uint32_t>(count, argb)));
  } else if (ext == ".png") {
    imagefixtures::PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (std::size_t i = 0; i < count; ++i)
      for (int shift : {16, 8, 0, 24}) spec.samples.push_back((argb >> shift) & 0xFF);
    ASSERT_TRUE(imagefixtures::WritePng(dir.file(name), spec));
  } else if (ext == ".jpg") {
    imagefixtures::JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = 1;
    // Writes a one-component JPEG of the low byte, so only a grey argb comes back unchanged.
    spec.samples.assign(count, static_cast<uint8_t>(argb));
    ASSERT_TRUE(imagefixtures::WriteJpeg(dir.file(name), spec));
  } else if (ext == ".gif") {
    testsupport::gif::Frame frame;
    frame.width = width;
    frame.height = height;
    // Uses a one-colour palette holding the RGB part, with every pixel set to index 0.
    dir.write(name,
              testsupport::gif::File({argb & 0xFFFFFF}, frame, std::vector<uint8_t>(count, 0)));
  } else {
    // FAIL returns from this void function, so no file is written.
    FAIL() << "no writer for " << name;
  }
}

// Each format gets its own grey, so the pixels of the loaded image show which file LoadImage
// chose.
constexpr uint32_t kTga = 0xFF111111, kJpg = 0xFF222222, kPng = 0xFF333333, kGif = 0xFF444444;

// Any extension other than the three listed maps to the GIF colour.
uint32_t ColorOf(const std::string& name) {
  const std::string ext = Extension(name);
  if (ext == ".tga") return kTga;
  if (ext == ".jpg") return kJpg;
  if (ext == ".png") return kPng;
  return kGif;
}

// The cases expect the following: a name without an extension tries TGA, JPEG, PNG and GIF in that
// order. An explicit extension picks only that format, matched without regard to case, as are
// folder and file names. Backslashes work as folder separators, and dots in folder names do not
// count as an extension.
TEST(LoadImage, NameRules) {
  struct Case {
    std::vector<std::string> files; // a leading '!' writes a damaged file
    std::string name;
    uint32_t expected; // 0: no image
  };
  const Case cases[] = {
      {{"ball.png", "ball.gif"}, "ball", kPng},
      {{"ball.png", "ball.gif"}, "ball.GIF", kGif},
      {{"ball.tga", "ball.jpg", "ball.png", "ball.gif"}, "ball", kTga},
      {{"ball.jpg", "ball.png"}, "ball", kJpg},
      {{"ball.png"}, "ball.PNG", kPng},
      {{"ball.png"}, "ball.bmp", 0},
      {{"ball.jpg"}, "ball.jpeg", 0},
      {{"dir.old/ball.gif"}, "dir.old/ball", kGif},
      {{"dir.old/ball.gif"}, "dir.old\\ball", kGif},
      {{"pics.v2/set/ball.png"}, "pics.v2\\set/ball", kPng},
      {{"Images/Ball.PNG"}, "images\\ball.png", kPng},
      // A reader that fails hands over to the next one the extension allows.
      {{"!ball.tga", "ball.png"}, "ball", kPng},
      {{"!ball.png", "ball.gif"}, "ball", kGif},
      {{"!ball.png", "ball.gif"}, "ball.png", 0},
      {{}, "ball", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& file : c.files) {
      // A damaged file holds only a short text, which no reader accepts.
      if (file[0] == '!')
        dir.write(file.substr(1), std::string("damaged ") + file);
      else
        WriteFilled(dir, file, ColorOf(file));
    }
    ScopedCurrentDir cwd(dir.path());
    // false turns off the alpha-file search, so only the colour file matters.
    std::unique_ptr<Image> image = LoadImage(c.name, false);
    if (c.expected == 0) {
      EXPECT_EQ(nullptr, image) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, image) << c.name;
    // WriteFilled's default size is 2 by 1, hence two pixels.
    EXPECT_EQ(std::vector<uint32_t>(2, c.expected), Pixels(*image)) << c.name;
  }
}

// Restores the process-wide colour whatever a test sets.
struct AlphaColorGuard {
  // Read at construction, before the test changes the global.
  int32_t saved = ImageLib::AlphaImageColor;
  ~AlphaColorGuard() { ImageLib::AlphaImageColor = saved; }
};

// Writes one row of TGA pixels, as wide as the vector is long, making its parent folders first.
void WritePixels(const TempDir& dir, const std::string& name, const std::vector<uint32_t>& pixels) {
  std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
  dir.write(name, imagefixtures::Tga(static_cast<uint16_t>(pixels.size()), 1, pixels));
}

TEST(LoadImage, AlphaFiles) {
  // Worked example: the first alpha pixel's blue byte 0xAA replaces the alpha of 0xFF102030,
  // giving 0xAA102030; the second pixel's 0x55 turns 0x7F405060 into 0x55405060.
  const std::vector<uint32_t> color = {0xFF102030, 0x7F405060};
  // The alpha comes from the blue byte; the other bytes must not leak in.
  const std::vector<uint32_t> alpha = {0x12345AA, 0xFF665555};
  const std::vector<uint32_t> otherAlpha = {0xFF0000C0, 0xFF0000C1};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> files;
    std::string name;
    bool lookForAlpha;
    int32_t alphaImageColor;
    std::vector<uint32_t> expected; // empty: no image
  };
  // The cases expect the alpha file to be named with "_" before the file part, or with "_" after
  // it only when the name has no extension, and the leading form to be chosen when both exist. An
  // alpha file whose size differs leaves the colour image as it is. Without a colour file, the
  // alpha file alone gives AlphaImageColor's RGB.
  const Case cases[] = {
      {"underscore before the file part",
       {{"images/ball.tga", color}, {"images/_ball.tga", alpha}},
       "images/ball.tga",
       true,
       0x00FFFFFF,
       {0xAA102030, 0x55405060}},
      {"no folder",
       {{"ball.tga", color}, {"_ball.tga", alpha}},
       "ball.tga",
       true,
       0x00FFFFFF,
       {0xAA102030, 0x55405060}},
      {"underscore after a name without extension",
       {{"images/ball.tga", color}, {"images/ball_.tga", alpha}},
       "images/ball",
       true,
       0x00FFFFFF,
       {0xAA102030, 0x55405060}},
      {"the leading underscore wins",
       {{"images/ball.tga", color}, {"images/_ball.tga", alpha}, {"images/ball_.tga", otherAlpha}},
       "images/ball",
       true,
       0x00FFFFFF,
       {0xAA102030, 0x55405060}},
      {"a trailing underscore after an extension finds nothing",
       {{"images/ball.tga", color}, {"images/ball_.tga", alpha}},
       "images/ball.tga",
       true,
       0x00FFFFFF,
       color},
      {"other size leaves the colour",
       {{"images/ball.tga", color}, {"images/_ball.tga", {0xFF0000AA}}},
       "images/ball.tga",
       true,
       0x00FFFFFF,
       color},
      {"alpha search off",
       {{"images/ball.tga", color}, {"images/_ball.tga", alpha}},
       "images/ball.tga",
       false,
       0x00FFFFFF,
       color},
      {"alpha file alone, white",
       {{"images/_ball.tga", alpha}},
       "images/ball.tga",
       true,
       0x00FFFFFF,
       {0xAAFFFFFF, 0x55FFFFFF}},
      {"alpha file alone, chosen colour",
       {{"images/_ball.tga", alpha}},
       "images/ball.tga",
       true,
       0x00123456,
       {0xAA123456, 0x55123456}},
      {"nothing", {}, "images/ball.tga", true, 0x00FFFFFF, {}},
  };
  for (const Case& c : cases) {
    AlphaColorGuard guard;
    // Set after the guard has saved the old value; the guard restores it when it leaves scope at
    // the end of each iteration.
    ImageLib::AlphaImageColor = c.alphaImageColor;
    TempDir dir;
    for (const auto& [name, pixels] : c.files) WritePixels(dir, name, pixels);
    ScopedCurrentDir cwd(dir.path());
    std::unique_ptr<Image> image = LoadImage(c.name, c.lookForAlpha);
    if (c.expected.empty()) {
      EXPECT_EQ(nullptr, image) << c.what;
      continue;
    }
    ASSERT_NE(nullptr, image) << c.what;
    EXPECT_EQ(c.expected, Pixels(*image)) << c.what;
  }
}

// Pairs a fixture writer that can produce a valid file of any size with the ImageLib reader under
// test; name becomes the test-parameter suffix.
struct SizedReader {
  const char* name;
  void (*write)(const std::string& path, uint32_t width, uint32_t height);
  std::unique_ptr<Image> (*read)(const std::string&);
};

const SizedReader kSizedReaders[] = {
    {"tga",
     [](const std::string& path, uint32_t width, uint32_t height) {
       // A header with no pixel data; resize_file then extends the file with zero bytes to 4 bytes
       // per pixel.
       std::string header =
           imagefixtures::Tga(static_cast<uint16_t>(width), static_cast<uint16_t>(height), {});
       WriteFile(path, header);
       // Sparse: the pixels are there without being written.
       std::filesystem::resize_file(path, header.size() + 4ull * width * height);
     },
     ImageLib::ReadTga},
    {"jpeg",
     [](const std::string& path, uint32_t width, uint32_t height) {
       imagefixtures::JpegSpec spec;
       spec.width = width;
       spec.height = height;
       spec.components = 1;
       // An empty samples vector makes WriteJpeg emit an all-zero grey image of the requested
       // size.
       ASSERT_TRUE(imagefixtures::WriteJpeg(path, spec));
     },
     ImageLib::ReadJpeg},
    {"png",
     [](const std::string& path, uint32_t width, uint32_t height) {
       imagefixtures::PngSpec spec;
       spec.width = width;
       spec.height = height;
       // Grey at the default 8 bits with no samples, so every row is zeros.
       spec.colorType = 0;
       ASSERT_TRUE(imagefixtures::WritePng(path, spec));
     },
     ImageLib::ReadPng},
    {"gif",
     [](const std::string& path, uint32_t width, uint32_t height) {
       namespace gif = testsupport::gif;
       gif::Frame frame;
       frame.width = static_cast<uint16_t>(width);
       frame.height = static_cast<uint16_t>(height);
       // The LZW stream holds only a clear code, 256, and an end code, 257, each 9 bits wide, so
       // the file stays small however large the frame is.
       frame.data = gif::SubBlocks(gif::Pack({{256, 9}, {257, 9}}));
       WriteFile(path, gif::Header({0}) + gif::Image(frame) + gif::kTrailer);
     },
     ImageLib::ReadGif},
};

class ImageReaderLimits : public ::testing::TestWithParam<SizedReader> {};

// Each reader refuses a raster beyond the limits before it allocates it, from
// a file that is otherwise whole.
TEST_P(ImageReaderLimits, SizesAreCheckedBeforeAllocation) {
  const SizedReader& reader = GetParam();
  struct Size {
    uint32_t width, height;
    bool allowed;
  };
  // The cases treat 16384 as the largest side allowed. They allow 4096 x 4096 but refuse 4097 x
  // 4096, one row more, which puts the pixel-count limit between 16,777,216 and 16,781,312.
  const Size sizes[] = {
      {16384, 1, true},  {1, 16384, true},   {16385, 1, false},
      {1, 16385, false}, {4096, 4096, true}, {4097, 4096, false},
  };
  for (const Size& size : sizes) {
    TempDir dir;
    const std::string path = dir.file("image");
    reader.write(path, size.width, size.height);
    std::unique_ptr<Image> image = reader.read(path);
    const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
    if (!size.allowed) {
      EXPECT_EQ(nullptr, image) << what;
      continue;
    }
    ASSERT_NE(nullptr, image) << what;
    EXPECT_EQ(static_cast<int32_t>(size.width), image->mWidth) << what;
    EXPECT_EQ(static_cast<int32_t>(size.height), image->mHeight) << what;
  }
}

// A raster the reader refuses is freed before the reader answers; one it
// gives back lives until its owner lets it go.
TEST_P(ImageReaderLimits, OnlyAnAcceptedRasterStaysAlive) {
  const SizedReader& reader = GetParam();
  struct Size {
    uint32_t width, height;
    bool allowed;
  };
  // One small accepted size and two refused ones; the live count must rise by one only for the
  // accepted raster.
  const Size sizes[] = {{3, 2, true}, {16385, 1, false}, {1, 16385, false}};
  for (const Size& size : sizes) {
    TempDir dir;
    const std::string path = dir.file("image");
    reader.write(path, size.width, size.height);
    // Counted just before the read, so rasters still alive from earlier work do not affect the
    // comparison.
    const int32_t before = Image::GetLiveCount();
    std::unique_ptr<Image> image = reader.read(path);
    const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
    EXPECT_EQ(Image::GetLiveCount(), before + (size.allowed ? 1 : 0)) << what;
    image.reset();
    // Once the owner releases the accepted raster, the count must be back where it started.
    EXPECT_EQ(Image::GetLiveCount(), before) << what;
  }
}

// Each test takes the reader's name as its suffix, e.g.
// Readers/ImageReaderLimits.SizesAreCheckedBeforeAllocation/png.
INSTANTIATE_TEST_SUITE_P(Readers, ImageReaderLimits, ::testing::ValuesIn(kSizedReaders),
                         [](const ::testing::TestParamInfo<SizedReader>& info) {
                           return std::string(info.param.name);
                         });

TEST(ImageReaders, MissingFilesGiveNull) {
  TempDir dir;
  using Read = std::unique_ptr<Image> (*)(const std::string&);
  // dir.file("missing") names a path that was never written, so each reader must fail at open.
  for (Read read : {Read(ImageLib::ReadTga), Read(ImageLib::ReadJpeg), Read(ImageLib::ReadPng),
                    Read(ImageLib::ReadGif)})
    EXPECT_EQ(nullptr, read(dir.file("missing")));
}

// The drawing layer takes a read raster over and writes its end word after
// the last pixel: every reader leaves that word's room in the block (the
// sizes are ones the allocator would not round up to it by chance).
TEST(ImageReaders, EveryRasterHasAWordToSpareAfterItsPixels) {
  TempDir dir;
  for (const char* name : {"a.tga", "a.jpg", "a.png", "a.gif"})
    for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{1, 1}, {6, 1}, {37, 6}}) {
      SCOPED_TRACE(::testing::Message() << name << " " << w << " x " << h);
      WriteFilled(dir, name, ColorOf(name), w, h);
      const std::unique_ptr<Image> image = LoadImage(dir.file(name), false);
      ASSERT_NE(nullptr, image);
      ASSERT_EQ(w, image->mWidth);
      const std::size_t count = std::size_t(w) * h;
      EXPECT_GE(::malloc_usable_size(image->mBits), (count + 1) * sizeof(uint32_t));
      // The pixel values also show that every pixel of the raster was filled from the file.
      EXPECT_EQ(std::vector<uint32_t>(count, ColorOf(name)), Pixels(*image));
    }
}

struct Writer {
  const char* name;
  bool (*write)(const std::string&, const Image&);
};
// Both writers take a path and an Image, so the writer tests loop over them alike.
const Writer kWriters[] = {{"png", ImageLib::WritePng}, {"jpeg", ImageLib::WriteJpeg}};

// Lends pixels to a raster for the length of a write.
struct LentImage {
  Image image;
  LentImage(std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    image.mWidth = width;
    image.mHeight = height;
    // An empty vector leaves mBits null, which is the no-pixels case.
    image.mBits = pixels.empty() ? nullptr : pixels.data();
  }
  // mBits is cleared before image is destroyed, so Image's destructor never sees the vector's
  // storage.
  ~LentImage() { image.mBits = nullptr; }
};

TEST(ImageWriters, FailuresLeaveTheOldFileAndNoTemporary) {
  std::vector<uint32_t> pixels(4, 0xFF808080);
  std::vector<uint32_t> none;
  for (const Writer& writer : kWriters) {
    struct Case {
      const char* what;
      LentImage* image;
      std::function<void()> arrange;
    };
    // empty has a 0 x 0 size over real pixels, and noPixels has a 2 x 2 size with mBits null.
    LentImage good(pixels, 2, 2), empty(pixels, 0, 0), noPixels(none, 2, 2);
    const Case cases[] = {
        // The library refuses it and jumps back into the writer.
        {"empty raster", &empty, [] {}},
        {"no pixels", &noPixels, [] {}},
        {"rename refused", &good, [] { platform::faults::inject("move_file", 1, 5); }},
        {"written file not synced", &good, [] { platform::faults::inject("sync_file", 1, 5); }},
    };
    for (const Case& c : cases) {
      TempDir dir;
      dir.write("shot", "old picture");
      // arrange injects the case's platform fault, if any, just before the write; faults::clear
      // runs right after it, so no fault carries into the checks or the next case.
      c.arrange();
      EXPECT_FALSE(writer.write(dir.file("shot"), c.image->image)) << writer.name << c.what;
      platform::faults::clear();
      // A failed write must leave the existing file's bytes in place and no "shot.tmp" beside it.
      EXPECT_EQ("old picture", dir.read("shot")) << writer.name << c.what;
      EXPECT_FALSE(dir.exists("shot.tmp")) << writer.name << c.what;
    }
    TempDir dir;
    // A missing parent folder makes the write fail; the next write into an existing folder
    // succeeds and must remove its temporary file.
    EXPECT_FALSE(writer.write(dir.file("missing/shot"), good.image)) << writer.name;
    EXPECT_TRUE(writer.write(dir.file("shot"), good.image)) << writer.name;
    EXPECT_FALSE(dir.exists("shot.tmp")) << writer.name;
  }
}

TEST(ImageWriters, PngKeepsEveryPixelAndJpegDropsAlpha) {
  std::vector<uint32_t> pixels;
  // Alpha cycles through 0x00, 0x40 and 0x80 while the other bytes vary per pixel, e.g. i = 1
  // gives 0x47050301.
  for (uint32_t i = 0; i < 7 * 5; ++i) pixels.push_back(i * 0x07050301u + (i % 3) * 0x40000000u);
  LentImage lent(pixels, 7, 5);
  TempDir dir;
  ASSERT_TRUE(ImageLib::WritePng(dir.file("shot.png"), lent.image));
  const std::string file = dir.read("shot.png");
  // In a PNG, bit depth and colour type sit at offsets 24 and 25: after the 8 signature bytes come
  // the IHDR length and type, then 4 bytes each of width and height.
  EXPECT_EQ(8, file[24]) << "bit depth";
  EXPECT_EQ(6, file[25]) << "colour type RGBA";
  // An sBIT chunk marking all four channels as 8 significant bits.
  EXPECT_NE(std::string::npos, file.find(std::string("sBIT\x08\x08\x08\x08", 8)));
  std::unique_ptr<Image> back = ImageLib::ReadPng(dir.file("shot.png"));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(7, back->mWidth);
  EXPECT_EQ(5, back->mHeight);
  EXPECT_EQ(pixels, Pixels(*back));

  // A flat colour survives the compression within rounding; alpha does not.
  std::vector<uint32_t> flat(16 * 16);
  // Every pixel has RGB 0xC8, 0x1E, 0x3C and an alpha cycling 0x00, 0x40, 0x80, 0xC0; after the
  // round trip, alpha must read 0xFF and each channel must be within 3.
  for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = (i % 4) * 0x40000000u + 0xC81E3C;
  LentImage lentFlat(flat, 16, 16);
  ASSERT_TRUE(ImageLib::WriteJpeg(dir.file("shot.jpg"), lentFlat.image));
  std::unique_ptr<Image> jpeg = ImageLib::ReadJpeg(dir.file("shot.jpg"));
  ASSERT_NE(nullptr, jpeg);
  ASSERT_EQ(16, jpeg->mWidth);
  ASSERT_EQ(16, jpeg->mHeight);
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const uint32_t got = jpeg->mBits[i];
    EXPECT_EQ(0xFFu, got >> 24) << i;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((flat[i] >> shift) & 0xFF),
                  static_cast<int>((got >> shift) & 0xFF), 3)
          << i << " shift " << shift;
  }
}

} // namespace
