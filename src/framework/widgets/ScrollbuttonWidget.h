#pragma once

#include <cstdint>

#include "framework/widgets/ButtonWidget.h"

namespace Kit {

// The arrow button at each end of a scroll bar.
class ScrollbuttonWidget : public ButtonWidget {
public:
  // Arrow type 0 takes the direction from the id (0 up or left, else down or
  // right); 1 up, 2 down, 3 left, 4 right.
  ScrollbuttonWidget(int32_t id, ButtonListener* buttonListener, int32_t type = 0);

  void Draw(Graphics* g) override;

  bool mHorizontal = false;
  int32_t mType;
};

} // namespace Kit
