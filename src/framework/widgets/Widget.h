#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/widgets/WidgetContainer.h"

namespace Kit {

class Image;

struct Insets {
  int32_t mLeft = 0;
  int32_t mTop = 0;
  int32_t mRight = 0;
  int32_t mBottom = 0;
};

// A node of the widget tree with visibility, enabled state, focus, mouse
// state, an indexed colour table and the input hooks the manager calls.
// Click counts: 1 left, 2 left double, -1 right, -2 right double, 3 middle;
// buttons: 0 left, 1 right, 2 middle.
class Widget : public WidgetContainer {
public:
  Widget();
  ~Widget() override;

  // Widgets alive in the process, for tests that look for leaks.
  static int32_t GetLiveCount();

  virtual void ZOrderChanged();
  virtual void SetVisible(bool visible);
  // Rows of four ints (r, g, b, a) or of three (alpha 255).
  virtual void SetColors(const int32_t colors[][4], int32_t count);
  virtual void SetColors(const int32_t colors[][3], int32_t count);
  virtual void SetColor(int32_t index, const Color& color);
  virtual const Color& GetColor(int32_t index, const Color& fallback);
  virtual const Color& GetColor(int32_t index);
  virtual void SetDisabled(bool disabled);
  virtual void SetHandCursor(bool hand);
  virtual void Resize(const Rect& rect);
  virtual void Resize(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void Move(int32_t x, int32_t y);
  virtual bool AcceptsFocus();
  virtual void DrawOverlay(Graphics* g);
  virtual void GotFocus();
  virtual void LostFocus();
  virtual void KeyChar(char c);
  // Tab moves the focus to the tab-next widget, Shift+Tab to the previous.
  virtual void KeyDown(int32_t key);
  virtual void KeyUp(int32_t key);
  virtual void MouseEntered();
  virtual void MouseLeft();
  virtual void MouseMoved(int32_t x, int32_t y);
  virtual void MousePressed(int32_t x, int32_t y, int32_t button, int32_t clickCount);
  // Maps the signed click count to a button and a count.
  virtual void MousePressed(int32_t x, int32_t y, int32_t clickCount);
  virtual void MouseReleased(int32_t x, int32_t y, int32_t button, int32_t clickCount);
  // The two-argument form first, then the four-argument one.
  virtual void MouseReleased(int32_t x, int32_t y, int32_t clickCount);
  virtual void MouseReleased(int32_t x, int32_t y);
  virtual void MouseDragged(int32_t x, int32_t y);
  virtual void MouseWheel(int32_t delta);
  virtual bool IsPointVisible(int32_t x, int32_t y);
  // Text centred across the width, a shadow copy first; answers the rect
  // both cover.
  virtual Rect WriteCenteredLine(Graphics* g, int32_t y, const std::string& text,
                                 const Color& color, const Color& shadowColor,
                                 const Point& shadowOffset);
  virtual Rect WriteCenteredLine(Graphics* g, int32_t y, const std::string& text);
  // The context's text layout with colour codes read for the call.
  virtual int32_t WriteString(Graphics* g, const std::string& text, int32_t x, int32_t y,
                              int32_t width, int32_t justification, bool draw, int32_t offset,
                              int32_t length);
  virtual int32_t WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& text,
                                   int32_t lineSpacing, int32_t justification);
  virtual int32_t GetWordWrappedHeight(Graphics* g, int32_t width, const std::string& text,
                                       int32_t lineSpacing);
  virtual int32_t GetNumDigits(int32_t number);
  // Digits cut from a strip holding 0 to 9 side by side.
  virtual void WriteNumberFromStrip(Graphics* g, int32_t number, int32_t x, int32_t y,
                                    Image* numberStrip, int32_t spacing);
  // In the parent's coordinates.
  virtual bool Contains(int32_t x, int32_t y);
  virtual Rect GetInsetRect();

  bool mVisible = true;
  bool mMouseVisible = true;
  bool mDisabled = false;
  bool mHasFocus = false;
  bool mIsDown = false;
  bool mIsOver = false;
  bool mHasTransparencies = false;
  std::vector<Color> mColors;
  Insets mMouseInsets;
  bool mDoFinger = false; // hand cursor while the pointer is over it
  bool mWantsFocus = false;
  Widget* mTabPrev = nullptr;
  Widget* mTabNext = nullptr;
};

} // namespace Kit
