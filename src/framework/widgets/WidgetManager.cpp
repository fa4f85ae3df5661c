/*
 * Runs the root of the widget tree: it turns platform input into widget calls, drives the
 * per-frame update and draw passes and keeps the shared pointer state. Four pointers carry that
 * state: the hovered widget, the widget holding the pressed buttons, the focus widget and the base
 * modal widget. The handlers mostly clear a pointer before calling the widget's leave, release or
 * lost-focus hook, so a hook that re-enters the manager finds the role already empty. Every
 * traversal starts from InitialFlags. A stack of modal layers records what each AddBaseModal
 * replaced, so that RemoveBaseModal can restore it.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/app/AppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"

namespace Kit {

namespace {

// A click count to its button bit: right 2, middle 4, left 1.
int32_t ButtonBit(int32_t clickCount) {
  // -1 and -2 are right, 3 is middle; every other count, 0 included, is left.
  if (clickCount < 0) return 2;
  if (clickCount == 3) return 4;
  return 1;
}

} // namespace

// The manager is its own mWidgetManager, so widgets added directly to it are attached at once.
WidgetManager::WidgetManager(AppBase* app) : mApp(app) { mWidgetManager = this; }

WidgetManager::~WidgetManager() = default;

void WidgetManager::ResizeScreen(int32_t width, int32_t height) {
  mWidth = width;
  mHeight = height;
}

int32_t WidgetManager::GetWidgetFlags() const {
  // While the application is unfocused, the lost-focus modifier weakens the flags for every
  // traversal and hit test.
  return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

TraversalFlags WidgetManager::InitialFlags() const {
  TraversalFlags flags;
  // With no modal widget the walk starts on the over word. Otherwise it uses the under word until
  // the modal widget is reached.
  flags.mIsOver = mBaseModalWidget == nullptr;
  flags.mOverFlags = GetWidgetFlags();
  // The under word is the over word with the current below-modal modifier applied.
  flags.mUnderFlags = mBelowModalFlagsMod.Apply(flags.mOverFlags);
  return flags;
}

// The key table covers 0 to 254; any other key reads as up.
bool WidgetManager::IsKeyDown(int32_t key) const { return key >= 0 && key < 255 && mKeyDown[key]; }

bool WidgetManager::UpdateFrame() {
  ++mUpdateCnt;
  mLastWMUpdateCount = static_cast<uint32_t>(mUpdateCnt); // the manager's own Update never runs
  TraversalFlags flags = InitialFlags();
  UpdateAll(flags);
  return mDirty;
}

bool WidgetManager::UpdateFrameFractional(float fraction) {
  TraversalFlags flags = InitialFlags();
  UpdateFractionalAll(flags, fraction);
  return mDirty;
}

// Only top-level widgets that are dirty and visible are redrawn, each one whole with its subtree.
bool WidgetManager::DrawScreen() {
  TraversalFlags flags = InitialFlags();
  int32_t dirtyCount = 0;
  for (Widget* w : mWidgets)
    if (w->mDirty) ++dirtyCount;

  // The overlay queue starts empty each frame; draw walks flush it at their priorities.
  mMinDeferredOverlayPriority = INT_MAX;
  mDeferredOverlayWidgets.clear();

  // mCurG points at this local context only while the pass runs. Outside it, a flush empties the
  // queue without drawing.
  Graphics screen(mImage);
  mCurG = &screen;
  DDImage* surfaceImage = dynamic_cast<DDImage*>(mImage);
  // Only surface images are locked, and they are unlocked only if the lock succeeded.
  const bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();

  bool drew = false;
  if (dirtyCount > 0) {
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    // A child's Draw may reorder the list; a copy keeps the walk whole.
    const WidgetList children = mWidgets;
    for (Widget* w : children) {
      if (w == mBaseModalWidget) flags.mIsOver = true;
      if (!w->mDirty || !w->mVisible) continue; // hidden ones stay dirty
      Graphics g(screen);
      // Fast stretch is used without 3D acceleration and linear blending with it, each excluding
      // the other.
      g.SetFastStretch(!is3D);
      g.SetLinearBlend(is3D);
      g.Translate(w->mX, w->mY);
      w->DrawAll(flags, &g);
      w->mDirty = false;
      drew = true;
    }
  }

  // Overlays still queued are drawn last, above everything.
  FlushDeferredOverlays(INT_MAX);
  if (locked) surfaceImage->UnlockSurface();
  mCurG = nullptr;
  // The answer reports whether any widget was drawn; overlays alone do not count.
  return drew;
}

void WidgetManager::MarkAllDirty() {
  MarkDirty();
  MarkAllDirty(this);
}

void WidgetManager::MarkAllDirty(WidgetContainer* container) {
  // Each flag is set before w->MarkDirty, so the parent's MarkChildDirty returns at once and
  // nothing spreads sideways.
  for (Widget* w : container->mWidgets) {
    w->mDirty = true;
    MarkAllDirty(w);
    w->MarkDirty();
  }
}

void WidgetManager::FlushDeferredOverlays(int32_t limit) {
  // Each round draws the entries at the current lowest priority and finds the next lowest. It
  // stops when the queue is used up or when the next priority reaches the limit. With priorities
  // 1, 3, 5 and a limit of 4, it draws 1 and 3 and leaves 5 as the new lowest.
  for (;;) {
    int32_t next = INT_MAX;
    for (DeferredOverlay& entry : mDeferredOverlayWidgets) {
      if (entry.mWidget == nullptr) continue;
      if (entry.mPriority == mMinDeferredOverlayPriority) {
        Widget* w = entry.mWidget;
        // The entry is nulled before drawing, so an overlay that flushes again cannot draw itself
        // twice.
        entry.mWidget = nullptr;
        if (mCurG != nullptr) {
          Graphics g(*mCurG);
          // The overlay is drawn relative to the screen context, moved by the widget's own
          // position.
          g.Translate(w->mX, w->mY);
          w->DrawOverlay(&g);
        }
      } else if (entry.mPriority < next) {
        next = entry.mPriority;
      }
    }
    mMinDeferredOverlayPriority = next;
    if (next == INT_MAX) {
      mDeferredOverlayWidgets.clear();
      return;
    }
    if (next >= limit) return;
  }
}

Widget* WidgetManager::GetEnabledWidgetAt(int32_t x, int32_t y, int32_t* widgetX,
                                          int32_t* widgetY) {
  bool found = false;
  Widget* w = GetWidgetAt(x, y, GetWidgetFlags(), found, widgetX, widgetY);
  // A disabled widget that is hit blocks the point: nothing behind it is answered.
  return (w != nullptr && w->mDisabled) ? nullptr : w;
}

void WidgetManager::EnterWidget(Widget* widget) {
  widget->mIsOver = true;
  widget->MouseEntered();
  if (widget->mDoFinger) widget->SetHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
  widget->mIsOver = false;
  widget->MouseLeft();
  if (widget->mDoFinger) widget->SetHandCursor(false);
}

void WidgetManager::UpdateMouseOver(int32_t x, int32_t y) {
  const int32_t oldX = mLastMouseX;
  const int32_t oldY = mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  int32_t widgetX = 0;
  int32_t widgetY = 0;
  Widget* w = GetEnabledWidgetAt(x, y, &widgetX, &widgetY);
  if (w != mOverWidget) {
    Widget* old = mOverWidget;
    // Cleared before LeaveWidget, so the leave hook sees no hovered widget. The coordinates given
    // to the widget come from the hit test and are local to it.
    mOverWidget = nullptr;
    if (old != nullptr) LeaveWidget(old);
    mOverWidget = w;
    if (w != nullptr) {
      EnterWidget(w);
      w->MouseMoved(widgetX, widgetY);
    }
  } else if (w != nullptr && (oldX != x || oldY != y)) {
    w->MouseMoved(widgetX, widgetY);
  }
}

bool WidgetManager::MouseMove(int32_t x, int32_t y) {
  mLastInputUpdateCnt = mUpdateCnt;
  // While buttons are held, moves become drags sent to the holder.
  if (mDownButtons != 0) return MouseDrag(x, y);
  mMouseIn = true;
  UpdateMouseOver(x, y);
  return true;
}

bool WidgetManager::MouseDrag(int32_t x, int32_t y) {
  mLastInputUpdateCnt = mUpdateCnt;
  mMouseIn = true;
  mLastMouseX = x;
  mLastMouseY = y;
  // During a drag only the holder may be hovered.
  if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
    Widget* old = mOverWidget;
    mOverWidget = nullptr;
    LeaveWidget(old);
  }
  if (mLastDownWidget != nullptr) {
    Widget* holder = mLastDownWidget;
    const Point abs = holder->GetAbsPos();
    // Drag coordinates are relative to the holder's absolute position, as presses are.
    holder->MouseDragged(x - abs.mX, y - abs.mY);
    if (mLastDownWidget == nullptr) return true; // the drag let it go
    Widget* w = GetEnabledWidgetAt(x, y, nullptr, nullptr);
    // The holder is entered again or left as the pointer crosses back over it or away from it.
    if (w == holder && mOverWidget == nullptr) {
      mOverWidget = holder;
      EnterWidget(holder);
    } else if (w != holder && mOverWidget != nullptr) {
      Widget* old = mOverWidget;
      mOverWidget = nullptr;
      LeaveWidget(old);
    }
  }
  return true;
}

bool WidgetManager::MouseDown(int32_t x, int32_t y, int32_t clickCount) {
  mLastInputUpdateCnt = mUpdateCnt;
  const int32_t bit = ButtonBit(clickCount);
  // mActualDownButtons tracks the buttons physically down; mDownButtons tracks only those the
  // holder has received.
  mActualDownButtons |= bit;
  UpdateMouseOver(x, y);
  // A press outside the popup closes it before the hit test, so the press can reach what the popup
  // was covering.
  if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y)) RemovePopup();

  Widget* w = GetEnabledWidgetAt(x, y, nullptr, nullptr);
  // Every further button goes to the widget that took the first press.
  if (mLastDownWidget != nullptr) w = mLastDownWidget;

  mDownButtons |= bit;
  mLastDownButtonId = clickCount < 0 ? -1 : (clickCount == 3 ? 2 : 1);
  mLastDownWidget = w;
  if (w != nullptr) {
    // Focus is set before MousePressed, so the press handler already sees the focus.
    if (w->AcceptsFocus()) SetFocus(w);
    w->mIsDown = true;
    const Point abs = w->GetAbsPos();
    w->MousePressed(x - abs.mX, y - abs.mY, clickCount);
  }
  return true;
}

// Release coordinates are relative to the holder's place in its parent, not
// to its absolute position as presses and drags are.
bool WidgetManager::MouseUp(int32_t x, int32_t y, int32_t clickCount) {
  mLastInputUpdateCnt = mUpdateCnt;
  const int32_t bit = ButtonBit(clickCount);
  mActualDownButtons &= ~bit;
  // Only a button the holder received produces a release, and the last one released frees the
  // holder. Pressing left, then right, then releasing left keeps the holder; releasing right
  // clears it.
  if (mLastDownWidget != nullptr && (mDownButtons & bit) != 0) {
    Widget* holder = mLastDownWidget;
    mDownButtons &= ~bit;
    if (mDownButtons == 0) mLastDownWidget = nullptr;
    holder->mIsDown = false;
    holder->MouseReleased(x - holder->mX, y - holder->mY, clickCount);
  } else {
    mDownButtons &= ~bit;
  }
  // Hover is recomputed afterwards, because it was held to the holder during the press.
  UpdateMouseOver(x, y);
  return true;
}

bool WidgetManager::MouseExit() {
  mLastInputUpdateCnt = mUpdateCnt;
  mMouseIn = false;
  if (mOverWidget != nullptr) {
    Widget* old = mOverWidget;
    mOverWidget = nullptr;
    LeaveWidget(old);
  }
  return true;
}

bool WidgetManager::MouseWheel(int32_t delta) {
  mLastInputUpdateCnt = mUpdateCnt;
  // The wheel goes to the focus widget, not to the hovered one.
  if (mFocusWidget != nullptr) mFocusWidget->MouseWheel(delta);
  return true;
}

void WidgetManager::SendMouseUps(Widget* widget, int32_t buttons) {
  static const int32_t kBits[3] = {1, 2, 4};
  static const int32_t kCounts[3] = {1, -1, 3};
  // Each held button gets its own release, with the count 1, -1 or 3 that MouseDown maps back to
  // that button's bit.
  for (int i = 0; i < 3; ++i) {
    if ((buttons & kBits[i]) == 0) continue;
    widget->mIsDown = false;
    widget->MouseReleased(mLastMouseX - widget->mX, mLastMouseY - widget->mY, kCounts[i]);
  }
}

void WidgetManager::ReleaseMouseButtons() {
  if (mLastDownWidget == nullptr || mDownButtons == 0) return;
  Widget* holder = mLastDownWidget;
  const int32_t held = mDownButtons;
  // Cleared before the releases go out, so handlers that re-enter see no holder.
  mDownButtons = 0;
  mLastDownWidget = nullptr;
  SendMouseUps(holder, held);
}

// Keys outside 0..254 reach the focus widget but not the key table. Tab with
// Ctrl held belongs to the default tab widget as a character; its key-down
// and key-up go nowhere.
bool WidgetManager::KeyDown(int32_t key) {
  mLastInputUpdateCnt = mUpdateCnt;
  if (key >= 0 && key < 255) mKeyDown[key] = true;
  if (key == 9 && IsKeyDown(17)) return true;
  if (mFocusWidget != nullptr) mFocusWidget->KeyDown(key);
  return true;
}

bool WidgetManager::KeyUp(int32_t key) {
  mLastInputUpdateCnt = mUpdateCnt;
  if (key >= 0 && key < 255) mKeyDown[key] = false;
  if (key == 9 && IsKeyDown(17)) return true;
  if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
  return true;
}

bool WidgetManager::KeyChar(char c) {
  mLastInputUpdateCnt = mUpdateCnt;
  if (c == 9 && IsKeyDown(17)) {
    if (mDefaultTab != nullptr) mDefaultTab->KeyChar(9);
    return true;
  }
  if (mFocusWidget != nullptr) mFocusWidget->KeyChar(c);
  return true;
}

void WidgetManager::SetFocus(Widget* widget) {
  // Focus is first taken from the old widget. A widget that is detached or belongs to another
  // manager leaves the focus empty.
  if (widget == mFocusWidget) return;
  if (mFocusWidget != nullptr) {
    Widget* old = mFocusWidget;
    // Cleared first, so that a LostFocus asking for the focus sees none.
    mFocusWidget = nullptr;
    old->LostFocus();
  }
  if (widget != nullptr && widget->mWidgetManager == this) {
    mFocusWidget = widget;
    // While the application is unfocused, GotFocus is held back; GainFocus delivers it later.
    if (mHasFocus) widget->GotFocus();
  } else {
    mFocusWidget = nullptr;
  }
}

void WidgetManager::GainFocus() {
  if (mHasFocus) return;
  mHasFocus = true;
  if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

void WidgetManager::LoseFocus() {
  if (!mHasFocus) return;
  // Physical buttons are forgotten, but the holder and mDownButtons stay as they are.
  mActualDownButtons = 0;
  for (int32_t key = 0; key < 255; ++key) {
    if (!mKeyDown[key]) continue;
    mLastInputUpdateCnt = mUpdateCnt;
    mKeyDown[key] = false;
    // The loop goes upward, so key 9 is reached while key 17 is still in the table; Tab's release
    // is held back exactly as KeyUp would hold it.
    if (key == 9 && IsKeyDown(17)) continue;
    if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
  }
  // LostFocus runs after all the key-ups, with mHasFocus already false.
  mHasFocus = false;
  if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

void WidgetManager::DisableWidget(Widget* widget) {
  // Each role that points at the widget is emptied before the widget's hook runs.
  if (mOverWidget == widget) {
    mOverWidget = nullptr;
    LeaveWidget(widget);
  }
  if (mLastDownWidget == widget) {
    const int32_t held = mDownButtons;
    mLastDownWidget = nullptr;
    mDownButtons = 0;
    SendMouseUps(widget, held);
  }
  if (mFocusWidget == widget) {
    mFocusWidget = nullptr;
    widget->LostFocus();
  }
  if (mBaseModalWidget == widget) mBaseModalWidget = nullptr;
}

void WidgetManager::RehupMouse() {
  if (mLastDownWidget != nullptr) {
    // While a button is held, the holder only loses hover when it no longer lies under the
    // pointer; otherwise, with the pointer inside, hover is recomputed in full.
    if (mOverWidget != nullptr &&
        GetEnabledWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
      Widget* old = mOverWidget;
      mOverWidget = nullptr;
      LeaveWidget(old);
    }
  } else if (mMouseIn) {
    UpdateMouseOver(mLastMouseX, mLastMouseY);
  }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsModifier& belowModalFlagsMod) {
  ModalLayer layer;
  layer.mBaseModalWidget = widget;
  layer.mPrevBaseModalWidget = mBaseModalWidget;
  layer.mPrevFocusWidget = mFocusWidget;
  layer.mPrevBelowModalFlagsMod = mBelowModalFlagsMod;
  // The layer saves the previous modal widget, the focus widget and the modifier, so
  // RemoveBaseModal can restore them.
  mPreModalInfoList.push_back(layer);
  SetBaseModal(widget, belowModalFlagsMod);
}

void WidgetManager::AddBaseModalDefault(Widget* widget) {
  AddBaseModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsModifier& belowModalFlagsMod) {
  mBaseModalWidget = widget;
  mBelowModalFlagsMod = belowModalFlagsMod;
  bool done = false;
  // When the modifier strips mouse access, the hovered widget and the holder are dropped if they
  // come before the modal widget in drawing order. With a null modal widget, any widget in the
  // tree counts.
  if (belowModalFlagsMod.mRemoveFlags & WidgetFlags::AllowMouse) {
    done = false;
    if (mOverWidget != nullptr && HasWidget(mOverWidget, mBaseModalWidget, done)) {
      Widget* old = mOverWidget;
      mOverWidget = nullptr;
      LeaveWidget(old);
    }
    done = false;
    if (mLastDownWidget != nullptr && HasWidget(mLastDownWidget, mBaseModalWidget, done)) {
      Widget* holder = mLastDownWidget;
      const int32_t held = mDownButtons;
      mDownButtons = 0;
      mLastDownWidget = nullptr;
      SendMouseUps(holder, held);
    }
  }
  // Focus is dropped on the same test when the modifier strips focus access.
  if (belowModalFlagsMod.mRemoveFlags & WidgetFlags::AllowFocus) {
    done = false;
    if (mFocusWidget != nullptr && HasWidget(mFocusWidget, mBaseModalWidget, done)) {
      Widget* old = mFocusWidget;
      mFocusWidget = nullptr;
      old->LostFocus();
    }
  }
}

// Pops the newest layer and, while the popped layer's previous modal widget
// has gone from the tree, the layers under it too.
void WidgetManager::RemoveBaseModal(Widget* widget) {
  // Only the newest layer's widget can end modal mode; any other call is ignored.
  if (mPreModalInfoList.empty() || mPreModalInfoList.back().mBaseModalWidget != widget) return;
  while (!mPreModalInfoList.empty()) {
    const ModalLayer layer = mPreModalInfoList.back();
    // Popping stops after this layer if its previous modal widget still exists or if it is the
    // last layer. For layers (A, prev none) and (B, prev A), removing B restores A, unless A has
    // been removed; then both layers pop.
    const bool done = layer.mPrevBaseModalWidget != nullptr || mPreModalInfoList.size() == 1;
    SetBaseModal(layer.mPrevBaseModalWidget, layer.mPrevBelowModalFlagsMod);
    // The saved focus is restored only when nothing holds the focus at that point.
    if (mFocusWidget == nullptr) {
      mFocusWidget = layer.mPrevFocusWidget;
      if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
    }
    mPreModalInfoList.pop_back();
    if (done) break;
  }
}

void WidgetManager::AddPopup(Widget* widget) {
  mPopupCommandWidget = widget;
  // The popup is added as the last child, so it is drawn on top and hit first.
  AddWidget(widget);
}

void WidgetManager::RemovePopup() {
  if (mPopupCommandWidget == nullptr) return;
  Widget* popup = mPopupCommandWidget;
  // The pointer is cleared first, so the removal does not treat the widget as the open popup.
  mPopupCommandWidget = nullptr;
  RemoveWidget(popup);
}

} // namespace Kit
