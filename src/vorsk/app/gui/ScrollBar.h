#pragma once
// The list box's skinned scroll bar, with image arrow buttons that move the
// list by one line per press.
#include <memory>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Kit {
class Image;
class ListWidget;
} // namespace Kit

namespace vorsk::app {

class ScrollBar : public Kit::ScrollbarWidget {
public:
  // Forwards the bar's position to the list it is attached to.
  class SBListener : public Kit::ScrollListener {
  public:
    void ScrollPositionChanged(int32_t id, double value) override;
    Kit::ListWidget* target = nullptr;
  };

  explicit ScrollBar(const std::string& path);
  ~ScrollBar() override;

  void Update() override;
  void Draw(Kit::Graphics* g) override;
  void MouseLeft() override;
  void MouseMoved(int32_t x, int32_t y) override;
  using Kit::ScrollbarWidget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  using Kit::ScrollbarWidget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;
  void DrawThumb(Kit::Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t GetThumbSize() override;
  void SetThumbPosition(int32_t position) override;

  // Places the bar inside the list along its right edge and follows it.
  virtual void attach(Kit::ListWidget* list);
  Kit::ListWidget* attached_list() const;
  // The thumb image drawn now (normal, active or selected), or null.
  Kit::Image* current_thumb() const;
  Kit::Image* thumb_image(int32_t state) const; // 0 normal, 1 active, 2 selected
  int32_t thumb_length() const;

private:
  void detach();
  void set_thumb(Kit::Image* image);
  Kit::ListWidget* list_ = nullptr;
  Kit::Image* thumbs_[3] = {};
  Kit::Image* currentThumb_ = nullptr;
  int32_t thumbLength_ = -1;
  Kit::Image* background_ = nullptr;
  std::shared_ptr<SBListener> listener_;
};

class ScrollBarButton : public Kit::ScrollbuttonWidget {
public:
  class BL : public Kit::ButtonListener {
  public:
    explicit BL(ScrollBarButton* button) : button_(button) {}
    using Kit::ButtonListener::ButtonPressed;
    void ButtonPressed(int32_t id) override;

  private:
    ScrollBarButton* button_;
  };

  // Direction 1 up, 2 down, 3 left, 4 right.
  ScrollBarButton(ScrollBar* owner, int32_t direction, const std::string& path);
  ~ScrollBarButton() override;

  void Draw(Kit::Graphics* g) override;
  void MouseEntered() override;
  void MouseLeft() override;
  using Kit::ScrollbuttonWidget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t clickCount) override;
  using Kit::ScrollbuttonWidget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y) override;

  int32_t direction() const { return direction_; }
  Kit::Image* current_image() const { return current_; }

private:
  void set_current(Kit::Image* image);
  ScrollBar* owner_;
  Kit::Image* normal_ = nullptr;
  Kit::Image* active_ = nullptr;
  Kit::Image* selected_ = nullptr;
  Kit::Image* current_ = nullptr;
  int32_t direction_;
  BL listener_;
};

} // namespace vorsk::app
