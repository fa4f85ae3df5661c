/*
 * Drives the resource manager against manifests written into a temporary directory, which the
 * fixture makes the current directory. Parse writes the XML and calls ParseManifest.
 * LoadResources, StartLoadResources with LoadNextResource, and DeleteResources then act on the
 * groups the manifest declared. The Get*Throw getters read the results or throw
 * ResourceManagerException. ManifestApp logs each image file it reads for the first time, and
 * RecordingSounds logs the calls made on a sound manager. TestResourceManager loads fonts as named
 * stubs unless real fonts are requested. The manager is built lazily, so a test can reset it and
 * start over.
 */
#include <gtest/gtest.h>

#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "platform/headless/audio.h"
#include "support/AppWithDisplay.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <algorithm>
#include <memory>

using namespace Kit;

namespace {

// The application's shared images, read from their files, with a log of the
// files read.
class ManifestApp : public AppBase {
public:
  ManifestApp() {
    mDDInterface = new DDInterface(this);
    testsupport::SetPixelLayout(*mDDInterface, testsupport::PixelLayout::Xrgb8888);
  }
  SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                bool* isNew) override {
    bool inserted = false;
    // AppBase does the caching; only file names that were newly inserted get logged. A file that
    // is already shared is not logged again, which is how tests tell a real read from a reuse.
    SharedImageRef ref = AppBase::GetSharedImage(fileName, variant, &inserted);
    if (inserted) mLoaded.push_back(fileName);
    // isNew may be null, so the answer is passed on only when the caller asks for it.
    if (isNew) *isNew = inserted;
    return ref;
  }
  // Fatal errors are collected instead of shown, so a test can check whether the font data
  // reported one.
  void ShowFatalError(const std::string& text) override { mFatalErrors.push_back(text); }
  std::vector<std::string> mLoaded;
  std::vector<std::string> mFatalErrors;
};

// Records what the resource manager asks of a sound manager.
class RecordingSounds : public SoundManager {
public:
  bool Initialized() override { return true; }
  int GetFreeSoundId(const std::string& name) override {
    mCalls.push_back("GetFreeSoundId " + name);
    // Ids are handed out downward from 255, one per call: the first sound gets 255 and the next
    // 254. When mFail is set the answer is -1 instead.
    return mFail ? -1 : mNext--;
  }
  bool LoadSound(unsigned id, const std::string& name) override {
    mCalls.push_back("LoadSound " + std::to_string(id) + " " + name);
    return !mFail;
  }
  void ReleaseSound(unsigned) override {}
  void SetVolume(double) override {}
  bool SetBaseVolume(unsigned id, double v) override {
    mCalls.push_back("SetBaseVolume " + std::to_string(id) + " " + std::to_string(v));
    return true;
  }
  bool SetBasePan(unsigned id, int p) override {
    mCalls.push_back("SetBasePan " + std::to_string(id) + " " + std::to_string(p));
    return true;
  }
  SoundInstance* GetSoundInstance(unsigned) override { return nullptr; }
  void ReleaseSounds() override {}
  void ReleaseChannels() override {}
  double GetMasterVolume() override { return 1; }
  void SetMasterVolume(double) override {}
  void Flush() override {}
  void SetCooperativeWindow(platform::window::Handle, bool) override {}
  void StopAllSounds() override {}

  std::vector<std::string> mCalls;
  int mNext = 255;
  bool mFail = false;
};

// A font that only knows its name, for the fonts a manifest refers to.
class NamedFont : public Font {
public:
  explicit NamedFont(std::string name) : mName(std::move(name)) {}
  // Duplicate appends " copy" to the name, so a font made from a !ref can be told apart from its
  // base, as in "base.txt copy".
  Font* Duplicate() override { return new NamedFont(mName + " copy"); }
  std::string mName;
};

// Plain font paths give named fonts unless real fonts are asked for; "!ref:"
// goes through the manager.
class TestResourceManager : public ResourceManager {
public:
  using ResourceManager::ResourceManager;
  bool DoLoadFont(FontRes* res) override {
    // Each font path is recorded in load order, so tests can see the order in which fonts were
    // loaded.
    mFontOrder.push_back(res->mPath);
    // rfind at position 0 is a prefix test. Only paths that start with !ref: reach the real
    // loader, or every path when mRealFonts is set.
    if (mRealFonts || res->mPath.rfind("!ref:", 0) == 0) return ResourceManager::DoLoadFont(res);
    res->mFont = new NamedFont(res->mPath);
    return true;
  }
  std::vector<std::string> mFontOrder;
  bool mRealFonts = false;
};

// Builds a w by h raster row by row from the pixel function. The bits come from malloc as w*h
// 32-bit words, and pixel (x, y) sits at index y*w+x.
ImageLib::Image* Raster(int w, int h, uint32_t (*pixel)(int x, int y)) {
  auto* image = new ImageLib::Image;
  image->mWidth = w;
  image->mHeight = h;
  image->mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::size_t(w * h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->mBits[y * w + x] = pixel(x, y);
  return image;
}

class ResourceManagerTest : public ::testing::Test {
protected:
  // The current directory moves to the temporary directory for the fixture's lifetime, so manifest
  // and image paths are relative to it. cwd_ is declared after dir_, so the directory exists
  // before the move.
  ResourceManagerTest() : cwd_(dir_.path()) { app_.mSoundManager = &sounds_; }
  ~ResourceManagerTest() override {
    // The manager is destroyed first so it lets go of its images before CleanSharedImages removes
    // the shared images that nothing holds any more.
    manager_.reset();
    app_.CleanSharedImages();
    app_.mSoundManager = nullptr; // the test's, not the application's to delete
  }

  void WritePng(const std::string& name, int w, int h, uint32_t (*pixel)(int, int)) {
    std::unique_ptr<ImageLib::Image> raster(Raster(w, h, pixel));
    // The file is written from a raster that is freed when the helper returns.
    ASSERT_TRUE(ImageLib::WritePng(dir_.file(name), *raster));
  }

  // Parses a manifest of this body; the answer is ParseManifest's.
  bool Parse(const std::string& body, const std::string& name = "res.xml") {
    dir_.write(name, body);
    return Manager().ParseManifest(name);
  }

  TestResourceManager& Manager() {
    // The manager is built on first use, so a test can reset manager_ and get a fresh one with no
    // manifest, defaults or loaded groups.
    if (!manager_) {
      manager_ = std::make_unique<TestResourceManager>(&app_);
    }
    return *manager_;
  }

  template <class T>
  T* Res(ResourceManager::ResMap& map, const std::string& id) {
    auto it = map.find(id);
    // A missing id gives null; otherwise the cast assumes the map entry is of type T.
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
  }
  ResourceManager::ImageRes* Image(const std::string& id) {
    return Res<ResourceManager::ImageRes>(Manager().mImageMap, id);
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  ManifestApp app_;
  RecordingSounds sounds_;
  std::unique_ptr<TestResourceManager> manager_;
};

// Worked example: at (1,2) the low byte is (16+2)&0xFF = 18. Multiplying by 0x010101 copies it
// into all three colour channels, under a top byte of all ones.
uint32_t Gray(int x, int y) { return 0xFF000000u | uint32_t((x * 16 + y) & 0xFF) * 0x010101u; }
uint32_t Red(int, int) { return 0xFFFF0000u; }

TEST_F(ResourceManagerTest, DefaultsMakePathsAndIds) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest>
  <Resources id="Common">
    <SetDefaults path="gfx" idprefix="IMAGE_"/>
    <Image path="images/logo.png"/>
    <SetDefaults path="art/" idprefix="PIC_\"/>
    <Image path="sub\back.big.jpg"/>
    <Image id="Named" path="x.png"/>
    <Image path="!program"/>
    <Sound path="snd/boom" volume="0.5" pan="-300"/>
    <Font path="!ref:PIC_Named"/>
  </Resources>
  <Resources id="Other">
    <Sound path="snd/tick"/>
  </Resources>
</ResourceManifest>)"));
  // An id is idprefix plus the file name without its directory and last extension. A path is the
  // default path joined with a slash: "gfx" and "images/logo.png" give gfx/images/logo.png.
  ASSERT_NE(Image("IMAGE_logo"), nullptr);
  EXPECT_EQ(Image("IMAGE_logo")->mPath, "gfx/images/logo.png");
  EXPECT_EQ(Image("IMAGE_logo")->mResGroup, "Common");
  // A default path that already ends in a slash gets no second one. The id drops only the last
  // extension and everything before the backslash, while the path keeps the backslash as written.
  ASSERT_NE(Image("PIC_back.big"), nullptr);
  EXPECT_EQ(Image("PIC_back.big")->mPath, "art/sub\\back.big.jpg");
  ASSERT_NE(Image("PIC_Named"), nullptr);
  ASSERT_NE(Image("PIC_!program"), nullptr);
  // A !program image is flagged as supplied by the program, keeps its path as given, and still
  // gets a prefixed id.
  EXPECT_TRUE(Image("PIC_!program")->mFromProgram);
  EXPECT_EQ(Image("PIC_!program")->mPath, "!program");
  auto* boom = Res<ResourceManager::SoundRes>(Manager().mSoundMap, "PIC_boom");
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(boom->mPath, "art/snd/boom");
  // volume and pan are parsed into numbers, and the raw attributes are also kept as strings.
  EXPECT_EQ(boom->mVolume, 0.5);
  EXPECT_EQ(boom->mPanning, -300);
  EXPECT_EQ(boom->mXMLAttributes.at("pan"), "-300");
  // No id is assigned before loading, so the sound id starts at -1.
  EXPECT_EQ(boom->mSoundId, -1);
  auto* tick = Res<ResourceManager::SoundRes>(Manager().mSoundMap, "PIC_tick");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->mResGroup, "Other");
  // A sound with no volume attribute keeps -1, which the loader treats as no base volume to set.
  EXPECT_EQ(tick->mVolume, -1.0);
  // A !ref path has no directory or extension to strip, so the font's id is the prefix plus the
  // whole path.
  auto* font = Res<ResourceManager::FontRes>(Manager().mFontMap, "PIC_!ref:PIC_Named");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->mPath, "!ref:PIC_Named");

  // The defaults carry over into the next manifest of the same manager.
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="More"><Image path="z.png"/>
    <SetDefaults path=""/><Image path="y.png"/></Resources></ResourceManifest>)",
                    "more.xml"));
  // z.png comes before the new SetDefaults, so it uses the art/ path and PIC_ prefix left over
  // from the first manifest. The empty path set afterwards leaves y.png's path bare.
  ASSERT_NE(Image("PIC_z"), nullptr);
  EXPECT_EQ(Image("PIC_z")->mPath, "art/z.png");
  EXPECT_EQ(Image("PIC_y")->mPath, "y.png");
}

TEST_F(ResourceManagerTest, ImageAttributesAndTheirDefaults) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Image id="plain" path="p.png"/>
    <Image id="flags" path="f.png" nopal="" a4r4g4b4="" a8r8g8b8="x" ddsurface="" nobits=""
           minsubdivide="" noalpha="" alphaimage="fa.png" alphagrid="fg.png" alphacolor="FF8000"
           variant="v2"/>
    <Image id="zero" path="z.png" rows="0" cols="abc"/>
    <Image id="anim" path="a.png" rows="2" cols="4" anim="LOOP" framedelay="2"
           perframedelay="3,,5," framemap=""/>
    <Image id="pp" path="b.png" cols="3" anim="PingPong"/>
  </Resources></ResourceManifest>)"));
  const auto* plain = Image("plain");
  // Without flags an image is palletized and finds its alpha automatically, with alpha colour
  // 0xFFFFFF and a single row.
  EXPECT_TRUE(plain->mPalletize);
  EXPECT_TRUE(plain->mAutoFindAlpha);
  EXPECT_FALSE(plain->mPurgeBits || plain->mDDSurface || plain->mA4R4G4B4 || plain->mA8R8G8B8 ||
               plain->mMinimizeSubdivisions);
  EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
  EXPECT_EQ(plain->mRows, 1);
  EXPECT_EQ(plain->mAnimInfo.mAnimType, AnimType::None);

  const auto* flags = Image("flags");
  // Flags count by presence alone: an empty value, and even "x" for a8r8g8b8, turns a flag on.
  // nopal and noalpha turn their settings off.
  EXPECT_FALSE(flags->mPalletize);
  EXPECT_FALSE(flags->mAutoFindAlpha);
  EXPECT_TRUE(flags->mPurgeBits && flags->mDDSurface && flags->mA4R4G4B4 && flags->mA8R8G8B8 &&
              flags->mMinimizeSubdivisions);
  EXPECT_EQ(flags->mAlphaImage, "fa.png");
  EXPECT_EQ(flags->mAlphaGridImage, "fg.png");
  EXPECT_EQ(flags->mAlphaColor, 0xFF8000u);
  EXPECT_EQ(flags->mVariant, "v2");

  // Zero or no number would divide cel sizes by zero.
  EXPECT_EQ(Image("zero")->mRows, 1);
  EXPECT_EQ(Image("zero")->mCols, 1);

  const AnimInfo& anim = Image("anim")->mAnimInfo;
  EXPECT_EQ(anim.mAnimType, AnimType::Loop);
  EXPECT_EQ(anim.mFrameCount, 1); // the empty frame map is one entry
  EXPECT_EQ(anim.mFrameMap, std::vector<int32_t>{0});
  // With one frame only the first delay of "3,,5," is kept.
  EXPECT_EQ(anim.mPerFrameDelay, std::vector<int32_t>{3});
  // PingPong over 3 columns goes out and back without repeating the ends: 0, 1, 2, 1.
  EXPECT_EQ(Image("pp")->mAnimInfo.mFrameMap, (std::vector<int32_t>{0, 1, 2, 1}));
}

TEST_F(ResourceManagerTest, AnAnimationRunsOverTheLargerOfRowsAndCols) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Image id="anim" path="a.png" rows="2" cols="4" anim="LOOP" framedelay="2" perframedelay="3,,5,"/>
    <Image id="tall" path="t.png" rows="5" cols="2" anim="once"/>
  </Resources></ResourceManifest>)"));
  const AnimInfo& anim = Image("anim")->mAnimInfo;
  // rows 2 and cols 4 give 4 frames. In "3,,5," the empty entries fall back to framedelay 2, and
  // the trailing comma supplies the fourth entry: 3, 2, 5, 2.
  EXPECT_EQ(anim.mFrameCount, 4);
  EXPECT_EQ(anim.mPerFrameDelay, (std::vector<int32_t>{3, 2, 5, 2}));
  // rows 5 beats cols 2, so there are 5 frames. Animation type names match without regard to case:
  // once, LOOP, PingPong.
  EXPECT_EQ(Image("tall")->mAnimInfo.mFrameCount, 5);
}

TEST_F(ResourceManagerTest, ManifestErrorsNameTheirLineAndFile) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"<Root/>", "Expecting ResourceManifest tag on Line 1 in File 'res.xml'"},
      {"<ResourceManifest>\n<Bad/>\n</ResourceManifest>",
       "Invalid Section 'Bad' on Line 2 in File 'res.xml'"},
      {"<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>",
       "No id specified. on Line 2 in File 'res.xml'"},
      {"<ResourceManifest>\nhello\n</ResourceManifest>",
       "Element Not Expected 'hello' on Line 3 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image id=\"x\"/></Resources></ResourceManifest>",
       "No path specified. on Line 2 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x.png\"/>\n<Image path=\"y/x.jpg\"/>"
       "</Resources></ResourceManifest>",
       "Resource already defined. on Line 3 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x.png\" anim=\"bounce\"/>"
       "</Resources></ResourceManifest>",
       "Invalid animation type. on Line 2 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x.png\"><Sound path=\"s\"/></Image>"
       "</Resources></ResourceManifest>",
       "Unexpected element found. on Line 2 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Music path=\"x\"/></Resources></ResourceManifest>",
       "Invalid Section 'Music' on Line 2 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\ntext</Resources></ResourceManifest>",
       "Element Not Expected 'text' on Line 2 in File 'res.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x.png\"/ >\n<Image path=\"y.png\"",
       "Unexpected End of File on Line 3 in File 'res.xml'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Each case starts from a fresh manager, so an earlier error does not carry over.
    manager_.reset();
    EXPECT_FALSE(Parse(c.body));
    EXPECT_TRUE(Manager().HadError());
    EXPECT_EQ(Manager().GetErrorText(), c.error);
  }
}

TEST_F(ResourceManagerTest, AManifestWithoutRootOrFileFails) {
  struct Case {
    const char* body;
    const char* error;
  };
  // The tokenizer's end of file has no text: only the suffixes remain.
  const Case cases[] = {{"", " on Line 1 in File 'res.xml'"},
                        {"<?xml version=\"1.0\"?>\n", " on Line 2 in File 'res.xml'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    manager_.reset();
    EXPECT_FALSE(Parse(c.body));
    EXPECT_EQ(Manager().GetErrorText(), c.error);
  }
  manager_.reset();
  // A manifest that does not exist fails with a message beginning with "Resource file not found:"
  // and the name; only that start is checked.
  EXPECT_FALSE(Manager().ParseManifest("missing.xml"));
  EXPECT_EQ(Manager().GetErrorText().rfind("Resource file not found: missing.xml", 0), 0u)
      << Manager().GetErrorText();
}

TEST_F(ResourceManagerTest, AFileEndingInsideASectionKeepsWhatItRead) {
  // Parse returns true even though the root and the section are never closed, and the image read
  // before the end stays defined.
  EXPECT_TRUE(Parse("<ResourceManifest><Resources id=\"a\"><Image path=\"x.png\"/>"));
  EXPECT_NE(Image("x"), nullptr);
  // The same id in two kinds is allowed.
  EXPECT_TRUE(
      Parse("<ResourceManifest><Resources id=\"b\"><Sound path=\"x\"/><Font path=\"x\"/>"
            "</Resources></ResourceManifest>",
            "two.xml"));
}

TEST_F(ResourceManagerTest, GroupsLoadReloadAndDelete) {
  WritePng("a1.png", 4, 4, Gray);
  WritePng("a2.png", 4, 4, Red);
  WritePng("b.png", 4, 4, Gray);
  ASSERT_TRUE(Parse(R"(<ResourceManifest>
    <Resources id="A"><Image path="a2.png"/><Image path="a1.png"/><Sound path="snd/s"/></Resources>
    <Resources id="B"><Image path="b.png"/></Resources>
  </ResourceManifest>)"));
  ASSERT_TRUE(Manager().LoadResources("A"));
  // Images in a group load in id order, a1 before a2, not in manifest order. The group's sound
  // loads too and takes id 255 from RecordingSounds.
  EXPECT_EQ(app_.mLoaded, (std::vector<std::string>{"a1.png", "a2.png"}));
  EXPECT_NE(Manager().GetImageThrow("a1").GetImage(), nullptr);
  EXPECT_EQ(Manager().GetImage("b").GetImage(), nullptr);
  EXPECT_EQ(Manager().mLoadedGroups.count("a"), 1u); // groups compare without case
  EXPECT_EQ(Manager().GetSoundThrow("s"), 255);

  // Loaded already: nothing new is asked for.
  ASSERT_TRUE(Manager().LoadResources("A"));
  // Loading a group that is already loaded reads no file and asks for no new sound id.
  EXPECT_EQ(app_.mLoaded.size(), 2u);
  EXPECT_EQ(sounds_.mCalls.size(), 1u);

  Manager().DeleteResources("A");
  EXPECT_EQ(Manager().mLoadedGroups.count("A"), 0u);
  EXPECT_EQ(Manager().GetImage("a1").GetImage(), nullptr);
  EXPECT_THROW(Manager().GetSoundThrow("s"), ResourceManagerException);
  // The images go once nothing holds them, and are read again.
  app_.CleanSharedImages();
  ASSERT_TRUE(Manager().LoadResources("A"));
  // Once the cache is cleaned, both files are read again, in the same id order.
  EXPECT_EQ(app_.mLoaded, (std::vector<std::string>{"a1.png", "a2.png", "a1.png", "a2.png"}));
  // The sound keeps its id.
  EXPECT_EQ(sounds_.mCalls,
            (std::vector<std::string>{"GetFreeSoundId snd/s", "LoadSound 255 snd/s"}));
  // The call log still holds only the first load's two calls, so the reload reused id 255 without
  // asking the sound manager.
  EXPECT_EQ(Manager().GetSoundThrow("s"), 255);

  // An empty group is every resource.
  ASSERT_TRUE(Manager().LoadResources(""));
  // The empty group also covers group B, so b.png is now loaded.
  EXPECT_NE(Manager().GetImage("b").GetImage(), nullptr);
}

TEST_F(ResourceManagerTest, OneResourcePerStepImagesThenSoundsThenFontsInIdOrder) {
  WritePng("i.png", 2, 2, Red);
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Font id="f2" path="fontB.txt"/><Font id="f1" path="fontA.txt"/>
    <Sound id="s2" path="two"/><Sound id="s1" path="one" volume="0.25"/>
    <Image id="i2" path="i.png" variant="2"/><Image id="I1" path="i.png"/>
  </Resources></ResourceManifest>)"));
  // StartLoadResources queues the group. Each LoadNextResource then loads one resource and returns
  // false once none is left, so the loop sees one step at a time.
  Manager().StartLoadResources("G");
  std::vector<std::string> steps;
  while (Manager().LoadNextResource()) {
    // After each step at most one log has an entry. Clearing it lets the next step's entry stand
    // alone.
    if (!app_.mLoaded.empty())
      steps.push_back("image " + app_.mLoaded.back()), app_.mLoaded.clear();
    if (!sounds_.mCalls.empty()) steps.push_back(sounds_.mCalls.front()), sounds_.mCalls.clear();
    if (!Manager().mFontOrder.empty())
      steps.push_back("font " + Manager().mFontOrder.back()), Manager().mFontOrder.clear();
  }
  // Images come first in id order: I1 sorts before i2, and i.png is read twice because the two
  // entries differ in variant. Sounds s1 and s2 follow, then fonts f1 and f2. Only the first sound
  // call of each step is kept, which hides s1's SetBaseVolume.
  EXPECT_EQ(steps,
            (std::vector<std::string>{"image i.png", "image i.png", "GetFreeSoundId one",
                                      "GetFreeSoundId two", "font fontA.txt", "font fontB.txt"}));
  EXPECT_FALSE(Manager().HadError());
}

TEST_F(ResourceManagerTest, SoundsGetVolumeAndPanOnlyWhenTheManifestGivesThem) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Sound id="a" path="a"/><Sound id="b" path="b" volume="0.5"/><Sound id="c" path="c" pan="-200"/>
    <Sound id="d" path="d" volume="0" pan="0"/>
  </Resources></ResourceManifest>)"));
  ASSERT_TRUE(Manager().LoadResources("G"));
  // Ids run 255, 254, 253, 252 in id order a to d. SetBaseVolume follows only b and d, and
  // SetBasePan only c. d's volume of 0 is still sent, but its pan of 0 is not.
  EXPECT_EQ(
      sounds_.mCalls,
      (std::vector<std::string>{
          "GetFreeSoundId a", "GetFreeSoundId b", "SetBaseVolume 254 0.500000", "GetFreeSoundId c",
          "SetBasePan 253 -200", "GetFreeSoundId d", "SetBaseVolume 252 0.000000"}));
}

TEST_F(ResourceManagerTest, SoundIdsSkipSlotsInUseAndStayAcrossReloads) {
  // The headless audio device is made present so the real sound manager can load the files.
  platform::headless::set_audio_device_present(true);
  static int window;
  DSoundManager sound(&window, false);
  app_.mSoundManager = &sound;
  for (const char* name : {"snd/a", "snd/b", "snd/file"})
    dir_.write(std::string(name) + ".wav",
               testsupport::wav_file(1, 16, 8000, std::vector<std::int16_t>(40)));
  // Another user's sound, loaded by name, holds 255.
  ASSERT_EQ(sound.GetFreeSoundId("snd/file"), 255);
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Sound id="a" path="snd/a"/><Sound id="b" path="snd/b"/></Resources></ResourceManifest>)"));
  // Across three rounds of load and delete, a and b keep ids 254 and 253, skipping 255, which the
  // other sound holds.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();
    EXPECT_EQ(Manager().GetSoundThrow("a"), 254);
    EXPECT_EQ(Manager().GetSoundThrow("b"), 253);
    Manager().DeleteResources("G");
  }
  // Deleting the group left the other user's sound in slot 255 untouched.
  EXPECT_EQ(sound.mSourceFileNames[255], "snd/file");
  EXPECT_NE(sound.mSourceSounds[255], nullptr);
  ASSERT_TRUE(Manager().LoadResources("G"));
  SoundInstance* instance = sound.GetSoundInstance(unsigned(Manager().GetSoundThrow("b")));
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->Play(false, true));

  // No slot left: the load fails with its message.
  for (unsigned id = 0; id < 256; ++id) {
    // Every empty slot is filled with the same file, leaving no free id for snd/c.
    if (!sound.mSourceSounds[id]) {
      ASSERT_TRUE(sound.LoadSound(id, "snd/file"));
    }
  }
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="H"><Sound id="c" path="snd/c"/>
    </Resources></ResourceManifest>)",
                    "h.xml"));
  EXPECT_FALSE(Manager().LoadResources("H"));
  EXPECT_EQ(Manager().GetErrorText(), "Failed to load sound: snd/c");
}

TEST_F(ResourceManagerTest, AlphaImageAndGridChangeOnlyTheAlphaBytes) {
  WritePng("pic.png", 4, 2, Gray);
  WritePng("pic_a.png", 4, 2,
           [](int x, int y) { return 0xFF000000u | uint32_t(x * 60 + y) * 0x000101u; });
  WritePng("grid.png", 2, 1,
           [](int x, int) { return 0xFF0000FFu & (x ? 0xFFFFFFFFu : 0xFF000010u); });
  WritePng("pic2.png", 4, 2, Gray);
  WritePng("small.png", 3, 2, Gray);
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Image id="alpha" path="pic.png" alphaimage="pic_a.png" nopal=""/>
    <Image id="grid" path="pic2.png" alphagrid="grid.png" rows="2" cols="2" nopal=""/>
  </Resources>
  <Resources id="Bad1"><Image id="bad1" path="pic2.png" variant="x" alphaimage="small.png"/></Resources>
  <Resources id="Bad2"><Image id="bad2" path="pic2.png" variant="y" alphagrid="small.png"/></Resources>
  </ResourceManifest>)"));
  ASSERT_TRUE(Manager().LoadResources("G")) << Manager().GetErrorText();
  auto* alpha = static_cast<MemoryImage*>(Manager().GetImageThrow("alpha").GetImage());
  auto* grid = static_cast<MemoryImage*>(Manager().GetImageThrow("grid").GetImage());
  const uint32_t* a = alpha->GetBits();
  const uint32_t* g = grid->GetBits();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // The colour channels keep Gray's values, and the alpha byte becomes the alpha image's
      // channel value: at (2,1) that is 2*60+1 = 121.
      EXPECT_EQ(a[y * 4 + x], (Gray(x, y) & 0xFFFFFF) | (uint32_t(x * 60 + y) << 24));
      // The grid is one cel in size, 4/2 by 2/2 pixels, and repeats over every cel. So column x
      // takes grid column x % 2: alpha 0x10 on even columns and 0xFF on odd ones.
      EXPECT_EQ(g[y * 4 + x], (Gray(x, y) & 0xFFFFFF) | (x % 2 ? 0xFF000000u : 0x10000000u));
    }
  }
  EXPECT_EQ(grid->mNumRows, 2);
  EXPECT_EQ(grid->mNumCols, 2);

  // A 3 by 2 alpha image fails against the 4 by 2 picture, and the error names both files. As a
  // grid, 3 by 2 does not match the 2 by 1 cel either.
  EXPECT_FALSE(Manager().LoadResources("Bad1"));
  EXPECT_EQ(Manager().GetErrorText(), "AlphaImage size mismatch between pic2.png and small.png");
  EXPECT_FALSE(Manager().LoadResources("Bad2"));
  EXPECT_EQ(Manager().GetErrorText(),
            "GridAlphaImage size mismatch between pic2.png and small.png");
}

TEST_F(ResourceManagerTest, LoadedImagesTakeTheirFlagsAndDraw) {
  WritePng("few.png", 4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Image id="pal" path="few.png" a4r4g4b4="" minsubdivide="" rows="2" anim="once"/>
    <Image id="argb" path="few.png" variant="2" nopal="" a8r8g8b8="" nobits=""/>
  </Resources></ResourceManifest>)"));
  ASSERT_TRUE(Manager().LoadResources("G"));
  auto* pal = static_cast<MemoryImage*>(Manager().GetImageThrow("pal").GetImage());
  // With two colours and no nopal the picture gets a colour table; the nopal image below gets
  // none.
  EXPECT_NE(pal->mColorTable, nullptr);
  EXPECT_EQ(pal->mTextureFlags, 0x5u);
  EXPECT_EQ(pal->mNumRows, 2);
  ASSERT_NE(pal->mAnimInfo, nullptr);
  EXPECT_EQ(pal->mAnimInfo->mAnimType, AnimType::Once);
  // anim once with rows 2 gives 2 frames, the larger of rows and cols.
  EXPECT_EQ(pal->mAnimInfo->mFrameCount, 2);
  auto* argb = static_cast<MemoryImage*>(Manager().GetImageThrow("argb").GetImage());
  EXPECT_EQ(argb->mColorTable, nullptr);
  EXPECT_EQ(argb->mTextureFlags, 0x8u);
  // nobits shows up as a wish to release the bits, not as bits already gone: the image still draws
  // below.
  EXPECT_TRUE(argb->mReleaseBitsWanted);

  MemoryImage target(&app_);
  target.Create(8, 4);
  Graphics g(&target);
  g.DrawImage(pal, 0, 0);
  g.DrawImage(argb, 4, 0);
  const uint32_t* bits = target.GetBits();
  for (int x = 0; x < 8; ++x) {
    // Row 1 of the target must be red in columns 0-1 and 4-5 and blue elsewhere, so each image
    // drew its pixels at its own offset.
    const uint32_t red = (bits[8 + x] >> 16) & 0xFF, blue = bits[8 + x] & 0xFF;
    EXPECT_GE(x % 4 < 2 ? red : blue, 0xFEu) << x;
    EXPECT_EQ(x % 4 < 2 ? blue : red, 0u) << x;
  }
}

TEST_F(ResourceManagerTest, GettersNameTheIdAskedAndProgramImagesNeverLoad) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Image id="prog" path="!program"/><Image id="gone" path="missing.png"/>
  </Resources></ResourceManifest>)"));
  // The program image is skipped, so only missing.png is read, and its failure becomes the error.
  EXPECT_FALSE(Manager().LoadResources("G"));
  EXPECT_EQ(Manager().GetErrorText(), "Failed to load image: missing.png");
  EXPECT_EQ(app_.mLoaded, std::vector<std::string>{"missing.png"});
  struct Case {
    std::function<void()> get;
    const char* message;
  };
  // Each message names only the id asked for. prog is declared but was never loaded, so it is not
  // found either.
  const Case cases[] = {
      {[&] { Manager().GetImageThrow("prog"); }, "Image resource not found: prog"},
      {[&] { Manager().GetSoundThrow("nosound"); }, "Sound resource not found: nosound"},
      {[&] { Manager().GetFontThrow("nofont"); }, "Font resource not found: nofont"},
  };
  for (const Case& c : cases) {
    try {
      c.get();
      ADD_FAILURE() << "no throw: " << c.message;
    } catch (const ResourceManagerException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // GetImage answers a missing id with an empty reference instead of throwing.
  EXPECT_EQ(Manager().GetImage("nothing").GetImage(), nullptr);
}

// An id a damaged manifest may have lost is named with the damage, its line
// and file, also after a group loaded since; an id the manifest declares, or
// any id when every manifest read whole, is named alone.
TEST_F(ResourceManagerTest, AnIdNoManifestDeclaresIsNamedWithAManifestsDamage) {
  const std::string head = "<ResourceManifest><Resources id=\"G\">\n<Image id=\"prog\" path=\"!program\"/>\n";
  struct Case {
    const char* name;
    std::string body;
    const char* damage; // empty: the manifest read whole
  };
  const Case cases[] = {
      {"read whole", head + "</Resources></ResourceManifest>", ""},
      {"a stray '<'", head + "<<Image id=\"x\" path=\"x.png\"/>", "Unexpected '<' on Line 3 in File 'res.xml'"},
      {"cut between two tags", head, "'res.xml', line 3: the file ends with 'ResourceManifest/Resources' still open"},
      {"missing", "", "Resource file not found: gone.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.reset();
    if (c.body.empty())
      Manager().ParseManifest("gone.xml");
    else
      Parse(c.body);
    // Only the start of the manifest error is compared. The next line requires a manifest read
    // whole to leave the error empty.
    EXPECT_EQ(Manager().GetManifestError().rfind(c.damage, 0), 0u) << Manager().GetManifestError();
    EXPECT_EQ(Manager().GetManifestError().empty(), *c.damage == '\0');
    Manager().LoadResources("G");
    // The damage text is appended after "; the resource manifest was not read whole: ".
    const std::string told = *c.damage == '\0'
                                 ? std::string()
                                 : std::string("; the resource manifest was not read whole: ") + c.damage;
    struct Get {
      std::function<void()> get;
      std::string message;
    };
    const Get gets[] = {
        {[&] { Manager().GetImageThrow("cursor"); }, "Image resource not found: cursor" + told},
        {[&] { Manager().GetSoundThrow("click"); }, "Sound resource not found: click" + told},
        {[&] { Manager().GetFontThrow("title"); }, "Font resource not found: title" + told},
        // Declared, only never loaded: the damage is not why.
        {[&] { Manager().GetImageThrow("prog"); }, "Image resource not found: prog"},
    };
    for (const Get& g : gets) {
      try {
        g.get();
        ADD_FAILURE() << "no throw: " << g.message;
      } catch (const ResourceManagerException& e) {
        EXPECT_EQ(std::string(e.what()).rfind(g.message, 0), 0u) << e.what();
        // When the manifest file is missing, only the start of the message is compared, since the
        // file-not-found damage text goes on past the file name.
        if (!c.body.empty()) {
          EXPECT_EQ(e.what(), g.message);
        }
      }
    }
  }
}

TEST_F(ResourceManagerTest, AFontRefersOnlyToAFontLoadedBeforeIt) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
    <Font id="B_base" path="base.txt"/><Font id="C_copy" path="!ref:B_base"/>
  </Resources><Resources id="H"><Font id="A_early" path="!ref:B_base"/></Resources>
  <Resources id="I"><Font id="Z" path="!ref:Nothing"/></Resources></ResourceManifest>)"));
  ASSERT_TRUE(Manager().LoadResources("G"));
  // C_copy sorts after B_base, so the base is loaded first and its duplicate is named "base.txt
  // copy".
  EXPECT_EQ(static_cast<NamedFont*>(Manager().GetFontThrow("C_copy"))->mName, "base.txt copy");
  // Loaded by an earlier call, the base serves a font that sorts before it.
  ASSERT_TRUE(Manager().LoadResources("H"));
  // Loading everything at once puts A_early before B_base in id order, so its reference finds
  // nothing. Group H worked only because G had already loaded B_base.
  Manager().DeleteResources("");
  EXPECT_FALSE(Manager().LoadResources(""));
  EXPECT_EQ(Manager().GetErrorText(), "Ref font not found: B_base");
  EXPECT_FALSE(Manager().LoadResources("I"));
  EXPECT_EQ(Manager().GetErrorText(), "Ref font not found: Nothing");
}

// The glyph picture: 'A' (columns 0..3) red, 'V' (4..7) green, 'B' (8..11)
// blue, 6 rows.
uint32_t Glyphs(int x, int) { return x < 4 ? 0xFFFF0000u : x < 8 ? 0xFF00FF00u : 0xFF0000FFu; }

// Three glyphs are cut from glyphs.png as 4 by 6 rectangles, with advance widths 5, 5 and 4 and a
// kerning of -2 for A followed by V. So "AB" measures 5+4 = 9 and "AVB" measures 5+5+4-2 = 12.
const char* const kDescriptor =
    "SetDefaultPointSize 10;\n"
    "CreateLayer Body; LayerSetImage Body 'glyphs.png'; LayerSetAscent Body 6;\n"
    "Define Chars (A, V, B);\n"
    "LayerSetImageMap Body Chars ((0, 0, 4, 6), (4, 0, 4, 6), (8, 0, 4, 6));\n"
    "LayerSetCharWidths Body Chars (5, 5, 4);\n"
    "LayerSetKerningPairs Body (AV) (-2);\n";

// How many pixels of each glyph colour a target holds, and whether any lies
// below the glyphs' six rows.
struct Colours {
  int red = 0, green = 0, blue = 0;
  bool below = false;
};
Colours Count(MemoryImage& target) {
  Colours c;
  const uint32_t* bits = target.GetBits();
  for (int y = 0; y < target.mHeight; ++y)
    for (int x = 0; x < target.mWidth; ++x) {
      const uint32_t p = bits[y * target.mWidth + x];
      // Tinting by white may take one step off the full channel.
      auto only = [p](int shift) {
        // A pixel counts for a channel only when every bit outside that channel and the top byte
        // is zero and the channel is at least 0xFE.
        return (p & ~(0xFFu << shift)) == 0xFF000000u && ((p >> shift) & 0xFF) >= 0xFE;
      };
      c.red += only(16);
      c.green += only(8);
      c.blue += only(0);
      // Any non-zero pixel on row 6 or lower counts as below, since glyphs with ascent 6 drawn on
      // baseline 6 fill rows 0 to 5.
      c.below = c.below || (y >= 6 && p != 0);
    }
  return c;
}

class ResourceFontTest : public ResourceManagerTest {
protected:
  ResourceFontTest() {
    dir_.write("fonts/body.txt", kDescriptor);
    // Each glyph gets width 4 here, so AB measures 8 with the picture font.
    dir_.write("fonts/widths.txt", "3 6\nA 4 V 4 B 4\n");
    WritePng("fonts/glyphs.png", 12, 6, Glyphs);
    // This is set before any manifest is parsed, so every font path goes to the real loader.
    Manager().mRealFonts = true;
  }

  Colours Drawn(Font* font, const std::string& text) {
    MemoryImage target(&app_);
    target.Create(40, 10);
    Graphics g(&target);
    g.SetFont(font);
    g.SetColor(Color::White);
    // The text is drawn at x 1 on baseline 6, tinted white, so glyph pixels keep their own
    // colours.
    g.DrawString(text, 1, 6);
    return Count(target);
  }
};

TEST_F(ResourceFontTest, FontsFromADescriptorAnImageAndARefLoadAndDraw) {
  ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="F"><SetDefaults path="fonts"/>
    <Font id="body" path="body.txt" tags="Shadow, big"/>
    <Font id="picture" image="fonts/glyphs.png" path="widths.txt"/>
    <Font id="zcopy" path="!ref:body" tags="extra,,more"/>
  </Resources></ResourceManifest>)"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "after deleting the group");
    ASSERT_TRUE(Manager().LoadResources("F")) << Manager().GetErrorText();

    auto* body = dynamic_cast<ImageFont*>(Manager().GetFontThrow("body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->StringWidth("AB"), 9);
    EXPECT_EQ(body->StringWidth("AVB"), 12); // the pair AV is kerned by -2
    EXPECT_TRUE(body->HasTag("SHADOW"));
    EXPECT_TRUE(body->HasTag("BIG"));
    // Tags are split at commas, trimmed and upper-cased: "Shadow, big" gives SHADOW and BIG.
    EXPECT_EQ(body->mTagVector.size(), 2u);
    Colours c = Drawn(body, "AVB");
    EXPECT_GT(c.red, 0);
    // Green and blue each fill one 4 by 6 glyph, 24 pixels. Red may be fewer because the -2
    // kerning draws V over part of A.
    EXPECT_EQ(c.green, 24);
    EXPECT_EQ(c.blue, 24);
    EXPECT_FALSE(c.below);

    // From the picture and its widths file: the entry owns the picture.
    auto* picture = dynamic_cast<ImageFont*>(Manager().GetFontThrow("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->StringWidth("AB"), 8);
    EXPECT_EQ(picture->GetAscent(), 6);
    auto* entry = Res<ResourceManager::FontRes>(Manager().mFontMap, "picture");
    ASSERT_NE(entry->mImage, nullptr);
    EXPECT_EQ(entry->mImage->GetWidth(), 12);
    c = Drawn(picture, "AB");
    // A and B in the picture font are each 4 wide and do not overlap, giving 24 red, 24 blue and
    // no green.
    EXPECT_EQ(c.red, 24);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 24);

    // The copy shares the descriptor's data and adds its own tags.
    auto* copy = dynamic_cast<ImageFont*>(Manager().GetFontThrow("zcopy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, body);
    EXPECT_EQ(copy->mFontData, body->mFontData);
    // The copy's tags are the base's followed by its own, upper-cased, with the empty entry
    // between the commas dropped. The base keeps its two tags.
    EXPECT_EQ(copy->mTagVector, (std::vector<std::string>{"SHADOW", "BIG", "EXTRA", "MORE"}));
    EXPECT_EQ(body->mTagVector.size(), 2u);

    Manager().DeleteResources("F");
    // Deleting the group clears both the font and the picture the entry owned, so the second round
    // loads them again from scratch.
    EXPECT_EQ(entry->mFont, nullptr);
    EXPECT_EQ(entry->mImage, nullptr);
  }
}

TEST_F(ResourceFontTest, FontErrorsNameWhatFailed) {
  WritePng("plain.png", 12, 6, Glyphs);
  dir_.write("bad.txt", "CreateLayer Body; LayerSetAscent Nobody 6;\n");
  struct Case {
    const char* fonts;
    const char* error;
    const char* missing;   // an id the getter then does not find
    bool reported = false; // shown by the font data as well
  };
  const Case cases[] = {
      {R"(<Font id="f" path="fonts/none.txt"/>)", "Failed to load font: fonts/none.txt", "f"},
      // Reported to the application by the font data first, then here.
      {R"(<Font id="f" path="bad.txt"/>)", "Failed to load font: bad.txt", "f", true},
      {R"(<Font id="f" image="none.png" path="fonts/widths.txt"/>)",
       "Failed to load image: none.png", "f"},
      {R"(<Font id="f" image="plain.png" path="fonts/none.txt"/>)",
       "Failed to load font: fonts/none.txt", "f"},
      // Fonts load in id order: "b" is not loaded yet when "a" asks for it.
      {R"(<Font id="a" path="!ref:b"/><Font id="b" path="fonts/body.txt"/>)",
       "Ref font not found: b", "a"},
      {R"(<Font id="a" path="!ref:nobody"/>)", "Ref font not found: nobody", "a"},
      // A font that failed is no font to refer to; the first error stays.
      {R"(<Font id="a" path="fonts/none.txt"/><Font id="b" path="!ref:a"/>)",
       "Failed to load font: fonts/none.txt", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fonts);
    // A new manager for each case means a font loaded in one case cannot satisfy a reference in
    // the next. mRealFonts must therefore be set again on it.
    manager_.reset();
    app_.mFatalErrors.clear();
    Manager().mRealFonts = true;
    ASSERT_TRUE(Parse(std::string("<ResourceManifest><Resources id=\"G\">") + c.fonts +
                      "</Resources></ResourceManifest>"));
    EXPECT_FALSE(Manager().LoadResources("G"));
    // The error text is the first failure in the group, even when a later font fails as well.
    EXPECT_EQ(Manager().GetErrorText(), c.error);
    EXPECT_THROW(Manager().GetFontThrow(c.missing), ResourceManagerException);
    // Only the bad descriptor is also reported to the application, and that report names bad.txt.
    EXPECT_EQ(c.reported, !app_.mFatalErrors.empty());
    for (const std::string& shown : app_.mFatalErrors)
      EXPECT_NE(shown.find("bad.txt"), std::string::npos) << shown;
    // A failed font keeps no picture for the next attempt to leak.
    for (auto& [id, res] : Manager().mFontMap) {
      // Every entry is checked, including fonts that were never reached.
      if (!static_cast<ResourceManager::FontRes*>(res)->mFont) {
        EXPECT_EQ(static_cast<ResourceManager::FontRes*>(res)->mImage, nullptr) << id;
      }
    }
  }
}

} // namespace
