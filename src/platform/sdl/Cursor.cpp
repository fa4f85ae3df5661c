// Cursors through SDL: the system's shapes, and cursors made from bit planes.
#include "platform/cursor.h"
#include "platform/sdl/services.h"
#include "platform/sdl/windows.h"

#include <vector>

namespace platform::sdl {

namespace {

// Each listed id picks its SDL system shape; any other id, zero included, gets the arrow.
SDL_SystemCursor system_shape(int id) {
  switch (id) {
    case cursor::idc_ibeam:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case cursor::idc_wait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case cursor::idc_cross:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case cursor::idc_sizenwse:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case cursor::idc_sizenesw:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case cursor::idc_sizewe:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case cursor::idc_sizens:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case cursor::idc_sizeall:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case cursor::idc_no:
      return SDL_SYSTEM_CURSOR_NO;
    case cursor::idc_hand:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Reads bit x of row y, most significant bit first, with rows `stride` bytes apart: x = 10 reads
// byte 1 of the row, shifted right by 7 - 2 = 5.
bool bit(const std::vector<std::uint8_t>& plane, int stride, int x, int y) {
  return (plane[std::size_t(y * stride + x / 8)] >> (7 - x % 8)) & 1;
}

// SDL's planes: (data, mask) (1, 1) black, (0, 1) white, (0, 0) transparent,
// (1, 0) inverted; its rows are whole bytes of a width that is a multiple of 8.
SDL_Cursor* from_planes(const window::CursorData& c) {
  // Input rows are padded to whole 16-bit words: width 20 gives (20 + 15) / 16 * 2 = 4 bytes. The
  // output width is rounded up to 8: 20 becomes 24, 3 bytes a row. The added columns keep data 0
  // and mask 0, so they are transparent.
  const int in_stride = (c.width + 15) / 16 * 2;
  const int width = (c.width + 7) / 8 * 8;
  const int out_stride = width / 8;
  std::vector<Uint8> data(std::size_t(out_stride * c.height), 0);
  std::vector<Uint8> mask(data.size(), 0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const bool a = bit(c.and_plane, in_stride, x, y);
      const bool b = bit(c.xor_plane, in_stride, x, y);
      const Uint8 m = Uint8(0x80 >> (x % 8));
      // A clear AND bit means the pixel is drawn, so it gets the SDL mask bit.
      if (!a) mask[std::size_t(y * out_stride + x / 8)] |= m;
      // Data is set where both bits agree. AND 0, XOR 0 becomes black (1, 1); AND 1, XOR 1 becomes
      // inverted (1, 0); AND 0, XOR 1 stays white (0, 1).
      if (a == b) data[std::size_t(y * out_stride + x / 8)] |= m;
    }
  }
  // The hot spot is passed unchanged; padding only adds columns on the right, so it still points
  // at the same pixel.
  return SDL_CreateCursor(data.data(), mask.data(), width, c.height, c.hot_x, c.hot_y);
}

} // namespace

// A null cursor hides the pointer. Otherwise the SDL cursor is made once and cached in `backend`:
// a nonzero system_id picks a system shape, zero builds one from the planes. If creation fails,
// `backend` stays null, the next call tries again, and the pointer is shown with the cursor SDL
// already had.
void show_cursor(window::CursorData* c) {
  if (!ensure_video()) return;
  if (!c) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  if (!c->backend) {
    c->backend =
        c->system_id ? SDL_CreateSystemCursor(system_shape(c->system_id)) : from_planes(*c);
  }
  if (c->backend) SDL_SetCursor(static_cast<SDL_Cursor*>(c->backend));
  SDL_ShowCursor(SDL_ENABLE);
}

// Resetting `backend` lets a later show_cursor build the cursor again instead of using the freed
// one.
void forget_cursor(window::CursorData* c) {
  if (c->backend) SDL_FreeCursor(static_cast<SDL_Cursor*>(c->backend));
  c->backend = nullptr;
}

} // namespace platform::sdl
