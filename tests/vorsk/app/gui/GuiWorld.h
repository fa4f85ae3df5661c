#pragma once
// A small world for the controls: an application with its display and
// widget manager, a skin read from files the test writes, images and fixed-
// width fonts registered with the resource manager by id, a screen system fed
// with window messages as the application feeds it, a sound manager that
// records which sound files were asked for, and a frame drawn by the widget
// manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/AppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/messages.h"
#include "support/AppWithDisplay.h"
#include "support/FixedWidthFont.h"
#include "support/TempDir.h"
#include "vorsk/app/ResourceManager.h"
#include "vorsk/app/ScreenSystem.h"
#include "vorsk/app/ScreenSystem_Impl_.h"
#include "vorsk/app/gui/Skin.h"

namespace guitest {

// Remembers the files asked for, in order; nothing plays.
class RecordingSounds : public Kit::SoundManager {
public:
  bool Initialized() override { return true; }
  int GetFreeSoundId(const std::string& fileName) override {
    asked.push_back(fileName);
    return 1;
  }
  bool LoadSound(unsigned int, const std::string&) override { return true; }
  void ReleaseSound(unsigned int) override {}
  void SetVolume(double) override {}
  bool SetBaseVolume(unsigned int, double) override { return true; }
  bool SetBasePan(unsigned int, int) override { return true; }
  Kit::SoundInstance* GetSoundInstance(unsigned int) override { return nullptr; }
  void ReleaseSounds() override {}
  void ReleaseChannels() override {}
  double GetMasterVolume() override { return 1.0; }
  void SetMasterVolume(double) override {}
  void Flush() override {}
  void SetCooperativeWindow(platform::window::Handle, bool) override {}
  void StopAllSounds() override {}

  std::vector<std::string> asked;
};

inline int32_t lparam_of(int32_t x, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                              static_cast<uint32_t>(x & 0xFFFF));
}

// Colours equal within 2 per channel (blending rounds down).
inline bool near(uint32_t expected, uint32_t actual) {
  for (int shift : {0, 8, 16}) {
    const int e = static_cast<int>(expected >> shift & 0xFF);
    const int a = static_cast<int>(actual >> shift & 0xFF);
    if (e - a > 2 || a - e > 2) return false;
  }
  return true;
}

class GuiWorld {
public:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  explicit GuiWorld(const std::string& skinXml, const std::string& textXml = "<texts/>") {
    dir.write("skin.xml", skinXml);
    dir.write("text.xml", textXml);
    dir.write("resources.xml", "<ResourceManifest></ResourceManifest>");
    vorsk::app::Skin::set_attributes_file(dir.file("skin.xml"));
    vorsk::app::Skin::set_text_file(dir.file("text.xml"));
    vorsk::app::Skin::set_resources_manifest_path(dir.file("resources.xml"));
    vorsk::app::Skin::set_data_directory(dir.path() + "/");
    vorsk::app::Skin::set_screen_size(kWidth, kHeight);
    app().mWidth = kWidth;
    app().mHeight = kHeight;
    sounds = new RecordingSounds;
    app().mSoundManager = sounds; // the application deletes it
    manager().ResizeScreen(kWidth, kHeight);
    resources = std::make_unique<vorsk::app::ResourceManager>(&app());
    vorsk::app::Skin::create(resources.get());
    system = std::make_unique<vorsk::app::ScreenSystem>(&manager(), resources.get());
    frame.Create(kWidth, kHeight);
    manager().mImage = &frame;
  }

  ~GuiWorld() {
    if (::testing::Test::HasFailure()) keep_frame();
    manager().mImage = nullptr;
    system.reset();
    vorsk::app::Skin::destroy_instance();
    resources.reset();
    // The skin's files are process-wide: the next test starts from the defaults.
    vorsk::app::Skin::set_attributes_file("");
    vorsk::app::Skin::set_text_file("");
    vorsk::app::Skin::set_resources_manifest_path("properties/resources.xml");
    vorsk::app::Skin::set_data_directory("data/");
  }

  Kit::AppBase& app() { return display.app; }
  Kit::WidgetManager& manager() { return *display.app.mWidgetManager; }
  vorsk::app::Skin& skin() { return *vorsk::app::Skin::instance(); }

  // A solid image (optionally a strip of cels) under the id.
  Kit::MemoryImage* add_image(const std::string& id, int32_t w, int32_t h, uint32_t argb,
                              int32_t cols = 1, int32_t rows = 1) {
    auto image = std::make_unique<Kit::MemoryImage>(&app());
    image->Create(w, h);
    uint32_t* bits = image->GetBits();
    for (int32_t i = 0; i < w * h; ++i) bits[i] = argb;
    image->BitsChanged();
    image->mNumCols = cols;
    image->mNumRows = rows;
    return register_image(id, std::move(image));
  }

  Kit::MemoryImage* register_image(const std::string& id, std::unique_ptr<Kit::MemoryImage> image) {
    auto* res = new Kit::ResourceManager::ImageRes;
    res->mFromProgram = true;
    res->mImage = image.get();
    Kit::ResourceManager::BaseRes*& entry = resources->mImageMap[id];
    delete entry; // one image per id
    entry = res;
    images.push_back(std::move(image));
    return images.back().get();
  }

  test::FixedWidthFont* add_font(const std::string& id, int32_t charWidth = 10) {
    auto* res = new Kit::ResourceManager::FontRes;
    res->mFromProgram = true;
    auto* font = new test::FixedWidthFont(charWidth);
    res->mFont = font; // owned by the resource
    resources->mFontMap[id] = res;
    return font;
  }

  void message(uint32_t msg, uint32_t wparam, int32_t lparam) {
    system->impl()->translate_message(msg, wparam, lparam);
  }
  void move(int32_t x, int32_t y) { message(platform::window::wm_mousemove, 0, lparam_of(x, y)); }
  void press() { message(platform::window::wm_lbuttondown, 1, 0); }
  void release() { message(platform::window::wm_lbuttonup, 0, 0); }
  void double_click() { message(platform::window::wm_lbuttondblclk, 1, 0); }
  void key_down(uint32_t key, bool repeat = false) {
    message(platform::window::wm_keydown, key, repeat ? (1 << 30) : 0);
  }
  void key_up(uint32_t key) { message(platform::window::wm_keyup, key, static_cast<int32_t>(3u << 30)); }
  void hover(int32_t x, int32_t y) { message(platform::window::wm_mousehover, 0, lparam_of(x, y)); }

  // Runs the queued screen commands (push, pop).
  void step() { system->update(); }

  // The whole frame drawn again.
  Kit::MemoryImage& draw() {
    frame.Clear();
    manager().MarkAllDirty();
    manager().DrawScreen();
    return frame;
  }
  uint32_t pixel(int32_t x, int32_t y) { return frame.GetBits()[y * kWidth + x]; }
  // The pixel's colour channels, alpha left out.
  uint32_t rgb(int32_t x, int32_t y) { return pixel(x, y) & 0xFFFFFF; }

  // The last frame of a failed test, as a PNG in the process's own folder
  // (kept when the process fails).
  void keep_frame() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || frame.GetBits() == nullptr) return;
    ImageLib::Image raster;
    raster.mWidth = kWidth;
    raster.mHeight = kHeight;
    raster.mBits = frame.GetBits(); // lent, taken back below
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(folder) + "/" + info->test_suite_name() + "." +
                             info->name() + ".png";
    ImageLib::WritePng(name, raster);
    raster.mBits = nullptr;
    std::fprintf(stderr, "frame kept in %s\n", name.c_str());
  }

  testsupport::TempDir dir;
  testsupport::AppWithDisplay display;
  RecordingSounds* sounds = nullptr;
  std::unique_ptr<vorsk::app::ResourceManager> resources;
  std::unique_ptr<vorsk::app::ScreenSystem> system;
  std::vector<std::unique_ptr<Kit::MemoryImage>> images;
  Kit::MemoryImage frame{&display.app};
};

} // namespace guitest
