#pragma once

#include <cstdint>
#include <list>

#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

namespace Kit {

class Graphics;
class Widget;
class WidgetManager;

// Permissions an update, draw or hit-test traversal carries down the tree.
struct WidgetFlags {
  static constexpr int32_t Update = 1;    // containers run Update
  static constexpr int32_t MarkDirty = 2; // containers mark themselves dirty
  static constexpr int32_t Draw = 4;      // containers run Draw
  static constexpr int32_t Clip = 8;      // drawing clipped where a container's clip is on
  static constexpr int32_t AllowMouse = 16;
  static constexpr int32_t AllowFocus = 32;
};

// Applied to a flag set: (flags | add) & ~remove.
struct FlagsModifier {
  int32_t mAddFlags = 0;
  int32_t mRemoveFlags = 0;

  constexpr int32_t Apply(int32_t flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

// What a traversal passes down: the over word serves the modal widget and all
// drawn after it, the under word what lies below it.
struct TraversalFlags {
  int32_t mOverFlags = 0;
  int32_t mUnderFlags = 0;
  bool mIsOver = false;

  int32_t GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

// A node of the widget tree: a rectangle and an ordered list of children that
// it does not own (removing a child never deletes it). The front child is
// drawn first, the back child last and hit first.
class WidgetContainer {
public:
  using WidgetList = std::list<Widget*>;

  WidgetContainer();
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;
  virtual ~WidgetContainer();

  virtual Rect GetRect();
  // Strict: rectangles that only touch do not intersect.
  virtual bool Intersects(WidgetContainer* other);
  virtual void MarkChildDirty(WidgetContainer* child);
  virtual void MarkDirty();
  virtual void MarkChildDirtyFull(WidgetContainer* child);
  virtual void MarkDirtyFull();
  virtual void AddedToManager(WidgetManager* manager);
  virtual void RemovedFromManager(WidgetManager* manager);
  virtual void Update();
  virtual void UpdateAll(TraversalFlags& flags);
  virtual void UpdateFractional(float fraction);
  virtual void UpdateFractionalAll(TraversalFlags& flags, float fraction);
  virtual void Draw(Graphics* g);
  virtual void DrawAll(TraversalFlags& flags, Graphics* g);

  void AddWidget(Widget* widget);
  void RemoveWidget(Widget* widget);
  // Takes the children off front first; descends into each when recursive and
  // deletes each when destroy is set.
  void RemoveAllWidgets(bool destroy, bool recursive);
  // Moves a child directly after `above` (drawn above it), or to the back when
  // `above` is not a child. Marks nothing dirty.
  void PutInFront(Widget* widget, Widget* above);
  Point GetAbsPos();
  // Walks the subtree in drawing order: true when `widget` comes before
  // `stopAt`; done is set as soon as either is met.
  bool HasWidget(Widget* widget, Widget* stopAt, bool& done);
  // The topmost widget at (x, y), in this container's coordinates, that the
  // flags let the mouse find; children win over their parents.
  Widget* GetWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found, int32_t* widgetX,
                      int32_t* widgetY);

  WidgetList mWidgets;
  WidgetManager* mWidgetManager = nullptr; // null while detached
  WidgetContainer* mParent = nullptr;
  bool mUpdateIteratorModified = false;
  WidgetList::iterator mUpdateIterator;
  uint32_t mLastWMUpdateCount = 0;
  int32_t mUpdateCnt = 0;
  bool mDirty = false;
  int32_t mX = 0;
  int32_t mY = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  bool mHasAlpha = false;
  bool mClip = true;
  FlagsModifier mWidgetFlagsMod;
  int32_t mPriority = 0;

protected:
  // Unlinks a child; an update walk standing on it moves on to the next.
  void Unlink(WidgetList::iterator it);
};

} // namespace Kit
