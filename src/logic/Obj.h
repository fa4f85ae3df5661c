#pragma once
// A positioned game object: the base of everything the screen shows
// (platform, balls, falling bonuses, gorvath regions, lifts, doors).
#include <boost/shared_ptr.hpp>

#include "vorsk/Stream.h"
#include "vorsk/math/Point2.h"

namespace vorsk::zv::logic {

class Game;
class ObjProperty;

// 2π as the float the angles wrap with.
constexpr float two_pi = 6.2831855f;

// Brings an angle into [-2π, 2π): while a >= 2π subtract 2π, then while
// a < -2π add 2π.
float wrap_angle(float a);

class Obj : public io::Object {
public:
  explicit Obj(math::Point2<float> position = math::Point2<float>(), int layer = -1);
  // Copies game, position, angles, layer and the property handles (the
  // properties are shared, not copied); the attached list starts empty.
  Obj(const Obj& other);
  Obj& operator=(const Obj& other);
  ~Obj() override;

  // Objects alive in the process, for tests that look for leaks.
  static int live_count();

  // Version byte 0; x and y as one 8-byte image; angle, rotation, layer.
  // Neither the game nor the properties are saved.
  void save(io::OStream& out) const override;
  // Reads the same; the object is left without game and properties.
  void load(io::IStream& in) override;

  // A new object of the same class; the caller owns it.
  virtual Obj* clone() const;
  virtual void update(float dt);
  virtual void on_attach();
  virtual void on_detach();
  virtual void on_loaded();

  math::Point2<float>& position();
  const math::Point2<float>& position() const;
  void set_position(math::Point2<float> p);

  float angle() const;
  void set_angle(float a);
  float rotation() const;
  void set_rotation(float a);

  int layer() const;
  void set_layer(int layer);

  // The game the object is in; null outside a game.
  Game* game() const;

  // Joins the game: game = g, on_attach(), then attach(g) of every attached
  // property in order.
  void attach(Game* g);
  // Leaves it: on_detach(), game = null, detach(old game) of every attached
  // property, attached list emptied.
  void detach();
  // After loading: game = g, then on_loaded().
  void relink(Game* g);
  // update(dt), then update(dt) of every attached property.
  void update_all(float dt);

  bool has_property(const char* name) const;
  // Empty when nothing is stored under the name.
  boost::shared_ptr<ObjProperty> property(const char* name) const;
  // Replaces (and detaches, in a game) the property stored under the name;
  // the new one gets this object as owner and is attached when in a game.
  void set_property(const char* name, const boost::shared_ptr<ObjProperty>& p);

  // The properties notified by attach, detach and update_all. Not owned.
  void add_attached(ObjProperty* p);
  std::size_t attached_count() const;

private:
  struct Impl_;
  Impl_* impl_;
};

} // namespace vorsk::zv::logic
