#pragma once
// A named record the screen hangs on a game object (its image, its shadow).
// The logic only stores, replaces, hands out and notifies properties.

namespace vorsk::zv::logic {

class Game;
class Obj;

class ObjProperty {
public:
  virtual ~ObjProperty();
  virtual void attach(Game* game) = 0;
  virtual void detach(Game* game) = 0;
  virtual void update(float dt) = 0;

  Obj* owner() const { return owner_; }
  // Set by Obj::set_property.
  void set_owner(Obj* owner) { owner_ = owner; }

private:
  Obj* owner_ = nullptr;
};

} // namespace vorsk::zv::logic
