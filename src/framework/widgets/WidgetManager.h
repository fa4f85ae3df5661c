#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <vector>

#include "framework/widgets/WidgetContainer.h"

namespace Kit {

class AppBase;
class MemoryImage;

// One pushed modal layer and what it replaced.
struct ModalLayer {
  Widget* mBaseModalWidget = nullptr;
  Widget* mPrevBaseModalWidget = nullptr;
  Widget* mPrevFocusWidget = nullptr;
  FlagsModifier mPrevBelowModalFlagsMod;
};

struct DeferredOverlay {
  Widget* mWidget = nullptr;
  int32_t mPriority = 0;
};

// The root of the widget tree: turns window input into widget calls, runs
// the update pass every frame and draws dirty top-level widgets into the
// screen image. It is its own manager. Input operations answer true.
class WidgetManager : public WidgetContainer {
public:
  explicit WidgetManager(AppBase* app);
  ~WidgetManager() override;

  void ResizeScreen(int32_t width, int32_t height);
  // Each answers the manager's own dirty flag afterwards.
  bool UpdateFrame();
  bool UpdateFrameFractional(float fraction);
  // Answers whether any widget was drawn.
  bool DrawScreen();
  void MarkAllDirty();

  bool MouseMove(int32_t x, int32_t y);
  bool MouseDrag(int32_t x, int32_t y);
  bool MouseDown(int32_t x, int32_t y, int32_t clickCount);
  bool MouseUp(int32_t x, int32_t y, int32_t clickCount);
  bool MouseExit();
  bool MouseWheel(int32_t delta);
  bool KeyChar(char c);
  bool KeyDown(int32_t key);
  bool KeyUp(int32_t key);

  void GainFocus();
  void LoseFocus();
  void ReleaseMouseButtons();
  void SetFocus(Widget* widget);
  // Strips a widget of its over, capture, focus and modal roles.
  void DisableWidget(Widget* widget);
  void RehupMouse();
  void UpdateMouseOver(int32_t x, int32_t y);

  void AddBaseModal(Widget* widget, const FlagsModifier& belowModalFlagsMod);
  void AddBaseModalDefault(Widget* widget);
  void RemoveBaseModal(Widget* widget);
  void SetBaseModal(Widget* widget, const FlagsModifier& belowModalFlagsMod);

  void AddPopup(Widget* widget);
  void RemovePopup();

  void FlushDeferredOverlays(int32_t limit);

  // The widget flags, with the lost-focus modifier while the window is
  // inactive.
  int32_t GetWidgetFlags() const;
  TraversalFlags InitialFlags() const;
  bool IsKeyDown(int32_t key) const;
  Widget* GetEnabledWidgetAt(int32_t x, int32_t y, int32_t* widgetX, int32_t* widgetY);

  Widget* mDefaultTab = nullptr; // takes Tab typed with Ctrl held
  Graphics* mCurG = nullptr;     // only during DrawScreen
  AppBase* mApp;
  MemoryImage* mImage = nullptr; // target of DrawScreen
  Widget* mPopupCommandWidget = nullptr;
  std::vector<DeferredOverlay> mDeferredOverlayWidgets;
  int32_t mMinDeferredOverlayPriority = INT_MAX;
  bool mHasFocus = true;
  Widget* mFocusWidget = nullptr;
  Widget* mLastDownWidget = nullptr; // the mouse holder
  Widget* mOverWidget = nullptr;
  Widget* mBaseModalWidget = nullptr;
  FlagsModifier mLostFocusFlagsMod;
  FlagsModifier mBelowModalFlagsMod;
  FlagsModifier mDefaultBelowModalFlagsMod{0, WidgetFlags::AllowMouse | WidgetFlags::AllowFocus};
  std::list<ModalLayer> mPreModalInfoList;
  bool mMouseIn = false;
  int32_t mLastMouseX = 0;
  int32_t mLastMouseY = 0;
  int32_t mDownButtons = 0;       // held by the mouse holder: 1 left, 2 right, 4 middle
  int32_t mActualDownButtons = 0; // physically down
  int32_t mLastInputUpdateCnt = 0;
  bool mKeyDown[255] = {};
  int32_t mLastDownButtonId = 0; // 1 left, -1 right, 2 middle
  int32_t mWidgetFlags = WidgetFlags::Update | WidgetFlags::Draw | WidgetFlags::Clip |
                         WidgetFlags::AllowMouse | WidgetFlags::AllowFocus;

private:
  void SendMouseUps(Widget* widget, int32_t buttons);
  void EnterWidget(Widget* widget);
  void LeaveWidget(Widget* widget);
  void MarkAllDirty(WidgetContainer* container);
};

} // namespace Kit
