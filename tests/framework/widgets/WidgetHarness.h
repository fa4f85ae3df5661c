/*
 * Widgets that append one line per event to a shared log, each line prefixed with the widget's
 * name, plus two filters that pick lines by prefix or suffix, so a test can check the order in
 * which calls reach widgets across a tree. LoggingWidget passes Update, GotFocus, LostFocus and
 * KeyDown on to the base Widget as well as logging them, while the mouse and other key handlers
 * only log. Tests add behaviour during an update through mOnUpdate and shape hit testing through
 * mPointVisible.
 */
#pragma once
// Plain widgets that write what happens to them into one shared log, so a
// test can read the order of calls across the tree.
#include <functional>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace test {

using Log = std::vector<std::string>;

class LoggingWidget : public Kit::Widget {
public:
  // A null log is allowed; Write then records nothing. Geometry is written straight into the base
  // fields.
  LoggingWidget(std::string name, Log* log, int32_t x = 0, int32_t y = 0, int32_t width = 0,
                int32_t height = 0)
      : mName(std::move(name)), mLog(log) {
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
  }

  // Logs after the base update and then runs the hook; the removal tests use the hook to change
  // the tree during the update walk.
  void Update() override {
    Widget::Update();
    Write("update");
    if (mOnUpdate) mOnUpdate();
  }
  void Draw(Kit::Graphics*) override { Write("draw"); }
  void GotFocus() override {
    Widget::GotFocus();
    Write("got focus");
  }
  void LostFocus() override {
    Widget::LostFocus();
    Write("lost focus");
  }
  // Logs before calling the base, so the key-down line comes before anything the base handling
  // triggers.
  void KeyDown(int32_t key) override {
    Write("key down " + std::to_string(key));
    Widget::KeyDown(key);
  }
  void KeyUp(int32_t key) override { Write("key up " + std::to_string(key)); }
  void KeyChar(char c) override { Write("char " + std::to_string(static_cast<int>(c))); }
  void MouseEntered() override { Write("entered"); }
  void MouseLeft() override { Write("left"); }
  void MouseMoved(int32_t x, int32_t y) override { Write("moved " + Pt(x, y)); }
  using Widget::MousePressed;
  void MousePressed(int32_t x, int32_t y, int32_t button, int32_t count) override {
    Write("pressed " + Pt(x, y) + " button " + std::to_string(button) + " count " +
          std::to_string(count));
  }
  using Widget::MouseReleased;
  void MouseReleased(int32_t x, int32_t y, int32_t button, int32_t count) override {
    Write("released " + Pt(x, y) + " button " + std::to_string(button) + " count " +
          std::to_string(count));
  }
  void MouseDragged(int32_t x, int32_t y) override { Write("dragged " + Pt(x, y)); }
  void MouseWheel(int32_t delta) override { Write("wheel " + std::to_string(delta)); }
  // With no predicate, every point inside the widget counts as visible; the hit-test test installs
  // one to cut a hole.
  bool IsPointVisible(int32_t x, int32_t y) override {
    return mPointVisible ? mPointVisible(x, y) : true;
  }

  std::function<void()> mOnUpdate;
  std::function<bool(int32_t, int32_t)> mPointVisible;
  std::string mName;

private:
  static std::string Pt(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
  }
  void Write(const std::string& what) {
    if (mLog != nullptr) mLog->push_back(mName + " " + what);
  }

  Log* mLog;
};

// Keeps only the lines of the log that start with the given prefix.
inline Log Only(const Log& log, const std::string& prefix) {
  Log out;
  for (const std::string& line : log)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// Keeps the lines that end with the given word.
inline Log Ending(const Log& log, const std::string& suffix) {
  Log out;
  for (const std::string& line : log)
    if (line.size() >= suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(line);
  return out;
}

} // namespace test
