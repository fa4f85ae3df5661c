// A started application's volumes, mute and samples reaching the music
// library and the sound device; a manifest group loaded through its resource
// manager and drawn into its screen image.

#include <gtest/gtest.h>

#include "framework/app/AppBase.h"
#include "framework/app/ResourceManager.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/dsound.h"
#include "platform/headless/audio.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/modules_control.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/window_control.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::headless::AudioVoice;

class StartedApp : public Kit::AppBase {
public:
  StartedApp() {
    // The product name ends with the running test's name, so each test gets its own, for example
    // "SoundTestSetMusicVolumeReachesTheMusicLibraryClamped".
    mProdName =
        std::string("SoundTest") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mWidth = 320;
    mHeight = 240;
    // The command line is marked as already parsed and the screen size is set to 320×240. The
    // screen-row checks further down use 320 as the row stride.
    mCmdLineParsed = true;
  }
  // Reports success without doing anything.
  bool ChangeDirHook(const std::string&) override { return true; }
};

// Draws one image at its origin.
class ImageWidget : public Kit::Widget {
public:
  void Draw(Kit::Graphics* g) override {
    // With no image set, the widget draws nothing.
    if (mImage != nullptr) g->DrawImage(mImage, 0, 0);
  }
  Kit::Image* mImage = nullptr;
};

// The headless audio is set up before the application exists, so Init finds
// a device and the music library.
struct AudioReady {
  AudioReady() {
    // Resets exports and marks a sound device as present. Starts the wave-out volume at 65535.
    // Clears the music call log so that CallsSince(0) sees only what Init sent.
    platform::headless::restore_exports();
    platform::headless::set_audio_device_present(true);
    platform::headless::set_wave_out_volume_after_bass_init(-1);
    platform::dsound::set_wave_out_volume(65535);
    platform::headless::clear_music_calls();
  }
  // Puts the wave-out volume back so the next test starts from the same value.
  ~AudioReady() { platform::dsound::set_wave_out_volume(65535); }
};

// Members are built in declaration order: the temporary directory, then entering it, then the
// audio setup, then the application. The constructor body then prepares windows, registry, desktop
// and the tone file before calling Init. Destruction runs in reverse, so the application is gone
// before the audio volume is restored and the directory is left.
class AppSound : public ::testing::Test {
protected:
  AppSound() {
    platform::headless::reset_windows();
    platform::faults::clear();
    platform::headless::use_registry_file(dir.file("registry"));
    platform::headless::set_desktop_mode(platform::desktop::mode_xrgb8888(1024, 768, 60));
    // Writes a short mono 16-bit 44100 Hz sine tone. The tests below load it as "tone" without the
    // extension.
    dir.write("tone.wav",
              testsupport::wav_file(1, 16, 44100, testsupport::sine(1, 44100, 441, 0.5, 0.05)));
    // Init runs last, once the device, registry file, desktop mode and sound file are all in
    // place.
    app.Init();
  }
  ~AppSound() override {
    platform::headless::reset_desktop_mode();
    platform::headless::use_registry_file("");
  }

  // Returns the music calls logged from index `from` on. For example, with 5 calls logged, from 3
  // gives the last 2 and from 7 gives an empty list instead of an iterator past the end.
  std::vector<std::string> CallsSince(std::size_t from) const {
    const std::vector<std::string> all = platform::headless::music_calls();
    return from < all.size()
               ? std::vector<std::string>(all.begin() + std::ptrdiff_t(from), all.end())
               : std::vector<std::string>{};
  }
  // Keeps only voices of kind "buffer" that are still playing. Stopped buffers and non-buffer
  // voices are left out.
  static std::vector<AudioVoice> PlayingBuffers() {
    std::vector<AudioVoice> out;
    for (const AudioVoice& v : platform::headless::audio_voices())
      if (v.kind == "buffer" && v.playing) out.push_back(v);
    return out;
  }
  static std::vector<std::string> MusicVolumeCalls(int percent) {
    const std::string p = std::to_string(percent);
    // The pair of calls expected for one volume change, in this order. For example, 50 gives
    // "BASS_SetConfig(6, 50)" then "BASS_SetConfig(5, 50)".
    return {"BASS_SetConfig(6, " + p + ")", "BASS_SetConfig(5, " + p + ")"};
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cwd{dir.path()};
  AudioReady audio;
  StartedApp app;
};

// Init ends by sending the stored music volume, 0.85, as 85 percent.
TEST_F(AppSound, InitStartsTheMusicLibraryAtTheStoredVolume) {
  ASSERT_NE(nullptr, dynamic_cast<Kit::BassMusicInterface*>(app.mMusicInterface));
  ASSERT_NE(nullptr, app.mSoundManager);
  EXPECT_TRUE(app.mSoundManager->Initialized());
  const std::vector<std::string> calls = CallsSince(0);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(MusicVolumeCalls(85), std::vector<std::string>(calls.end() - 2, calls.end()));
}

TEST_F(AppSound, SetMusicVolumeReachesTheMusicLibraryClamped) {
  const struct {
    double volume;
    int percent;
  } cases[] = {{0.5, 50}, {0.25, 25}, {1.7, 100}, {-0.2, 0}, {1.0, 100}};
  for (const auto& c : cases) {
    // Each case compares only the calls made by its own SetMusicVolume.
    const std::size_t before = platform::headless::music_calls().size();
    app.SetMusicVolume(c.volume);
    EXPECT_EQ(MusicVolumeCalls(c.percent), CallsSince(before)) << c.volume;
  }
}

// Every mute needs its unmute; while any is held, effects and music are silent.
TEST_F(AppSound, MuteSilencesEffectsAndMusicUntilEveryMuteIsUndone) {
  ASSERT_TRUE(app.mSoundManager->LoadSound(10, "tone"));
  app.SetSfxVolume(0.5);
  app.SetMusicVolume(0.5);
  Kit::SoundInstance* effect = app.mSoundManager->GetSoundInstance(10);
  ASSERT_NE(nullptr, effect);
  ASSERT_TRUE(effect->Play(true, false));
  ASSERT_EQ(1u, PlayingBuffers().size());
  // At sfx volume 0.5 the buffer's volume is the attenuation that SoundAttenuation gives for 0.5.
  EXPECT_EQ(Kit::SoundAttenuation(0.5), PlayingBuffers()[0].volume);

  const struct {
    char step; // 'm' mute, 'a' auto mute, 'u' unmute, 'b' auto unmute
    bool silent;
  } steps[] = {{'m', true}, {'a', true}, {'u', true}, {'b', false}, {'u', false}};
  for (const auto& s : steps) {
    const std::size_t before = platform::headless::music_calls().size();
    if (s.step == 'm') app.Mute(false);
    if (s.step == 'a') app.Mute(true);
    if (s.step == 'u') app.Unmute(false);
    if (s.step == 'b') app.Unmute(true);
    ASSERT_EQ(1u, PlayingBuffers().size()) << s.step; // muted, not stopped
    EXPECT_EQ(s.silent ? -10000 : Kit::SoundAttenuation(0.5), PlayingBuffers()[0].volume) << s.step;
    // Every step sends the music volume pair again: 0 while any mute is held, otherwise the stored
    // 50 percent.
    EXPECT_EQ(MusicVolumeCalls(s.silent ? 0 : 50), CallsSince(before)) << s.step;
    // Pulls 4410 frames (0.1 s at 44100 Hz) and checks the left channel. Silence must be exactly
    // zero; sound must peak above a tenth of full scale.
    const std::vector<double> left = testsupport::channel(platform::headless::pull_audio(4410), 0);
    if (s.silent)
      EXPECT_EQ(0.0, testsupport::peak(left)) << s.step;
    else
      EXPECT_GT(testsupport::peak(left), 0.1 * 32767) << s.step;
  }

  // A volume set while muted waits for the unmute.
  app.Mute();
  // While muted, new volumes are stored but not applied: music stays at 0 and the buffer stays at
  // -10000. Unmute then applies the later values, 25 percent and 0.1.
  std::size_t before = platform::headless::music_calls().size();
  app.SetMusicVolume(0.25);
  app.SetSfxVolume(0.1);
  EXPECT_EQ(MusicVolumeCalls(0), CallsSince(before));
  EXPECT_EQ(-10000, PlayingBuffers()[0].volume);
  before = platform::headless::music_calls().size();
  app.Unmute();
  EXPECT_EQ(MusicVolumeCalls(25), CallsSince(before));
  EXPECT_EQ(Kit::SoundAttenuation(0.1), PlayingBuffers()[0].volume);
  // Releases the instance that GetSoundInstance handed out.
  effect->Release();
}

TEST_F(AppSound, PlaySamplePlaysALoadedSoundOnceAtItsPan) {
  ASSERT_TRUE(app.mSoundManager->LoadSound(10, "tone"));
  app.SetSfxVolume(1.0);
  app.PlaySample(10);
  std::vector<AudioVoice> voices = PlayingBuffers();
  ASSERT_EQ(1u, voices.size());
  EXPECT_FALSE(voices[0].looping);
  EXPECT_EQ(0, voices[0].pan);
  // At sfx volume 1.0 the buffer has no attenuation (volume 0). It has centre pan, is not looping
  // and plays at the file's 44100 Hz.
  EXPECT_EQ(0, voices[0].volume);
  EXPECT_EQ(44100u, voices[0].frequency);
  const std::vector<double> left = testsupport::channel(platform::headless::pull_audio(2205), 0);
  // Over 2205 frames, a sine of amplitude 0.5 has an RMS of 0.5·32767/√2 ≈ 11585; 800 is the
  // tolerance.
  EXPECT_NEAR(testsupport::rms(left), 0.5 * 32767 / M_SQRT2, 800);

  platform::headless::pull_audio(44100); // longer than the sound
  EXPECT_TRUE(PlayingBuffers().empty());

  app.PlaySample(10, -600);
  voices = PlayingBuffers();
  ASSERT_EQ(1u, voices.size());
  // The pan argument reaches the buffer unchanged.
  EXPECT_EQ(-600, voices[0].pan);

  // Ids without a sound, or beyond the slots, are ignored.
  for (int id : {11, 256, -1}) {
    app.PlaySample(id);
    app.PlaySample(id, 300);
  }
  EXPECT_EQ(1u, PlayingBuffers().size());
}

// Fills a w×h raster row by row from the callback at index y·w+x and writes it as a PNG. A failed
// ASSERT here returns only from this helper.
void WritePng(const std::string& path, int w, int h, uint32_t (*pixel)(int x, int y)) {
  ImageLib::Image raster;
  raster.mWidth = w;
  raster.mHeight = h;
  raster.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::size_t(w * h)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) raster.mBits[y * w + x] = pixel(x, y);
  ASSERT_TRUE(ImageLib::WritePng(path, raster));
}

// A group of the application's own manifest: its image drawn by a widget in
// a frame, its sound played by id.
TEST_F(AppSound, AManifestGroupLoadsIntoImagesThatDrawAndSoundsThatPlay) {
  std::filesystem::create_directories(dir.file("images"));
  // An 8×4 image: columns 0–3 red, columns 4–7 blue.
  WritePng(dir.file("images/halves.png"), 8, 4,
           [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
  // Only "Game" is requested. "Later" points at a file that does not exist and must stay unloaded.
  dir.write("res.xml", R"(<ResourceManifest>
    <Resources id="Game">
      <Image id="HALVES" path="images/halves"/>
      <Sound id="TONE" path="tone"/>
    </Resources>
    <Resources id="Later"><Image id="LATER" path="missing"/></Resources>
  </ResourceManifest>)");
  Kit::ResourceManager& resources = *app.mResourceManager;
  ASSERT_TRUE(resources.ParseManifest("res.xml")) << resources.GetErrorText();
  ASSERT_TRUE(resources.LoadResources("Game")) << resources.GetErrorText();
  EXPECT_EQ(0u, resources.mLoadedGroups.count("Later"));

  Kit::SharedImageRef image = resources.GetImageThrow("HALVES");
  ASSERT_NE(nullptr, image.GetImage());
  EXPECT_EQ(8, image.GetImage()->GetWidth());

  ImageWidget widget;
  widget.mImage = image.GetImage();
  // Placed at (40, 30) with size 8×4, so it covers screen columns 40–47 and rows 30–33.
  widget.Resize(40, 30, 8, 4);
  app.mWidgetManager->AddWidget(&widget);
  app.mWidgetManager->MarkAllDirty();
  EXPECT_TRUE(app.Redraw());
  // Taken out before the local widget goes out of scope, so the manager holds no pointer to it.
  app.mWidgetManager->RemoveWidget(&widget);

  const uint32_t* bits = app.mDDInterface->GetScreenImage()->GetBits();
  ASSERT_NE(nullptr, bits);
  for (int x = 38; x < 50; ++x) {
    // Row 32 lies inside the widget's rows. Columns 38–49 include two blank columns on each side
    // of the image.
    const uint32_t p = bits[32 * 320 + x];
    const uint32_t red = p >> 16 & 0xFF, blue = p & 0xFF;
    SCOPED_TRACE(x);
    if (x < 40 || x >= 48) {
      EXPECT_EQ(0u, p & 0xFFFFFF); // nothing drawn beside it
    } else {
      // Columns 40–43 must be red and 44–47 blue. 0xFE allows one step below full intensity.
      EXPECT_GE(x < 44 ? red : blue, 0xFEu);
      EXPECT_EQ(0u, x < 44 ? blue : red);
    }
  }

  // Id 10 was given explicitly earlier; the manifest's sound gets 255.
  const int tone = resources.GetSoundThrow("TONE");
  EXPECT_EQ(255, tone); // free ids come from the top
  app.PlaySample(tone);
  EXPECT_EQ(1u, PlayingBuffers().size());
}

} // namespace
