#include "framework/graphics/DDInterface.h"

#include "framework/graphics/D3DInterface.h"

namespace Kit {

DDInterface::DDInterface(AppBase* app) : mApp(app), mD3DInterface(new D3DInterface()) {}

DDInterface::~DDInterface() { delete mD3DInterface; }

void DDInterface::RemoveTextures(MemoryImage* image) { mD3DInterface->RemoveTextures(image); }

} // namespace Kit
