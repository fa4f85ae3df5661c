/*
 * Builds a small application on the headless platform and a harness that owns it, for tests that
 * need a repeatable run. The harness constructor sets up its own state first: a temporary folder,
 * made the current folder. It then resets the headless windows, screen and faults, points the
 * registry at a file in that folder, and sets the desktop, work area and virtual clock. Only after
 * that does Start create and Init the application. RunUpdates sets a target count and lets the
 * application's own Start run the overridden MainLoop until that count is reached. UpdateFrame and
 * Redraw append to mTrace, with any sleeps noted before them. Frame reads the screen back, and the
 * destructor deletes the application before undoing the platform settings.
 */
#include "AppHarness.h"

#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/headless/clock_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/registry_control.h"
#include "platform/headless/screen.h"
#include "platform/headless/window_control.h"
#include "platform/process.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace win = platform::window;

void FillWidget::Draw(Kit::Graphics* g) {
  // Each press appends one entry, so an odd count shows the clicked colour: one press gives the
  // clicked colour, and a second press brings back the first.
  g->SetColor(mClicks.size() % 2 == 1 ? mClickedColor : mColor);
  g->FillRect(0, 0, mWidth, mHeight);
}

void FillWidget::MousePressed(int32_t, int32_t, int32_t clickCount) {
  mClicks.push_back(clickCount);
  MarkDirty();
}

void BarWidget::Update() {
  // Asks for a redraw only while the bar can still grow; the count keeps rising past the width,
  // but the picture no longer changes.
  if (mUpdates < mWidth) MarkDirty();
  ++mUpdates;
}

void BarWidget::Draw(Kit::Graphics* g) {
  // Clamped so the rest never gets a negative width; with width 300 after 37 updates, x 0 to 36 is
  // bar and 263 pixels are rest.
  const int32_t filled = std::min(mUpdates, mWidth);
  g->SetColor(mBar);
  g->FillRect(0, 0, filled, mHeight);
  g->SetColor(mRest);
  g->FillRect(filled, 0, mWidth - filled, mHeight);
}

HarnessApp::HarnessApp() {
  mProdName = "AppHarness";
  mTitle = "AppHarness";
  mRegKey = "Orvanel\\AppHarness";
  mCmdLineParsed = true;
  // A loading thread would end at a different update in every run.
  mAutoStartLoadingThread = false;
  mLoaded = true;
}

void HarnessApp::InitHook() {
  mBackground.Resize(0, 0, mWidth, mHeight);
  // The bar is inset 10 pixels on each side, and its width is at least 1 so a window 20 pixels
  // wide or less still gets a positive size; 320 gives a bar 300 wide.
  mBar.Resize(10, 10, std::max(mWidth - 20, 1), 20);
  mBox.Resize(10, 40, 60, 40);
  for (Kit::Widget* widget : {static_cast<Kit::Widget*>(&mBackground),
                              static_cast<Kit::Widget*>(&mBar), static_cast<Kit::Widget*>(&mBox)})
    mWidgetManager->AddWidget(widget);
}

void HarnessApp::MainLoop() {
  // Only shutdown or reaching the target ends the loop; an exit-to-top request is cleared before
  // each step so it cannot end it.
  while (!mShutdown && mUpdateCount < mTargetUpdates) {
    if (mExitToTop) mExitToTop = false;
    RunUntilUpdate();
  }
  // The frame of the last update, as the loop's next step would draw it.
  if (!mShutdown && mHasPendingDraw) Redraw();
}

void HarnessApp::NoteSleeps() {
  // Catches mSeenSleeps up to mSleepCount with one 'S' each; with 3 sleeps counted and 1 seen, it
  // adds "SS". It is called before each update and redraw, so sleeps appear where they fell.
  for (; mSeenSleeps < mSleepCount; ++mSeenSleeps) mTrace += 'S';
}

void HarnessApp::UpdateFrame() {
  NoteSleeps();
  AppBase::UpdateFrame();
  mTrace += 'U';
}

bool HarnessApp::Redraw() {
  NoteSleeps();
  const bool presented = AppBase::Redraw();
  mTrace += presented ? 'R' : 'r';
  return presented;
}

AppHarness::AppHarness(HarnessOptions options) : mOptions(std::move(options)) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when set and non-empty; mkdtemp rewrites the XXXXXX in place, so pattern
  // then holds the folder's name.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/harness-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  mFolder = pattern;
  // Remembered so the destructor can return to it; the application's relative files land in the
  // temporary folder.
  mPreviousDir = platform::process::current_directory();
  platform::process::set_current_directory(mFolder);
  // Shared headless state is reset so each harness starts alike whatever an earlier harness left.
  platform::headless::reset_windows();
  platform::headless::reset_screen();
  platform::faults::clear();
  platform::headless::use_registry_file(registryFile());
  platform::headless::set_desktop_mode(mOptions.desktop);
  platform::headless::set_work_area(
      win::Rect{0, 0, mOptions.desktop.width, mOptions.desktop.height});
  platform::headless::set_virtual_clock_ns(mOptions.clockStartNs);
  // Started last so Init sees every platform setting made above.
  Start();
}

void AppHarness::Start() {
  mApp = new HarnessApp();
  mApp->mWidth = mOptions.width;
  mApp->mHeight = mOptions.height;
  mApp->mIsWindowed = mOptions.windowed;
  // The hook sees the size and window mode already set but nothing initialised.
  if (mOptions.beforeInit) mOptions.beforeInit(*mApp);
  mApp->Init();
}

AppHarness::~AppHarness() {
  // Deleted before the platform settings are undone, so the application ends on the same registry
  // file and folder it ran with.
  delete mApp;
  platform::headless::script_message_box_answers({});
  platform::headless::reset_desktop_mode();
  platform::headless::use_registry_file("");
  platform::faults::clear();
  platform::process::set_current_directory(mPreviousDir);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(mFolder, ignored);
}

void AppHarness::Restart() {
  delete mApp;
  // Cleared so that, if Start throws, the destructor deletes null rather than the old object
  // again.
  mApp = nullptr;
  Start();
}

bool AppHarness::RunUpdates(int32_t n) {
  // The target is relative: a count of 37 with n 3 gives 40. The result is false when shutdown
  // stopped the loop short.
  mApp->mTargetUpdates = mApp->mUpdateCount + n;
  mApp->Start();
  return mApp->mUpdateCount == mApp->mTargetUpdates;
}

void AppHarness::Post(uint32_t message, win::WParam wparam, win::LParam lparam) {
  win::post_message(mApp->mHWnd, message, wparam, lparam);
}

void AppHarness::Send(uint32_t message, win::WParam wparam, win::LParam lparam) {
  win::send_message(mApp->mHWnd, message, wparam, lparam);
}

win::LParam AppHarness::At(int32_t x, int32_t y) {
  // Packs x into the low 16 bits and y into the high 16, each cut to 16 bits; (30, 50) gives
  // 0x0032001E.
  return win::LParam(uint32_t(uint16_t(y)) << 16 | uint32_t(uint16_t(x)));
}

void AppHarness::ScriptBoxes(const std::vector<int>& answers) {
  // The log is cleared so BoxTexts reports only boxes shown after this script.
  platform::headless::clear_message_box_log();
  platform::headless::script_message_box_answers(answers);
}

std::vector<std::string> AppHarness::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : platform::headless::message_box_log())
    texts.push_back("[" + box.caption + "] " + box.text);
  return texts;
}

std::vector<uint32_t> AppHarness::Frame() const {
  // A window on the desktop is read from its client area; otherwise the front buffer is read.
  const auto part = mApp->mIsPhysWindowed ? platform::headless::ScreenPart::client_area
                                          : platform::headless::ScreenPart::front_buffer;
  const platform::ddraw::ScreenCapture screen = platform::headless::read_screen(part, mApp->mHWnd);
  std::vector<uint32_t> pixels;
  // A capture smaller than the application, as before the first present, gives an empty frame;
  // otherwise only the top-left width x height is copied, row by row.
  if (screen.width < mApp->mWidth || screen.height < mApp->mHeight) return pixels;
  pixels.reserve(std::size_t(mApp->mWidth) * std::size_t(mApp->mHeight));
  for (int32_t y = 0; y < mApp->mHeight; ++y)
    for (int32_t x = 0; x < mApp->mWidth; ++x) pixels.push_back(screen.argb(x, y));
  return pixels;
}

bool AppHarness::WriteFramePng(const std::string& path) const {
  const std::vector<uint32_t> pixels = Frame();
  // With no frame, no file is written.
  if (pixels.empty()) return false;
  return WritePng(path, mApp->mWidth, mApp->mHeight, pixels);
}

bool ReadPng(const std::string& path, int32_t* width, int32_t* height,
             std::vector<uint32_t>* pixels) {
  const std::unique_ptr<ImageLib::Image> image = ImageLib::LoadImage(path, false);
  // On failure the outputs are left unchanged.
  if (image == nullptr) return false;
  *width = image->mWidth;
  *height = image->mHeight;
  pixels->assign(image->mBits, image->mBits + std::size_t(image->mWidth) * image->mHeight);
  return true;
}

bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels) {
  // The pixel count must match exactly: 320 x 240 needs 76800 pixels.
  if (pixels.size() != std::size_t(width) * std::size_t(height)) return false;
  ImageLib::Image raster;
  raster.mWidth = width;
  raster.mHeight = height;
  // Lends the vector's storage instead of copying it; the pointer is cleared afterwards so raster
  // no longer refers to it when destroyed.
  raster.mBits = const_cast<uint32_t*>(pixels.data());
  const bool written = ImageLib::WritePng(path, raster);
  raster.mBits = nullptr; // lent
  return written;
}

} // namespace testsupport
