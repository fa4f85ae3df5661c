#pragma once
// What the desktop hangs on a logic object for its renderers to read: the
// image it is drawn with and the shadow under it. An object holds one of each
// class, stored under the class's stable name, so a new one replaces the old.
#include <string>

#include "logic/ObjProperty.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::gui {

class ObjectPropertyImage : public logic::ObjProperty {
public:
  // The key the property is stored under in an object.
  static const char* key() { return "vorsk::zv::gui::ObjectPropertyImage"; }

  // rotation_strip: 1 when the image is a strip of cels picked by the
  // object's rotation phase, 0 for a plain image.
  ObjectPropertyImage(const std::string& resource_id, int rotation_strip)
      : resource_id_(resource_id), rotation_strip_(rotation_strip) {}
  ~ObjectPropertyImage() override;
  void attach(logic::Game*) override {}
  void detach(logic::Game*) override {}
  void update(float) override {}

  const std::string& resource_id() const { return resource_id_; }
  int rotation_strip() const { return rotation_strip_; }

private:
  std::string resource_id_;
  int rotation_strip_;
};

class ObjectPropertyShadow : public logic::ObjProperty {
public:
  using Point = math::Point2<float>;

  static const char* key() { return "vorsk::zv::gui::ObjectPropertyShadow"; }

  // A shadow that stays at its offset.
  ObjectPropertyShadow(const std::string& resource_id, Point offset)
      : resource_id_(resource_id), offset_(offset), target_(offset), speed_(0) {}
  // A shadow that slides from offset to target at speed units per second.
  ObjectPropertyShadow(const std::string& resource_id, Point offset, Point target, float speed)
      : resource_id_(resource_id), offset_(offset), target_(target), speed_(speed) {}
  ~ObjectPropertyShadow() override;
  void attach(logic::Game*) override {}
  void detach(logic::Game*) override {}
  void update(float) override {}

  const std::string& resource_id() const { return resource_id_; }
  Point offset() const { return offset_; }
  Point target() const { return target_; }
  float speed() const { return speed_; }

private:
  std::string resource_id_;
  Point offset_;
  Point target_;
  float speed_;
};

} // namespace vorsk::zv::gui
