#include "gui/BasicRenderer.h"

#include <atomic>

#include "logic/Obj.h"

namespace vorsk::zv::gui {

namespace {
// Atomic, as the other live counts: cheap, and no thread rule to keep.
std::atomic<int> live_renderers{0};
} // namespace

BasicRenderer::BasicRenderer(GameDesktop* desktop, int layer) : desktop_(desktop), layer_(layer) {
  live_renderers.fetch_add(1, std::memory_order_relaxed);
}

BasicRenderer::~BasicRenderer() { live_renderers.fetch_sub(1, std::memory_order_relaxed); }

int BasicRenderer::live_count() { return live_renderers.load(std::memory_order_relaxed); }

boost::weak_ptr<logic::Obj> BasicRenderer::get_obj() const { return boost::weak_ptr<logic::Obj>(); }

} // namespace vorsk::zv::gui
