#include "platform/letterbox.h"

#include <cstdint>

namespace platform {

namespace {

// Rounds towards minus infinity: points on the left and top bars map below 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Pixel centres map onto pixel centres: the centre of `from` pixel i lies at
// (i + 1/2) * to / from, and the pixel holding it is the answer.
int scale_pixel(int i, int from, int to) {
  return int(floor_div((2 * std::int64_t(i) + 1) * to, 2 * std::int64_t(from)));
}

} // namespace

Letterbox fit_frame(int frame_width, int frame_height, int output_width, int output_height) {
  Letterbox box;
  box.frame_width = frame_width;
  box.frame_height = frame_height;
  if (frame_width <= 0 || frame_height <= 0 || output_width <= 0 || output_height <= 0) return box;
  int width = output_width, height = output_height;
  // Exact comparison of the two ratios; the side that binds keeps its length
  // and the other is rounded to the nearest pixel.
  if (std::int64_t(output_width) * frame_height <= std::int64_t(output_height) * frame_width)
    height = int((2 * std::int64_t(frame_height) * output_width + frame_width) /
                 (2 * std::int64_t(frame_width)));
  else
    width = int((2 * std::int64_t(frame_width) * output_height + frame_height) /
                (2 * std::int64_t(frame_height)));
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const int left = (output_width - width) / 2;
  const int top = (output_height - height) / 2;
  box.shown = window::Rect{left, top, left + width, top + height};
  return box;
}

window::Point frame_point(const Letterbox& box, window::Point output) {
  if (box.shown.width() <= 0 || box.shown.height() <= 0) return output;
  return window::Point{scale_pixel(output.x - box.shown.left, box.shown.width(), box.frame_width),
                       scale_pixel(output.y - box.shown.top, box.shown.height(), box.frame_height)};
}

window::Point output_point(const Letterbox& box, window::Point frame) {
  if (box.shown.width() <= 0 || box.shown.height() <= 0) return frame;
  return window::Point{box.shown.left + scale_pixel(frame.x, box.frame_width, box.shown.width()),
                       box.shown.top + scale_pixel(frame.y, box.frame_height, box.shown.height())};
}

} // namespace platform
