/*
 * Implements the base widget. A process-wide live count rises in the constructor and falls in the
 * destructor. Setters store visibility, enabled state, geometry and an indexed colour table, then
 * mark the widget dirty through its container chain and ask the manager to re-check what lies
 * under the pointer. The input hooks do nothing by default, except that Tab moves the focus and a
 * signed click count is turned into a button and a count. The text and digit-strip helpers draw in
 * the widget's own coordinates; colour-coded text calls run inside a scope that turns on the
 * context's coloured-string reading and then puts the previous setting back.
 */
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "framework/app/AppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"

namespace Kit {

namespace {

// Fills the colour slots that SetColor creates when it grows the table, and is the fallback of the
// one-argument GetColor.
const Color kBlack(0, 0, 0, 255);

// Text calls read colour codes while a widget writes.
class ColoredStringScope {
public:
  // The previous value is saved, so nested scopes restore the outer setting rather than plain
  // false.
  explicit ColoredStringScope(Graphics* g) : mG(g), mWas(g->mWriteColoredString) {
    g->mWriteColoredString = true;
  }
  ~ColoredStringScope() { mG->mWriteColoredString = mWas; }
  // Copying is deleted so that the saved value is put back exactly once.
  ColoredStringScope(const ColoredStringScope&) = delete;
  ColoredStringScope& operator=(const ColoredStringScope&) = delete;

private:
  Graphics* mG;
  bool mWas;
};

} // namespace

namespace {
// Atomic: nothing ties a widget to one thread.
std::atomic<int32_t> gLiveWidgets{0};
} // namespace

// Relaxed ordering is enough because only the count itself is read; no other data is published
// through it.
Widget::Widget() { gLiveWidgets.fetch_add(1, std::memory_order_relaxed); }

Widget::~Widget() { gLiveWidgets.fetch_sub(1, std::memory_order_relaxed); }

int32_t Widget::GetLiveCount() { return gLiveWidgets.load(std::memory_order_relaxed); }

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool visible) {
  // An unchanged value returns early, so there is no redraw and no mouse re-check.
  if (mVisible == visible) return;
  mVisible = visible;
  // Showing only needs the widget's own area redrawn. Hiding goes through the full path so that
  // the siblings it was covering are redrawn too.
  if (visible)
    MarkDirty();
  else
    MarkDirtyFull();
  // Visibility decides what GetWidgetAt can find, so the hovered widget may change.
  if (mWidgetManager != nullptr) mWidgetManager->RehupMouse();
}

void Widget::SetColors(const int32_t colors[][4], int32_t count) {
  // Clearing first means a shorter table drops old entries. Each SetColor marks the widget dirty
  // already; the last mark covers a count of 0.
  mColors.clear();
  for (int32_t i = 0; i < count; ++i)
    SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
  MarkDirty();
}

void Widget::SetColors(const int32_t colors[][3], int32_t count) {
  mColors.clear();
  for (int32_t i = 0; i < count; ++i)
    SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
  MarkDirty();
}

void Widget::SetColor(int32_t index, const Color& color) {
  if (index < 0) return;
  // A negative index is ignored. Growing the table pads the gap with black: SetColor(3, c) on an
  // empty table leaves black, black, black, c.
  if (static_cast<size_t>(index) >= mColors.size()) mColors.resize(index + 1, kBlack);
  mColors[index] = color;
  MarkDirty();
}

// The answer points into mColors, which a later resize may move. When the index is out of range,
// the answer is the caller's fallback object itself.
const Color& Widget::GetColor(int32_t index, const Color& fallback) {
  if (index < 0 || static_cast<size_t>(index) >= mColors.size()) return fallback;
  return mColors[index];
}

const Color& Widget::GetColor(int32_t index) { return GetColor(index, kBlack); }

void Widget::SetDisabled(bool disabled) {
  if (mDisabled == disabled) return;
  mDisabled = disabled;
  // Disabling lets the manager drop the widget from its hover, pressed and focus roles before the
  // redraw.
  if (disabled && mWidgetManager != nullptr) mWidgetManager->DisableWidget(this);
  MarkDirty();
  // On re-enabling, if the last pointer position falls inside the widget, hover is recomputed so
  // the widget can take it at once.
  if (!disabled && mWidgetManager != nullptr &&
      Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
    mWidgetManager->UpdateMouseOver(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::SetHandCursor(bool hand) {
  if (gApplication != nullptr) gApplication->SetCursorType(hand ? 1 : 0);
}

void Widget::Resize(const Rect& rect) { Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

void Widget::Resize(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Unchanged geometry returns early, so there is no redraw and no mouse re-check.
  if (mX == x && mY == y && mWidth == width && mHeight == height) return;
  // The full mark uses the old rectangle, so siblings that the widget uncovers are redrawn; the
  // plain mark after the change covers the new rectangle.
  MarkDirtyFull(); // where it was
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  MarkDirty();
  if (mWidgetManager != nullptr) mWidgetManager->RehupMouse();
}

void Widget::Move(int32_t x, int32_t y) { Resize(x, y, mWidth, mHeight); }

bool Widget::AcceptsFocus() { return mWantsFocus; }

void Widget::DrawOverlay(Graphics*) {}

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::KeyChar(char) {}

void Widget::KeyDown(int32_t key) {
  // Only Tab is handled, and only while attached. With Shift held the previous widget is chosen; a
  // null target leaves the focus where it is.
  if (key != 9 || mWidgetManager == nullptr) return;
  Widget* target = mWidgetManager->IsKeyDown(16) ? mTabPrev : mTabNext;
  if (target != nullptr) mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int32_t) {}

void Widget::MouseEntered() {}

void Widget::MouseLeft() {}

void Widget::MouseMoved(int32_t, int32_t) {}

void Widget::MousePressed(int32_t, int32_t, int32_t, int32_t) {}

void Widget::MousePressed(int32_t x, int32_t y, int32_t clickCount) {
  // 3 becomes button 2 with count 1. -1 and -2 become button 1 with counts 1 and 2. Any other
  // value, 0 included, becomes button 0 with the same count.
  if (clickCount == 3)
    MousePressed(x, y, 2, 1);
  else if (clickCount < 0)
    MousePressed(x, y, 1, -clickCount);
  else
    MousePressed(x, y, 0, clickCount);
}

void Widget::MouseReleased(int32_t, int32_t, int32_t, int32_t) {}

void Widget::MouseReleased(int32_t x, int32_t y, int32_t clickCount) {
  MouseReleased(x, y);
  if (clickCount == 3)
    MouseReleased(x, y, 2, 1);
  else if (clickCount < 0)
    MouseReleased(x, y, 1, -clickCount);
  else
    MouseReleased(x, y, 0, clickCount);
}

void Widget::MouseReleased(int32_t, int32_t) {}

void Widget::MouseDragged(int32_t, int32_t) {}

void Widget::MouseWheel(int32_t) {}

// By default every point in the inset rectangle counts as a hit. Overrides can refuse points, and
// GetWidgetAt then goes on to the widgets behind.
bool Widget::IsPointVisible(int32_t, int32_t) { return true; }

Rect Widget::WriteCenteredLine(Graphics* g, int32_t y, const std::string& text, const Color& color,
                               const Color& shadowColor, const Point& shadowOffset) {
  Font* font = g->GetFont();
  // Without a font the width, ascent and height are all 0. The text is then placed at the
  // horizontal middle, and the rectangle answered has no size.
  const int32_t width = font != nullptr ? font->StringWidth(text) : 0;
  const int32_t ascent = font != nullptr ? font->GetAscent() : 0;
  const int32_t height = font != nullptr ? font->GetHeight() : 0;
  // A width of 100 and text 40 wide give x = 30. Text wider than the widget gives a negative x.
  const int32_t x = (mWidth - width) / 2;
  g->SetColor(shadowColor);
  g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
  g->SetColor(color);
  g->DrawString(text, x, y);
  // The rectangle grows toward the shadow. With x 30, y 50, ascent 10, height 14, width 40 and
  // offset (2, -1), it is (30, 39, 42, 15).
  return Rect(x + std::min(shadowOffset.mX, 0), y - ascent + std::min(shadowOffset.mY, 0),
              width + std::abs(shadowOffset.mX), height + std::abs(shadowOffset.mY));
}

Rect Widget::WriteCenteredLine(Graphics* g, int32_t y, const std::string& text) {
  Font* font = g->GetFont();
  const int32_t width = font != nullptr ? font->StringWidth(text) : 0;
  const int32_t ascent = font != nullptr ? font->GetAscent() : 0;
  const int32_t height = font != nullptr ? font->GetHeight() : 0;
  const int32_t x = (mWidth - width) / 2;
  g->DrawString(text, x, y);
  return Rect(x, y - ascent, width, height);
}

int32_t Widget::WriteString(Graphics* g, const std::string& text, int32_t x, int32_t y,
                            int32_t width, int32_t justification, bool draw, int32_t offset,
                            int32_t length) {
  // The scope ends when the function returns, after the context call.
  ColoredStringScope colored(g);
  return g->WriteString(text, x, y, width, justification, draw, offset, length);
}

int32_t Widget::WriteWordWrapped(Graphics* g, const Rect& rect, const std::string& text,
                                 int32_t lineSpacing, int32_t justification) {
  ColoredStringScope colored(g);
  return g->WriteWordWrapped(rect, text, lineSpacing, justification);
}

int32_t Widget::GetWordWrappedHeight(Graphics* g, int32_t width, const std::string& text,
                                     int32_t lineSpacing) {
  return g->GetWordWrappedHeight(width, text, lineSpacing);
}

int32_t Widget::GetNumDigits(int32_t number) {
  int32_t digits = 1;
  // The power is 64-bit so that it never overflows while passing large numbers. 999 passes 10 and
  // 100, fails at 1000, and gives 3. Zero gives 1.
  for (int64_t power = 10; power <= number; power *= 10) ++digits;
  return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int32_t number, int32_t x, int32_t y,
                                  Image* numberStrip, int32_t spacing) {
  if (numberStrip == nullptr) return;
  // Each of the ten cells is a tenth of the strip width; a strip 200 wide gives 20-pixel cells.
  const int32_t cellWidth = numberStrip->mWidth / 10;
  const int64_t value = std::llabs(static_cast<int64_t>(number));
  int64_t divisor = 1;
  // The divisor starts at the highest power of ten: 305 has 3 digits, so the divisor is 100, and
  // the digits drawn are 3, 0, 5.
  for (int32_t i = 1; i < GetNumDigits(number); ++i) divisor *= 10;
  for (; divisor > 0; divisor /= 10) {
    const int32_t digit = static_cast<int32_t>(value / divisor % 10);
    // A fresh context for each digit keeps each clip from narrowing the next one; the context is
    // deleted here once the digit is drawn.
    Graphics* cell = g->Create();
    cell->ClipRect(x, y, cellWidth, numberStrip->mHeight);
    // The strip is shifted left by digit times cell width, so the wanted cell lands at x: digit 5
    // in 20-pixel cells is drawn at x - 100.
    cell->DrawImage(numberStrip, x - digit * cellWidth, y);
    delete cell;
    x += cellWidth + spacing;
  }
}

bool Widget::Contains(int32_t x, int32_t y) {
  // The test is half-open, so the right and bottom edges fall outside.
  return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInsetRect() {
  // GetWidgetAt uses this rectangle as the mouse area. It is in parent coordinates, shrunk by the
  // insets.
  return Rect(mX + mMouseInsets.mLeft, mY + mMouseInsets.mTop,
              mWidth - mMouseInsets.mLeft - mMouseInsets.mRight,
              mHeight - mMouseInsets.mTop - mMouseInsets.mBottom);
}

} // namespace Kit
