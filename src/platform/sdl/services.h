#pragma once
// What the SDL backend puts in the service tables. Internal to it.
#include "platform/ddraw/Frame.h"
#include "platform/desktop.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace platform::sdl {

int message_box(window::Handle owner, const char* text, const char* caption, unsigned type,
                const std::vector<std::string>& labels);
desktop::Mode desktop_mode();

bool screen_client_area(window::Handle w, int* x, int* y, int* width, int* height);
void screen_show(const ddraw::Frame& frame);
void screen_present(window::Handle w, bool wait_vblank);
void screen_set_full_screen(window::Handle w, int width, int height);
ddraw::ScreenCapture screen_read_back(int part, window::Handle w);

} // namespace platform::sdl
