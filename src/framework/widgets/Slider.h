#pragma once

#include <cstdint>

#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"

namespace Kit {

class Image;

// A horizontal slider: a three-part track image and a thumb image, with a
// value from 0 to 1.
class Slider : public Widget {
public:
  Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener);

  // No clamping, no report.
  virtual void SetValue(double value);
  virtual bool ReservedQuery();

  int32_t GetThumbX();

  void Draw(Graphics* g) override;
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  void MouseMoved(int32_t x, int32_t y) override;
  void MouseLeft() override;
  void MouseDragged(int32_t x, int32_t y) override;
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;

  SliderListener* mListener; // not owned
  double mVal = 0.0;
  int32_t mId;
  Image* mTrackImage; // not owned
  Image* mThumbImage; // not owned
  bool mDragging = false;
  int32_t mRelX = 0; // where on the thumb it was taken
};

} // namespace Kit
