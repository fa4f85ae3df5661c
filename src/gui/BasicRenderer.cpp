#include "gui/BasicRenderer.h"

#include "logic/Obj.h"

namespace vorsk::zv::gui {

BasicRenderer::~BasicRenderer() = default;

boost::weak_ptr<logic::Obj> BasicRenderer::get_obj() const { return boost::weak_ptr<logic::Obj>(); }

} // namespace vorsk::zv::gui
