#include "framework/graphics/DDInterface.h"

namespace Kit {

DDInterface::DDInterface(AppBase* app) : mApp(app) {}

DDInterface::~DDInterface() = default;

} // namespace Kit
