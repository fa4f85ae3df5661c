#pragma once

#include "framework/graphics/NativeDisplay.h"
#include "platform/sync.h"

namespace Kit {

class AppBase;

// The display. Its lock is the one both the main and the cursor thread take:
// it guards the surfaces, the display's images and the application's image
// collections, and the same thread may take it again.
class DDInterface : public NativeDisplay {
public:
  explicit DDInterface(AppBase* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  AppBase* mApp;      // the owner
  bool mIs3D = false; // drawing on the screen goes through the 3D renderer
  platform::CriticalSection mCritSect;
};

} // namespace Kit
