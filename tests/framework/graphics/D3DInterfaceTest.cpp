// The renderer's device and scene: limits read from the device, the state a
// scene starts with, the blend and filter switches, failures recorded as text
// and in the registry, and clean-up.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "platform/headless/d3d_control.h"
#include "platform/headless/faults.h"
#include "platform/headless/registry_control.h"
#include "platform/registry.h"
#include "support/D3DScene.h"

namespace {

using namespace platform;
using Kit::Color;
using Kit::DrawMode;
using Kit::Rect;
using testsupport::D3DCallLines;
using testsupport::D3DScene;

// Registry key under the local-machine hive where the renderer records its last failure as the
// "RuntimeError" value; the two helpers below read and delete only that value.
const char kTest3DKey[] = "SOFTWARE\\Orvanel\\Gorvath\\Test3D";

// "<none>" while no value was written.
std::string RuntimeError() {
  registry::Key key = 0;
  if (registry::open_key(registry::hkey_local_machine, kTest3DKey, registry::key_read, &key) != 0)
    return "<none>";
  char text[512] = {};
  uint32_t size = sizeof text, type = 0;
  // The 512-byte buffer bounds what can be read back; size is passed in as the buffer's capacity
  // and comes back as the length of the stored value.
  const registry::Status status = registry::query_value(key, "RuntimeError", &type, text, &size);
  registry::close_key(key);
  if (status != registry::error_success) return "<none>";
  // A value of the wrong type is reported as a test failure, but its bytes are still returned so
  // the text comparison that follows can show them.
  EXPECT_EQ(registry::reg_sz, type);
  // The string is built from the reported size, not from the first NUL, so it holds the bytes the
  // registry returned.
  return std::string(text, size);
}

// Each failure case calls this first, so a text left by an earlier case cannot make a later
// comparison pass. A key that cannot be opened means there is nothing to delete, so the function
// returns quietly.
void ForgetRuntimeError() {
  registry::Key key = 0;
  // Deleting a value needs write rights, hence all-access rather than read.
  if (registry::open_key(registry::hkey_local_machine, kTest3DKey, registry::key_all_access,
                         &key) != 0)
    return;
  registry::delete_value(key, "RuntimeError");
  registry::close_key(key);
}

// Starts from a default device profile and lets a captureless lambda, which converts to this
// function pointer, change a few fields. This keeps each table row a single expression. change
// must not be null.
headless::D3DProfile Profile(void (*change)(headless::D3DProfile&)) {
  headless::D3DProfile p;
  change(p);
  return p;
}

TEST(D3DInterface, TextureLimitsAndFormatsComeFromTheDevice) {
  struct Case {
    const char* name;
    headless::D3DProfile profile;
    int minW, minH, maxW, maxH, aspect, formats;
  };
  // Rows with no maximum fall back to 64 for every size and to an aspect ratio of 1. The format
  // mask is 15 by default, 7 when the bit of value 8 is dropped for lack of palette alpha, and 5
  // when the profile offers only formats 1 | 4.
  const Case cases[] = {
      {"default: capped at 1024, any ratio", {}, 1, 1, 1024, 1024, 65536, 15},
      {"no maximum reported", Profile([](auto& p) { p.max_texture = 0; }), 64, 64, 64, 64, 1, 15},
      {"minimum 0 raised to 1", Profile([](auto& p) {
         p.max_texture = 256;
         p.min_texture = 0;
       }),
       1, 1, 256, 256, 65536, 15},
      {"aspect ratio 2", Profile([](auto& p) { p.max_aspect = 2; }), 1, 1, 1024, 1024, 2, 15},
      {"no palette alpha: no palettised textures",
       Profile([](auto& p) { p.alpha_palette = false; }), 1, 1, 1024, 1024, 65536, 7},
      {"only 8888 and 565", Profile([](auto& p) { p.formats = 1 | 4; }), 1, 1, 1024, 1024, 65536,
       5},
  };
  for (const Case& c : cases) {
    // All rows share one loop, so the row name labels any failure.
    SCOPED_TRACE(c.name);
    // A new scene per row re-reads the device, so the globals reflect only this row's profile.
    D3DScene scene(c.profile);
    ASSERT_TRUE(scene.initialised);
    EXPECT_EQ(c.minW, Kit::gMinTextureWidth);
    EXPECT_EQ(c.minH, Kit::gMinTextureHeight);
    EXPECT_EQ(c.maxW, Kit::gMaxTextureWidth);
    EXPECT_EQ(c.maxH, Kit::gMaxTextureHeight);
    EXPECT_EQ(c.aspect, Kit::gMaxTextureAspectRatio);
    EXPECT_EQ(c.formats, Kit::gSupportedTextureFormats);
  }
}

// Recording starts before the scene is built, so the calls made by Init are captured.
TEST(D3DInterface, ANewRendererStartsAt64By64AndInitClearsTheViewportOfTheWindow) {
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  {
    // The 200 x 150 window yields a viewport equal to its client area and a clear to opaque black
    // (alpha 0xff).
    D3DScene scene({}, 200, 150);
    ASSERT_TRUE(scene.initialised);
    EXPECT_EQ((std::vector<std::string>{"SetViewport(0, 0, 200, 150)", "Clear(0, 0x1, #ff000000)"}),
              D3DCallLines({"SetViewport", "Clear"}));
    // The frame starts black over the whole client area.
    const std::vector<uint32_t> pixels = scene.Pixels();
    // Alpha is masked off, so only RGB is checked. The index 149 * 200 + 199 = 29999 is the
    // bottom-right pixel: row 149, column 199 of a 200-wide frame.
    EXPECT_EQ(0u, pixels.at(0) & 0xFFFFFF);
    EXPECT_EQ(0u, pixels.at(149 * 200 + 199) & 0xFFFFFF);
  }
  // The limits are shared globals. Constructing a renderer after the scene is gone resets them to
  // 64, 64 and 1 without any Init.
  Kit::D3DInterface fresh;
  EXPECT_EQ(64, Kit::gMinTextureWidth);
  EXPECT_EQ(64, Kit::gMaxTextureHeight);
  EXPECT_EQ(1, Kit::gMaxTextureAspectRatio);
}

TEST(D3DInterface, AFailingInitStepIsRecordedAsTextAndInTheRegistry) {
  struct Case {
    const char* fault;
    std::string text;
  };
  // The text is "<step> <argument>: <error name>". The GetCaps step has an empty label, so its
  // text starts with ": ".
  const Case cases[] = {
      {"ddraw.QueryInterface:IID_IDirect3D7", "QueryInterface IID_IDirect3D7: DDERR_INVALIDOBJECT"},
      {"d3d.CreateDevice", "CreateDevice IID_IDirect3DHALDevice: DDERR_INVALIDOBJECT"},
      {"d3d.GetCaps", ": DDERR_INVALIDOBJECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ForgetRuntimeError();
    // The step's first call fails with DDERR_INVALIDOBJECT, so Init stops at exactly that step.
    faults::inject(c.fault, 1, uint32_t(DDERR_INVALIDOBJECT));
    D3DScene scene;
    EXPECT_FALSE(scene.initialised);
    // The same text must land both in the global and in the registry value.
    EXPECT_EQ(c.text, Kit::gD3DLastError);
    EXPECT_EQ(c.text, RuntimeError());
    // What was obtained goes with Cleanup.
    scene.renderer->Cleanup();
    EXPECT_EQ(0, headless::d3d_live_objects().devices);
  }
}

TEST(D3DInterface, TheFirstDrawingCallBeginsTheSceneWithItsWholeState) {
  // The scene is built before recording starts, so only the calls of the first drawing are
  // captured.
  D3DScene scene;
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  scene.renderer->FillRect(Rect(1, 2, 3, 4), Color(10, 20, 30, 255), DrawMode::Normal);
  std::vector<std::string> first =
      D3DCallLines({"SetRenderTarget", "BeginScene", "SetRenderState", "SetTextureStageState"});
  ASSERT_FALSE(first.empty());
  // The render target's surface argument varies from run to run, so only the call's name and its
  // trailing flags of 0 are checked, and then the line is removed.
  EXPECT_EQ(0u, first[0].find("SetRenderTarget(")) << first[0];
  EXPECT_NE(std::string::npos, first[0].find(", 0)")) << "flags 0: " << first[0];
  first.erase(first.begin());
  // This order is the full scene state sent once by the first drawing call. The blend pair appears
  // twice because the scene's defaults come first and then the call's own mode.
  const std::vector<std::string> expected = {
      "BeginScene()",
      "SetRenderState(ALPHABLENDENABLE, 1)",
      "SetRenderState(SRCBLEND, 5)",
      "SetRenderState(DESTBLEND, 6)",
      "SetRenderState(LIGHTING, 0)",
      "SetTextureStageState(0, MINFILTER, 1)",
      "SetTextureStageState(0, MAGFILTER, 1)",
      "SetTextureStageState(0, MIPFILTER, 1)",
      "SetTextureStageState(0, ALPHAOP, 4)",
      "SetTextureStageState(0, ADDRESSU, 3)",
      "SetTextureStageState(0, ADDRESSV, 3)",
      "SetRenderState(DITHERENABLE, 0)",
      "SetRenderState(SPECULARENABLE, 0)",
      "SetRenderState(ZWRITEENABLE, 0)",
      "SetRenderState(ZENABLE, 0)",
      "SetRenderState(CULLMODE, 1)",
      // The drawing call's own blend.
      "SetRenderState(SRCBLEND, 5)",
      "SetRenderState(DESTBLEND, 6)",
  };
  EXPECT_EQ(expected, first);
  EXPECT_TRUE(scene.renderer->mSceneBegun);

  headless::clear_d3d_calls();
  // Additive differs from Normal only in the destination factor (2 instead of 6). A second draw
  // therefore sends just that pair, with no BeginScene and no stage states.
  scene.renderer->FillRect(Rect(1, 2, 3, 4), Color(10, 20, 30, 255), DrawMode::Additive);
  EXPECT_EQ(
      (std::vector<std::string>{"SetRenderState(SRCBLEND, 5)", "SetRenderState(DESTBLEND, 2)"}),
      D3DCallLines({"SetRenderTarget", "BeginScene", "SetRenderState", "SetTextureStageState"}))
      << "the scene's state is sent once";

  // Flush ends the scene and clears mSceneBegun. A second Flush with no scene open must emit no
  // EndScene.
  scene.renderer->Flush();
  EXPECT_FALSE(scene.renderer->mSceneBegun);
  headless::clear_d3d_calls();
  scene.renderer->Flush();
  EXPECT_TRUE(D3DCallLines({"EndScene"}).empty()) << "no scene, nothing to end";
}

TEST(D3DInterface, SetupDrawModeAddsForEveryModeButNormal) {
  D3DScene scene;
  // PreDraw begins the scene first, so the recorded calls are only SetupDrawMode's own.
  ASSERT_TRUE(scene.renderer->PreDraw());
  headless::record_d3d_calls(true);
  // Mode 0 gives destination factor 6; modes 1 and 7 both give 2. Every call sends both factors,
  // even when they have not changed.
  for (const auto& [mode, dest] : {std::pair{0, "6"}, std::pair{1, "2"}, std::pair{7, "2"}}) {
    headless::clear_d3d_calls();
    scene.renderer->SetupDrawMode(mode);
    EXPECT_EQ((std::vector<std::string>{"SetRenderState(SRCBLEND, 5)",
                                        std::string("SetRenderState(DESTBLEND, ") + dest + ")"}),
              D3DCallLines())
        << mode;
  }
}

TEST(D3DInterface, TheFilterIsSetOnlyWhenItChanges) {
  D3DScene scene;
  ASSERT_TRUE(scene.renderer->PreDraw());
  // SetLinearFilter is static and acts on the device it is given, so the renderer's device is
  // taken out directly.
  platform::d3d::Direct3DDevice7* device = scene.renderer->mD3DDevice;
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  Kit::D3DInterface::SetLinearFilter(device, false);
  EXPECT_TRUE(D3DCallLines().empty()) << "a scene starts with point filtering";
  // Only the first true sends the three filter calls. The repeated true sends nothing, because the
  // value is unchanged.
  Kit::D3DInterface::SetLinearFilter(device, true);
  Kit::D3DInterface::SetLinearFilter(device, true);
  EXPECT_EQ((std::vector<std::string>{"SetTextureStageState(0, MINFILTER, 2)",
                                      "SetTextureStageState(0, MAGFILTER, 2)",
                                      "SetTextureStageState(0, MIPFILTER, 2)"}),
            D3DCallLines());
  headless::clear_d3d_calls();
  // The second SetTextureStageState call fails. All three calls are still made, gLinearFilter
  // takes the requested value anyway, and the error text is labelled "Point".
  faults::inject("d3d.SetTextureStageState", 2, uint32_t(DDERR_INVALIDOBJECT));
  Kit::D3DInterface::SetLinearFilter(device, false);
  EXPECT_EQ(3u, D3DCallLines().size()) << "a failure does not stop the other two";
  EXPECT_FALSE(Kit::gLinearFilter) << "the value is taken even when a call failed";
  EXPECT_EQ("SetTextureStageState Point: DDERR_INVALIDOBJECT", Kit::gD3DLastError);

  // The next scene starts with point filtering again.
  Kit::D3DInterface::SetLinearFilter(device, true);
  // Ending the scene and beginning a new one resets the filter to point, so gLinearFilter reads
  // false again.
  scene.renderer->Flush();
  ASSERT_TRUE(scene.renderer->PreDraw());
  EXPECT_FALSE(Kit::gLinearFilter);
}

TEST(D3DInterface, NothingIsDrawnAndNoSceneBegunWhileMinimized) {
  D3DScene scene;
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  // Every drawing entry point below is tried while minimised. None may reach the device, begin a
  // scene or upload the image's texture.
  scene.host.app.mMinimized = true;
  const uint32_t white[] = {0xFFFFFFFF};
  Kit::MemoryImage image(&scene.host.app);
  image.SetBits(white, 1, 1, true);
  const Kit::Point triangle[] = {{0, 0}, {5, 0}, {0, 5}};
  const Kit::TriangleVertex corners[3] = {{0, 0, 0, 0, 0}, {5, 0, 1, 0, 0}, {0, 5, 0, 1, 0}};
  Kit::Matrix3 identity;
  scene.renderer->FillRect(Rect(0, 0, 5, 5), Color::White, DrawMode::Normal);
  scene.renderer->DrawLine(0, 0, 5, 5, Color::White, DrawMode::Normal);
  scene.renderer->FillPolygon(triangle, 3, nullptr, Color::White, DrawMode::Normal, 0, 0);
  scene.renderer->Blit(&image, 2, 2, Rect(0, 0, 1, 1), Color::White, DrawMode::Normal, false);
  scene.renderer->BlitMatrix(&image, nullptr, Color::White, DrawMode::Normal, Rect(0, 0, 1, 1),
                             identity, false, 3, 3, true);
  scene.renderer->BlitTriangles(corners, 1, Color::White, DrawMode::Normal, &image, 0, 0, false);
  EXPECT_TRUE(D3DCallLines().empty());
  EXPECT_FALSE(scene.renderer->mSceneBegun);
  EXPECT_EQ(nullptr, image.mTextureData) << "not even uploaded";

  // Once the flag is cleared, the next draw begins a scene, so being minimised leaves nothing
  // behind.
  scene.host.app.mMinimized = false;
  scene.renderer->FillRect(Rect(0, 0, 5, 5), Color::White, DrawMode::Normal);
  EXPECT_TRUE(scene.renderer->mSceneBegun);
}

TEST(D3DInterface, ARefusedRenderTargetIsFlaggedWithoutTextAndTriedAgain) {
  D3DScene scene;
  ForgetRuntimeError();
  Kit::gD3DLastError.clear();
  headless::record_d3d_calls(true);
  headless::clear_d3d_calls();
  // Only the first SetRenderTarget fails, with DDERR_SURFACELOST. The draw is skipped, the flag is
  // set, and no text is produced.
  faults::inject("d3d.SetRenderTarget", 1, uint32_t(DDERR_SURFACELOST));
  scene.renderer->FillRect(Rect(0, 0, 5, 5), Color::White, DrawMode::Normal);
  EXPECT_TRUE(Kit::gD3DRenderTargetFailed);
  EXPECT_FALSE(scene.renderer->mSceneBegun);
  EXPECT_TRUE(D3DCallLines({"DrawPrimitive", "BeginScene"}).empty());
  EXPECT_EQ("", Kit::gD3DLastError);
  EXPECT_EQ("<none>", RuntimeError());

  // The retry succeeds, clears the flag and draws exactly once.
  scene.renderer->FillRect(Rect(0, 0, 5, 5), Color::White, DrawMode::Normal);
  EXPECT_FALSE(Kit::gD3DRenderTargetFailed);
  EXPECT_EQ(1u, D3DCallLines({"DrawPrimitive"}).size());
}

// Every failure is recorded, but the registry's file is written by the pump,
// not by each failing call.
TEST(D3DInterface, ABurstOfFailuresKeepsTheLastTextAndLeavesTheFileToThePump) {
  D3DScene scene;
  // Flushing first makes the file match the current registry, so any later difference can only
  // come from the failures.
  ASSERT_TRUE(registry::flush_if_changed());
  const std::string file = headless::registry_file();
  const auto contents = [&file] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = contents();
  // Calls 1 to 40 fail with DDERR_INVALIDOBJECT and call 41 with DDERR_SURFACELOST. After 41
  // draws, the kept text must be the last failure's.
  for (int i = 1; i <= 40; ++i)
    faults::inject("d3d.DrawPrimitive", i, uint32_t(DDERR_INVALIDOBJECT));
  faults::inject("d3d.DrawPrimitive", 41, uint32_t(DDERR_SURFACELOST));
  for (int i = 0; i < 41; ++i)
    scene.renderer->FillRect(Rect(0, 0, 5, 5), Color::White, DrawMode::Normal);
  EXPECT_EQ("DrawPrimitive (Rect): DDERR_SURFACELOST", Kit::gD3DLastError);
  EXPECT_EQ("DrawPrimitive (Rect): DDERR_SURFACELOST", RuntimeError());
  // Forty-one recorded failures leave the file untouched until the explicit flush below.
  EXPECT_EQ(before, contents()) << "no file write per failure";
  ASSERT_TRUE(registry::flush_if_changed());
  EXPECT_NE(std::string::npos, contents().find("DDERR_SURFACELOST"));

  // The scene's end clears the text; the registry keeps it.
  scene.renderer->Flush();
  EXPECT_EQ("", Kit::gD3DLastError);
  EXPECT_EQ("DrawPrimitive (Rect): DDERR_SURFACELOST", RuntimeError());
}

TEST(D3DInterface, CleanupDropsEveryTextureAndTheDeviceAndCanInitAgain) {
  D3DScene scene;
  const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00};
  Kit::MemoryImage a(&scene.host.app), b(&scene.host.app);
  // Two images of 2 x 1 and 1 x 1 give two textures, so Cleanup has more than one to drop.
  a.SetBits(pixels, 2, 1, true);
  b.SetBits(pixels, 1, 1, true);
  scene.renderer->Blit(&a, 0, 0, Rect(0, 0, 2, 1), Color::White, DrawMode::Normal, false);
  scene.renderer->Blit(&b, 0, 0, Rect(0, 0, 1, 1), Color::White, DrawMode::Normal, false);
  ASSERT_NE(nullptr, a.mTextureData);
  ASSERT_NE(nullptr, b.mTextureData);
  EXPECT_EQ(1, headless::d3d_live_objects().devices);

  scene.renderer->Cleanup();
  EXPECT_EQ(nullptr, a.mTextureData);
  EXPECT_EQ(nullptr, b.mTextureData);
  EXPECT_TRUE(scene.renderer->mTexturedImages.empty());
  EXPECT_FALSE(scene.renderer->mSceneBegun);
  // total() counts every live object, so textures and surfaces must be gone as well, not only the
  // device.
  EXPECT_EQ(0, headless::d3d_live_objects().total());

  ASSERT_TRUE(scene.renderer->Init(&scene.display()));
  scene.renderer->Blit(&a, 0, 0, Rect(0, 0, 2, 1), Color::White, DrawMode::Normal, false);
  ASSERT_NE(nullptr, a.mTextureData) << "uploaded again at the next draw";
  const std::vector<uint32_t> drawn = scene.Pixels();
  // The first two source pixels, 0xFFFF0000 and 0xFF00FF00, come back with alpha masked off: red,
  // then green. This shows the re-uploaded texture holds the image's data.
  EXPECT_EQ(0xFF0000u, drawn.at(0) & 0xFFFFFF);
  EXPECT_EQ(0x00FF00u, drawn.at(1) & 0xFFFFFF);
}

} // namespace
