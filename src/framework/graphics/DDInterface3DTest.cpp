#include "framework/app/AppBase.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"

namespace Kit {

void DDInterface::TesterDeleter::operator()(D3DTester* tester) const { delete tester; }

bool DDInterface::Run3DTest(platform::window::Handle window) {
  // Once in the display's life.
  if (mD3DTester != nullptr) return false;
  if (!mApp->mTest3D && !mApp->mAutoEnable3D) return false;
  mD3DTester.reset(new D3DTester());
  mD3DTester->mMinVidMemory = static_cast<uint32_t>(mApp->mMinVidMemory3D);
  mD3DTester->mRecVidMemory = static_cast<uint32_t>(mApp->mRecommendedVidMemory3D);
  mD3DTester->TestD3D(window, mDD7);
  const bool failed = !mD3DTester->mFailureReason.empty();
  const bool warned = !mD3DTester->mWarning.empty();
  if (mApp->mAutoEnable3D && !failed && !warned) mIs3D = true;
  if (failed) mIs3D = false;
  // A cached warning leaves the player's own choice standing; a new one does not.
  if (mD3DTester->mResultsChanged && (failed || warned)) mIs3D = false;
  return true;
}

} // namespace Kit
