#pragma once
// A frame of one size shown whole in an output of another: scaled by one
// factor so that it fits, centred, with bars on the two sides left over.
// The screen draws through it and the pointer is mapped back through it, so
// a click lands on what is drawn under it.
#include "platform/messages.h"

namespace platform {

struct Letterbox {
  int frame_width = 0;
  int frame_height = 0;
  // Where the frame lies in the output; empty when either size is.
  window::Rect shown;
};

Letterbox fit_frame(int frame_width, int frame_height, int output_width, int output_height);

// The frame pixel under an output pixel; off the frame on the bars. A point
// passes unchanged through an empty letterbox.
window::Point frame_point(const Letterbox& box, window::Point output);
// The output pixel that shows a frame pixel's centre.
window::Point output_point(const Letterbox& box, window::Point frame);

} // namespace platform
