#pragma once

#include <cstdint>

namespace Kit {

// Hears a dialog's buttons: 1000 yes, OK or the single footer button; 1001 no
// or cancel.
class DialogListener {
public:
  virtual ~DialogListener() = default;

  virtual void DialogButtonPressed(int32_t /*dialogId*/, int32_t /*buttonId*/) {}
  virtual void DialogButtonReleased(int32_t /*dialogId*/, int32_t /*buttonId*/) {}
};

} // namespace Kit
