// The widget manager's two passes, one core.
// Aims: an update pass over 1,000 widgets <= 50 us; a draw pass of 200 small
// widgets with 10 of them dirty onto an 800 x 600 32-bit screen <= 0.3 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "support/AppWithDisplay.h"

namespace {

// A small opaque panel: a fill and an outline, as a button or a field draws.
class Panel : public Kit::Widget {
public:
  void Draw(Kit::Graphics* g) override {
    g->SetColor(Kit::Color(90, 120, 150));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Kit::Color(0, 0, 0));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
  }
};

void UpdatePass(benchmark::State& state) {
  Kit::WidgetManager manager(nullptr);
  manager.ResizeScreen(800, 600);
  std::vector<std::unique_ptr<Panel>> panels;
  for (int i = 0; i < 1000; ++i) {
    panels.push_back(std::make_unique<Panel>());
    panels.back()->Resize((i % 40) * 20, (i / 40) * 20, 18, 18);
    manager.AddWidget(panels.back().get());
  }
  for (auto _ : state) benchmark::DoNotOptimize(manager.UpdateFrame());
  manager.RemoveAllWidgets(false, false);
}
BENCHMARK(UpdatePass)->Unit(benchmark::kMicrosecond);

void DrawPassTenDirty(benchmark::State& state) {
  testsupport::AppWithDisplay app(testsupport::PixelLayout::Xrgb8888);
  Kit::MemoryImage screen(&app.app);
  screen.Create(800, 600);
  screen.GetBits();
  Kit::WidgetManager manager(&app.app);
  manager.ResizeScreen(800, 600);
  manager.mImage = &screen;
  std::vector<std::unique_ptr<Panel>> panels;
  // 20 x 10 panels of 36 x 24 in a grid, none overlapping.
  for (int i = 0; i < 200; ++i) {
    panels.push_back(std::make_unique<Panel>());
    panels.back()->Resize((i % 20) * 40, (i / 20) * 60, 36, 24);
    manager.AddWidget(panels.back().get());
  }
  manager.DrawScreen();
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      panels[next]->MarkDirty();
      next = (next + 17) % panels.size();
    }
    benchmark::DoNotOptimize(manager.DrawScreen());
  }
  manager.RemoveAllWidgets(false, false);
}
BENCHMARK(DrawPassTenDirty)->Unit(benchmark::kMicrosecond);

} // namespace
