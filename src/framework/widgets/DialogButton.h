#pragma once

#include <cstdint>

#include "framework/widgets/ButtonWidget.h"

namespace Kit {

// The dialogs' button: one box image stretched as a nine-part box, the label
// tinted by the label colours.
class DialogButton : public ButtonWidget {
public:
  DialogButton(Image* componentImage, int32_t id, ButtonListener* listener);

  void Draw(Graphics* g) override;

  Image* mComponentImage;  // not owned
  int32_t mTranslateX = 1; // how far the down look moves
  int32_t mTranslateY = 1;
  int32_t mTextOffsetX = 0;
  int32_t mTextOffsetY = 0;
};

} // namespace Kit
