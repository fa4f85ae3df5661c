#pragma once

#include "framework/graphics/NativeDisplay.h"
#include "platform/sync.h"

namespace Kit {

class AppBase;
class D3DInterface;
class MemoryImage;

// The display. Its lock is the one both the main and the cursor thread take:
// it guards the surfaces, the display's images and the application's image
// collections, and the same thread may take it again.
class DDInterface : public NativeDisplay {
public:
  explicit DDInterface(AppBase* app);
  ~DDInterface() override;
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;

  // Drops the 3D textures made for the image.
  void RemoveTextures(MemoryImage* image);

  AppBase* mApp;               // the owner
  D3DInterface* mD3DInterface; // the renderer; owned
  bool mIs3D = false;          // drawing on the screen goes through the 3D renderer
  platform::CriticalSection mCritSect;
};

} // namespace Kit
