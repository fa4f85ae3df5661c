/*
 * Implements the widget tree: ordered child lists, dirty marking that spreads to overlapping
 * siblings at the root, attaching to and detaching from the manager, update, fractional-update and
 * draw traversals, and hit testing. Each traversal carries a pair of permission words. Every
 * container applies its own modifier to both words for its subtree, and a scope restores them
 * afterwards. On reaching the manager's base modal widget, the walk switches from the under word
 * to the over word and stays there. Update walks keep their position in mUpdateIterator, so that a
 * child removed through Unlink during its update moves the walk on instead of breaking it.
 */
#include "framework/widgets/WidgetContainer.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace {

// Applies a container's modifier to both words of a traversal and puts the
// words back on the way out, exceptions included.
class ModifierScope {
public:
  // The scope holds a reference to the caller's flags, so those flags must outlive it.
  ModifierScope(TraversalFlags& flags, const FlagsModifier& modifier)
      : mFlags(flags), mOver(flags.mOverFlags), mUnder(flags.mUnderFlags) {
    flags.mOverFlags = modifier.Apply(flags.mOverFlags);
    flags.mUnderFlags = modifier.Apply(flags.mUnderFlags);
  }
  ~ModifierScope() {
    mFlags.mOverFlags = mOver;
    mFlags.mUnderFlags = mUnder;
  }
  ModifierScope(const ModifierScope&) = delete;
  ModifierScope& operator=(const ModifierScope&) = delete;

private:
  TraversalFlags& mFlags;
  int32_t mOver;
  int32_t mUnder;
};

// The test is half-open, like Widget::Contains.
bool ContainsPoint(const Rect& r, int32_t x, int32_t y) {
  return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
}

Widget* ModalWidgetOf(WidgetManager* manager) {
  // A detached container sees no modal widget, so its draw walk never switches words by meeting
  // one.
  return manager != nullptr ? manager->mBaseModalWidget : nullptr;
}

} // namespace

// The iterator starts at end(), and walks also finish there, so Unlink outside a walk never
// matches a real child.
WidgetContainer::WidgetContainer() : mUpdateIterator(mWidgets.end()) {}

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() { return Rect(mX, mY, mWidth, mHeight); }

bool WidgetContainer::Intersects(WidgetContainer* other) {
  // Rectangles that only touch do not count. Both rectangles are in their parents' coordinates, so
  // the test means most for siblings.
  return mX < other->mX + other->mWidth && other->mX < mX + mWidth &&
         mY < other->mY + other->mHeight && other->mY < mY + mHeight;
}

// Sideways propagation happens only at the root: nested containers pass the
// mark upwards, and a top-level widget is always drawn whole.
void WidgetContainer::MarkChildDirty(WidgetContainer* child) {
  // Returning when the child is already dirty stops the recursion among overlapping siblings from
  // looping.
  if (child->mDirty) return;
  // The container marks itself through its own parent first, so the mark climbs to the root.
  MarkDirty();
  child->mDirty = true;
  if (mParent != nullptr) return;
  // A child with alpha lets what lies beneath it show through, so siblings below it must be
  // redrawn as well.
  if (child->mHasAlpha) {
    MarkChildDirtyFull(child);
    return;
  }
  auto it = std::find(mWidgets.begin(), mWidgets.end(), child);
  if (it == mWidgets.end()) return;
  // Only siblings later in the list, drawn above the child, are marked. Each of them spreads the
  // mark to those above it in turn.
  for (++it; it != mWidgets.end(); ++it) {
    Widget* sibling = *it;
    if (sibling->mVisible && sibling->Intersects(child)) MarkChildDirty(sibling);
  }
}

void WidgetContainer::MarkDirty() {
  if (mParent != nullptr)
    mParent->MarkChildDirty(this);
  else
    mDirty = true;
}

void WidgetContainer::MarkChildDirtyFull(WidgetContainer* child) {
  // There is no already-dirty check here, so each call repeats the whole spread.
  MarkDirtyFull();
  child->mDirty = true;
  if (mParent != nullptr) return;
  auto self = std::find(mWidgets.begin(), mWidgets.end(), child);
  if (self == mWidgets.end()) return;

  // Below the child down to the first opaque sibling that covers it whole.
  const Rect area = child->GetRect().Intersection(GetRect());
  // Right and bottom are the last pixels inside, so ContainsPoint tests the two corners of the
  // area.
  const int32_t right = area.mX + area.mWidth - 1;
  const int32_t bottom = area.mY + area.mHeight - 1;
  // Walks toward the front, over siblings drawn beneath the child. An opaque visible sibling that
  // covers both corners is marked, and the walk stops because nothing deeper can show through.
  for (auto it = self; it != mWidgets.begin();) {
    --it;
    Widget* sibling = *it;
    if (!sibling->mVisible) continue;
    const Rect r = sibling->GetRect();
    if (!sibling->mHasTransparencies && !sibling->mHasAlpha && ContainsPoint(r, area.mX, area.mY) &&
        ContainsPoint(r, right, bottom)) {
      sibling->MarkDirty();
      break;
    }
    if (sibling->Intersects(child)) MarkChildDirty(sibling);
  }
  // The walk starts at the child itself, which is already dirty, so that first call returns at
  // once; the siblings drawn above are then marked.
  for (auto it = self; it != mWidgets.end(); ++it) {
    Widget* sibling = *it;
    if (sibling->mVisible && sibling->Intersects(child)) MarkChildDirty(sibling);
  }
}

void WidgetContainer::MarkDirtyFull() {
  if (mParent != nullptr)
    mParent->MarkChildDirtyFull(this);
  else
    mDirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* manager) {
  for (Widget* child : mWidgets) {
    // The manager is set before the child's own AddedToManager runs, so the recursion hands it
    // down level by level.
    child->mWidgetManager = manager;
    child->AddedToManager(manager);
  }
  MarkDirty();
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager) {
  for (Widget* child : mWidgets) {
    // Hover, press and focus that point at the child are released while the child is still
    // attached.
    manager->DisableWidget(child);
    child->RemovedFromManager(manager);
    child->mWidgetManager = nullptr;
  }
  if (manager->mPopupCommandWidget == this) manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::Update() { ++mUpdateCnt; }

void WidgetContainer::UpdateAll(TraversalFlags& flags) {
  ModifierScope scope(flags, mWidgetFlagsMod);
  if (flags.GetFlags() & WidgetFlags::MarkDirty) MarkDirty();
  WidgetManager* manager = mWidgetManager;
  if (manager == nullptr) return;
  const uint32_t frame = static_cast<uint32_t>(manager->mUpdateCnt);
  // The frame-count guard runs Update at most once per manager frame, even if a walk reaches this
  // container twice.
  if ((flags.GetFlags() & WidgetFlags::Update) && mLastWMUpdateCount != frame) {
    mLastWMUpdateCount = frame;
    Update();
  }
  // A child may remove itself or a sibling while it updates: removals move
  // the iterator on and say so, and the walk then does not advance.
  for (mUpdateIterator = mWidgets.begin(); mUpdateIterator != mWidgets.end();) {
    mUpdateIteratorModified = false;
    Widget* child = *mUpdateIterator;
    // The scope does not restore mIsOver. Once the modal widget is met, it, its later siblings and
    // every child visited afterwards use the over word.
    if (child == manager->mBaseModalWidget) flags.mIsOver = true;
    child->UpdateAll(flags);
    if (!mUpdateIteratorModified) ++mUpdateIterator;
  }
  mUpdateIteratorModified = false;
}

void WidgetContainer::UpdateFractional(float) {}

void WidgetContainer::UpdateFractionalAll(TraversalFlags& flags, float fraction) {
  // Unlike UpdateAll, this walk marks nothing dirty and has no once-per-frame guard.
  ModifierScope scope(flags, mWidgetFlagsMod);
  WidgetManager* manager = mWidgetManager;
  if (manager == nullptr) return;
  if (flags.GetFlags() & WidgetFlags::Update) UpdateFractional(fraction);
  for (mUpdateIterator = mWidgets.begin(); mUpdateIterator != mWidgets.end();) {
    mUpdateIteratorModified = false;
    Widget* child = *mUpdateIterator;
    if (child == manager->mBaseModalWidget) flags.mIsOver = true;
    child->UpdateFractionalAll(flags, fraction);
    if (!mUpdateIteratorModified) ++mUpdateIterator;
  }
  mUpdateIteratorModified = false;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawAll(TraversalFlags& flags, Graphics* g) {
  WidgetManager* manager = mWidgetManager;
  // Deferred overlays whose priority is below this container's priority are drawn before it.
  if (manager != nullptr && mPriority > manager->mMinDeferredOverlayPriority)
    manager->FlushDeferredOverlays(mPriority);
  ModifierScope scope(flags, mWidgetFlagsMod);
  // The clip is in the container's own coordinates, because the caller has already translated the
  // context.
  if (mClip && (flags.GetFlags() & WidgetFlags::Clip)) g->ClipRect(0, 0, mWidth, mHeight);
  if (mWidgets.empty()) {
    // A leaf draws straight into the given context, without pushing or popping state.
    if (flags.GetFlags() & WidgetFlags::Draw) Draw(g);
    return;
  }
  if (flags.GetFlags() & WidgetFlags::Draw) {
    g->PushState();
    Draw(g);
    g->PopState();
  }
  Widget* modal = ModalWidgetOf(manager);
  for (Widget* child : mWidgets) {
    if (child == modal) flags.mIsOver = true;
    if (!child->mVisible) continue;
    // Each child gets its own copy of the context, moved to the child's position, so the child
    // draws from (0, 0) and keeps the container's clip.
    Graphics childContext(*g);
    childContext.Translate(child->mX, child->mY);
    child->DrawAll(flags, &childContext);
    // Only drawn children are cleared; hidden ones keep their dirty mark.
    child->mDirty = false;
  }
}

void WidgetContainer::AddWidget(Widget* widget) {
  // Adding a widget that is already a child does nothing.
  if (std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end()) return;
  mWidgets.push_back(widget);
  widget->mWidgetManager = mWidgetManager;
  widget->mParent = this;
  if (mWidgetManager != nullptr) {
    widget->AddedToManager(mWidgetManager);
    // The full mark redraws what the new widget covers. RehupMouse runs because the widget may now
    // lie under the pointer.
    widget->MarkDirtyFull();
    mWidgetManager->RehupMouse();
  }
  MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget) {
  auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
  if (it == mWidgets.end()) return;
  if (WidgetManager* manager = mWidgetManager) {
    manager->DisableWidget(widget);
    // Modal layers drop their references to the widget, so RemoveBaseModal will not bring a
    // removed widget back as modal or focus.
    for (ModalLayer& layer : manager->mPreModalInfoList) {
      if (layer.mPrevBaseModalWidget == widget) layer.mPrevBaseModalWidget = nullptr;
      if (layer.mPrevFocusWidget == widget) layer.mPrevFocusWidget = nullptr;
    }
    widget->RemovedFromManager(manager);
    // The area is marked while the widget is still in the list, so its siblings can be found and
    // redrawn.
    MarkChildDirtyFull(widget);
  }
  widget->mWidgetManager = nullptr;
  widget->mParent = nullptr;
  // Found again: the calls above may have reordered the list.
  it = std::find(mWidgets.begin(), mWidgets.end(), widget);
  if (it != mWidgets.end()) Unlink(it);
}

void WidgetContainer::Unlink(WidgetList::iterator it) {
  if (it == mUpdateIterator) {
    // If the walk stands on this child, it steps to the next one and sets the flag so that it does
    // not step again. For A, B, C with the walk on B, removing B leaves the walk on C, and C
    // updates next.
    ++mUpdateIterator;
    mUpdateIteratorModified = true;
  }
  mWidgets.erase(it);
}

void WidgetContainer::RemoveAllWidgets(bool destroy, bool recursive) {
  while (!mWidgets.empty()) {
    // The front child is taken each time; RemoveWidget unlinks it, so the loop ends. Its subtree
    // is emptied before the child itself may be deleted.
    Widget* child = mWidgets.front();
    RemoveWidget(child);
    if (recursive) child->RemoveAllWidgets(destroy, recursive);
    if (destroy) delete child;
  }
}

void WidgetContainer::PutInFront(Widget* widget, Widget* above) {
  auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
  if (it == mWidgets.end()) return;
  // The widget is unlinked before the anchor is searched, so passing the same widget as both puts
  // it at the back.
  Unlink(it);
  auto anchor = std::find(mWidgets.begin(), mWidgets.end(), above);
  if (anchor != mWidgets.end())
    mWidgets.insert(std::next(anchor), widget);
  else
    mWidgets.push_back(widget);
  widget->ZOrderChanged();
}

Point WidgetContainer::GetAbsPos() {
  Point p;
  p.mX = mX;
  p.mY = mY;
  // Adds every ancestor's position, the manager's included, up to the root.
  if (mParent != nullptr) {
    const Point parent = mParent->GetAbsPos();
    p.mX += parent.mX;
    p.mY += parent.mY;
  }
  return p;
}

bool WidgetContainer::HasWidget(Widget* widget, Widget* stopAt, bool& done) {
  for (Widget* child : mWidgets) {
    // The stop widget first: a widget is not below itself.
    if (child == stopAt) {
      done = true;
      return false;
    }
    if (child == widget) {
      done = true;
      return true;
    }
    const bool found = child->HasWidget(widget, stopAt, done);
    if (done) return found;
  }
  return false;
}

Widget* WidgetContainer::GetWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found,
                                     int32_t* widgetX, int32_t* widgetY) {
  // The container's modifier is applied once to the flags used for all of its children.
  int32_t f = mWidgetFlagsMod.Apply(flags);
  WidgetManager* manager = mWidgetManager;
  Widget* modal = ModalWidgetOf(manager);
  // Back to front, so the child drawn last is tested first.
  for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
    Widget* w = *it;
    if ((f & WidgetFlags::AllowMouse) && w->mVisible) {
      bool childFound = false;
      Widget* inner = w->GetWidgetAt(x - w->mX, y - w->mY, f, childFound, widgetX, widgetY);
      // A descendant that takes the point wins over the child that contains it.
      if (inner != nullptr || childFound) {
        found = true;
        return inner;
      }
      if (w->mMouseVisible && ContainsPoint(w->GetInsetRect(), x, y)) {
        found = true;
        // A point that the widget refuses does not end the search; widgets behind it are tried
        // next.
        if (w->IsPointVisible(x - w->mX, y - w->mY)) {
          if (widgetX != nullptr) *widgetX = x - w->mX;
          if (widgetY != nullptr) *widgetY = y - w->mY;
          return w;
        }
      }
    }
    // Walking back to front, everything after the modal widget lies beneath it. For children A, M,
    // B, both B and M are tested with the incoming flags, and A with the below-modal modifier
    // applied.
    if (w == modal) f = manager->mBelowModalFlagsMod.Apply(f);
  }
  found = false;
  return nullptr;
}

} // namespace Kit
