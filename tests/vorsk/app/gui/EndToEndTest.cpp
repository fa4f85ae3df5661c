// A started application on the headless platform: messages sent to its
// window pass its queue and step driver into the screen system, which drives
// a button of a pushed screen; the presented frame shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiWorld.h"
#include "Probe.h"
#include "platform/headless/clock_control.h"
#include "vorsk/app/TestApp.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/headless/desktop_control.h"
#include "platform/messages.h"
#include "vorsk/app/gui/BasicButton.h"
#include "vorsk/app/gui/Skin.h"

namespace {

namespace win = platform::window;
using testsupport::at;
using testsupport::TestApp;

class EndToEnd : public ::testing::Test {
protected:
  // The skin, text and manifest files are written and handed to Skin before the app exists. The
  // config path is read before Init so that the destructor can remove it. Skin is created from the
  // app's resource manager once Init has run.
  EndToEnd() {
    dir.write("skin.xml", R"(<menu><main position="0 0" dimensions="320 240">
      <go position="100 100" dimensions="40 20"/></main></menu>)");
    dir.write("text.xml", "<texts/>");
    dir.write("resources.xml", "<ResourceManifest></ResourceManifest>");
    vorsk::app::Skin::set_attributes_file(dir.file("skin.xml"));
    vorsk::app::Skin::set_text_file(dir.file("text.xml"));
    vorsk::app::Skin::set_resources_manifest_path(dir.file("resources.xml"));
    vorsk::app::Skin::set_screen_size(320, 240);
    app = std::make_unique<TestApp>(testsupport::test_app_name());
    config_path = app->impl()->config_file_path();
    app->Init();
    vorsk::app::Skin::create(app->resource_manager());
    add_image("menu/main/go/normal", 0xFFFF0000u);
    add_image("menu/main/go/active", 0xFF00FF00u);
    add_image("menu/main/go/selected", 0xFF0000FFu);
    screen = std::make_unique<guitest::KeyScreen>(app->screens.get(), "menu/main");
    button = std::make_unique<vorsk::app::ImagePushButton>(screen->control(), "menu/main/go");
    button->set_on_click([this] { ++clicks; });
    app->screens->push_screen(screen.get());
    Step();
  }
  // The button, screen, skin and images are released before the app they were built with. The
  // config file goes only after the app is gone.
  ~EndToEnd() override {
    button.reset();
    screen.reset();
    vorsk::app::Skin::destroy_instance();
    images.clear();
    app.reset();
    testsupport::remove_test_config(config_path);
  }
  void add_image(const std::string& id, uint32_t argb) {
    // Each image is a solid 40 by 20 block the size of go. The fixture owns it, and the map entry
    // it registers under id holds only a raw pointer marked as made by the program.
    auto image = std::make_unique<Kit::MemoryImage>(app.get());
    image->Create(40, 20);
    for (int i = 0; i < 40 * 20; ++i) image->GetBits()[i] = argb;
    image->BitsChanged();
    auto* res = new Kit::ResourceManager::ImageRes;
    res->mFromProgram = true;
    res->mImage = image.get();
    app->resource_manager()->mImageMap[id] = res;
    images.push_back(std::move(image));
  }
  void Send(uint32_t message, win::WParam wparam = 0, win::LParam lparam = 0) {
    win::send_message(app->mHWnd, message, wparam, lparam);
  }
  // One pass of the step driver with one step's time elapsed.
  void Step() {
    platform::headless::advance_virtual_clock_ms(app->step_ms());
    app->impl()->step_timer();
  }
  uint32_t FramePixel(int x, int y) {
    // Marking everything dirty makes Redraw repaint the whole frame. The pixel is then read with
    // the screen image's width as the row stride and masked to RGB.
    app->mWidgetManager->MarkAllDirty();
    app->Redraw();
    Kit::DDImage* screenImage = app->mDDInterface->GetScreenImage();
    return screenImage->GetBits()[y * screenImage->mWidth + x] & 0xFFFFFF;
  }

  testsupport::TempDir dir;
  testsupport::HeadlessDesktop desktop{dir};
  std::unique_ptr<TestApp> app;
  std::string config_path;
  std::vector<std::unique_ptr<Kit::MemoryImage>> images;
  std::unique_ptr<guitest::KeyScreen> screen;
  std::unique_ptr<vorsk::app::ImagePushButton> button;
  int clicks = 0;
};

TEST_F(EndToEnd, SentMessagesDriveAButtonThroughTheStepDriver) {
  EXPECT_EQ(screen.get(), app->screens->top_screen());
  EXPECT_TRUE(guitest::near(0xFF0000u, FramePixel(110, 110)));
  // at puts y in the high 16 bits and x in the low 16.
  Send(win::wm_mousemove, 0, at(110, 110));
  EXPECT_FALSE(button->is_activated()); // queued until the next step
  Step();
  EXPECT_TRUE(button->is_activated());
  EXPECT_EQ(1, app->GetCursorType());
  EXPECT_TRUE(guitest::near(0x00FF00u, FramePixel(110, 110)));
  Send(win::wm_lbuttondown, win::mk_lbutton, at(110, 110));
  Step();
  EXPECT_TRUE(guitest::near(0x0000FFu, FramePixel(110, 110)));
  // The release and the key message are both queued and handled by the same step. That step gives
  // one click and one entry into the screen.
  Send(win::wm_lbuttonup, 0, at(110, 110));
  Send(win::wm_keydown, 13, 1);
  Step();
  EXPECT_EQ(1, clicks);
  EXPECT_EQ(1, screen->enters);
  Send(win::wm_mousemove, 0, at(10, 10));
  Step();
  // The move to (10, 10) leaves the button, so the default cursor returns and the frame shows the
  // normal image again.
  EXPECT_EQ(0, app->GetCursorType());
  EXPECT_TRUE(guitest::near(0xFF0000u, FramePixel(110, 110)));
}

} // namespace
