/*
 * Asks the running application whether it draws with 3-D acceleration.
 */
#include "gui/ThreeD.h"

#include "framework/app/AppBase.h"

namespace vorsk::zv::gui {

bool is_3d_drawing() {
  return Kit::gApplication != nullptr && Kit::gApplication->Is3DAccelerated();
}

} // namespace vorsk::zv::gui
