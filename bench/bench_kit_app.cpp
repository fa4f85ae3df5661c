// One cycle of the application's loop on the headless platform, one core.
// Aims: an update of 50 widgets, a redraw of a full-screen dirty widget
// drawing an 800 x 600 32-bit image and its present <= 1.5 ms; a cycle with
// nothing dirty <= 20 us.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/app/AppHarness.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/backend.h"

namespace {

// Counts its updates; dirty only when asked.
class Ticker : public Kit::Widget {
public:
  void Update() override { ++mTicks; }
  int mTicks = 0;
};

// Covers the screen with one opaque 32-bit image, dirty after every update.
class Picture : public Kit::Widget {
public:
  void Update() override {
    if (mRedrawEveryUpdate) MarkDirty();
  }
  void Draw(Kit::Graphics* g) override { g->DrawImage(mImage, 0, 0); }
  Kit::Image* mImage = nullptr;
  bool mRedrawEveryUpdate = true;
};

struct Scene {
  explicit Scene(bool dirty) {
    platform::set_backend(platform::Backend::headless);
    testsupport::HarnessOptions options;
    options.width = 800;
    options.height = 600;
    harness = std::make_unique<testsupport::AppHarness>(options);
    Kit::AppBase& app = harness->app();
    image = std::make_unique<Kit::DDImage>(app.mDDInterface);
    image->Create(800, 600);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < 800 * 600; ++i) bits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    image->BitsChanged();
    picture.mImage = image.get();
    picture.mRedrawEveryUpdate = dirty;
    picture.Resize(0, 0, 800, 600);
    app.mWidgetManager->AddWidget(&picture);
    for (int i = 0; i < 50; ++i) {
      tickers[i].Resize((i % 10) * 80, (i / 10) * 100, 10, 10);
      tickers[i].mVisible = false; // updated, never drawn
      app.mWidgetManager->AddWidget(&tickers[i]);
    }
    // Everything drawn once: the first frame of a run.
    harness->RunUpdates(2);
  }
  ~Scene() {
    harness->app().mWidgetManager->RemoveWidget(&picture);
    for (Ticker& t : tickers) harness->app().mWidgetManager->RemoveWidget(&t);
  }

  std::unique_ptr<testsupport::AppHarness> harness;
  std::unique_ptr<Kit::DDImage> image;
  Picture picture;
  Ticker tickers[50];
};

void Cycle(benchmark::State& state, bool dirty) {
  Scene scene(dirty);
  Kit::AppBase& app = scene.harness->app();
  const int32_t drawsBefore = app.mDrawCount;
  for (auto _ : state) {
    app.UpdateFrame();
    benchmark::DoNotOptimize(app.Redraw());
  }
  // A dirty cycle presents every time; a clean one never.
  state.counters["presents/cycle"] =
      double(app.mDrawCount - drawsBefore) / double(state.iterations());
}

void FullScreenDirty(benchmark::State& state) { Cycle(state, true); }
void NothingDirty(benchmark::State& state) { Cycle(state, false); }

BENCHMARK(FullScreenDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(NothingDirty)->Unit(benchmark::kMicrosecond);

} // namespace
