#pragma once
// Whether the application draws with 3-D acceleration: shadows, rotations,
// scaled and sub-pixel spots and the level's animated sprites show only then.

namespace vorsk::zv::gui {

// False without an application.
bool is_3d_drawing();

} // namespace vorsk::zv::gui
