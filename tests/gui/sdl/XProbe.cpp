// What a player sees and does on a virtual X display, for the shell smoke
// tests: the real screen (not SDL's idea of it) compared with the game's own
// frame as it would show letterboxed, and a real click on a frame point where
// the display shows it.
//   x_probe shows <frame.png>          0 when the display shows the frame
//   x_probe click <w> <h> <x> <y>      clicks frame point x,y of a w x h frame
#include "platform/letterbox.h"
#include "platform/sdl/XDisplay.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};

Frame read_png(const std::string& path) {
  Frame f;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return f;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return f;
  f.width = int(image.width);
  f.height = int(image.height);
  f.rgb.resize(std::size_t(f.width) * std::size_t(f.height));
  for (std::size_t i = 0; i < f.rgb.size(); ++i)
    f.rgb[i] = std::uint32_t(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
  return f;
}

bool close_to(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

// Frame pixels on a grid, each looked up where the fit puts it; the share
// that match leaves room for what moves (effects, the hovered button).
int shows(const std::string& path) {
  const Frame frame = read_png(path);
  const xdisplay::Image screen = xdisplay::root_image();
  if (frame.rgb.empty() || screen.pixels.empty()) {
    std::fprintf(stderr, "x_probe: no frame (%s) or no display\n", path.c_str());
    return 2;
  }
  const platform::Letterbox box =
      platform::fit_frame(frame.width, frame.height, screen.width, screen.height);
  int seen = 0, same = 0;
  for (int y = 4; y < frame.height; y += 8)
    for (int x = 4; x < frame.width; x += 8) {
      const platform::window::Point at = platform::output_point(box, {x, y});
      ++seen;
      same += close_to(screen.at(at.x, at.y), frame.rgb[std::size_t(y) * frame.width + x]);
    }
  std::printf("x_probe: %d of %d points of the frame show where they belong on %dx%d\n", same, seen,
              screen.width, screen.height);
  return same * 10 >= seen * 9 ? 0 : 1;
}

int click(int width, int height, int x, int y) {
  const xdisplay::Image screen = xdisplay::root_image();
  if (screen.pixels.empty()) return 2;
  const platform::Letterbox box = platform::fit_frame(width, height, screen.width, screen.height);
  const platform::window::Point at = platform::output_point(box, {x, y});
  std::printf("x_probe: frame point %d,%d is clicked at %d,%d\n", x, y, at.x, at.y);
  return xdisplay::click_at(at.x, at.y) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "shows" && argc == 3) return shows(argv[2]);
  if (what == "click" && argc == 6)
    return click(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr, "usage: x_probe shows <frame.png> | click <w> <h> <x> <y>\n");
  return 2;
}
