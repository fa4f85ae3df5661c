/*
 * Implements the base game object behind a private Impl_ record, so the header shows no fields.
 * Position, angles and layer are plain state; the game pointer is set by attach or relink and
 * cleared by detach or load. Properties are kept twice: a name map of shared handles filled by
 * set_property, and an unowned attached list filled by add_attached and walked by attach, detach
 * and update_all. Each constructor raises a process-wide atomic count and the destructor lowers
 * it.
 */
#include "logic/Obj.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "logic/ObjProperty.h"

namespace vorsk::zv::logic {

namespace {
// Atomic, as the other live counts: cheap, and no thread rule to keep.
std::atomic<int> live_objects{0};
} // namespace

// The copy constructor copies every field of this record except attached.
struct Obj::Impl_ {
  Game* game = nullptr;
  math::Point2<float> position; // x, y
  float angle = 0;
  float rotation = 0;
  int layer = -1;
  std::vector<ObjProperty*> attached;
  std::map<std::string, boost::shared_ptr<ObjProperty>> properties;
};

// Examples: 7 becomes 0.7168145 and -7 becomes -0.7168145; 1000 is above 64·2π ≈ 402.1, so fmod
// brings it to about 0.97 before the loops. A NaN fails every comparison and comes back unchanged.
float wrap_angle(float a) {
  // Stepping by 2π cannot move an infinite or huge angle, so those are first
  // brought near the range; ordinary angles take the plain steps.
  if (std::isinf(a)) return a;
  if (std::fabs(a) > 64 * two_pi) a = std::fmod(a, two_pi);
  while (a >= two_pi) a -= two_pi;
  while (a < -two_pi) a += two_pi;
  return a;
}

Obj::Obj(math::Point2<float> position, int layer) : impl_(new Impl_) {
  impl_->position = position;
  impl_->layer = layer;
  live_objects.fetch_add(1, std::memory_order_relaxed);
}

Obj::Obj(const Obj& other) : io::Object(other), impl_(new Impl_) {
  impl_->game = other.impl_->game;
  impl_->position = other.impl_->position;
  impl_->angle = other.impl_->angle;
  impl_->rotation = other.impl_->rotation;
  impl_->layer = other.impl_->layer;
  impl_->properties = other.impl_->properties;
  live_objects.fetch_add(1, std::memory_order_relaxed);
}

// Copy-and-swap: the temporary takes the old Impl_ and deletes it in its destructor, so the live
// count ends where it started and the attached list ends empty.
Obj& Obj::operator=(const Obj& other) {
  if (this != &other) {
    Obj copy(other);
    std::swap(impl_, copy.impl_);
  }
  return *this;
}

Obj::~Obj() {
  delete impl_;
  live_objects.fetch_sub(1, std::memory_order_relaxed);
}

int Obj::live_count() { return live_objects.load(std::memory_order_relaxed); }

void Obj::save(io::OStream& out) const {
  out.write_byte(std::uint8_t(0));
  out.write_int64(impl_->position);
  out.write_int32(impl_->angle);
  out.write_int32(impl_->rotation);
  out.write_int32(impl_->layer);
}

// The game link and both property stores are dropped before reading, so a reused object keeps
// nothing from before; the version byte is read but not checked.
void Obj::load(io::IStream& in) {
  impl_->game = nullptr;
  impl_->attached.clear();
  impl_->properties.clear();
  std::uint8_t version = 0;
  io::read_byte(in, version);
  io::read_int64(in, impl_->position);
  io::read_int32(in, impl_->angle);
  io::read_int32(in, impl_->rotation);
  io::read_int32(in, impl_->layer);
}

Obj* Obj::clone() const { return new Obj(*this); }
void Obj::update(float) {}
void Obj::on_attach() {}
void Obj::on_detach() {}
void Obj::on_loaded() {}

math::Point2<float>& Obj::position() { return impl_->position; }
const math::Point2<float>& Obj::position() const { return impl_->position; }
void Obj::set_position(math::Point2<float> p) { impl_->position = p; }

float Obj::angle() const { return impl_->angle; }
void Obj::set_angle(float a) { impl_->angle = wrap_angle(a); }
float Obj::rotation() const { return impl_->rotation; }
void Obj::set_rotation(float a) { impl_->rotation = wrap_angle(a); }

int Obj::layer() const { return impl_->layer; }
void Obj::set_layer(int layer) { impl_->layer = layer; }

Game* Obj::game() const { return impl_->game; }

// The game is set before on_attach, so the hook and every property already see it.
void Obj::attach(Game* g) {
  impl_->game = g;
  on_attach();
  for (ObjProperty* p : impl_->attached) p->attach(g);
}

// on_detach runs while game() still returns the old game; the properties get that game as an
// argument because game() is already null, and the object's list is emptied before they are told.
void Obj::detach() {
  on_detach();
  Game* left = impl_->game;
  impl_->game = nullptr;
  std::vector<ObjProperty*> attached;
  attached.swap(impl_->attached);
  for (ObjProperty* p : attached) p->detach(left);
}

void Obj::relink(Game* g) {
  impl_->game = g;
  on_loaded();
}

void Obj::update_all(float dt) {
  update(dt);
  for (ObjProperty* p : impl_->attached) p->update(dt);
}

bool Obj::has_property(const char* name) const { return impl_->properties.count(name) != 0; }

boost::shared_ptr<ObjProperty> Obj::property(const char* name) const {
  const auto found = impl_->properties.find(name);
  return found == impl_->properties.end() ? boost::shared_ptr<ObjProperty>() : found->second;
}

// A null p is stored as well, so has_property reports true for its name.
void Obj::set_property(const char* name, const boost::shared_ptr<ObjProperty>& p) {
  const auto found = impl_->properties.find(name);
  if (found != impl_->properties.end()) {
    // Keep the old one alive until its detach has returned.
    const boost::shared_ptr<ObjProperty> old = found->second;
    if (impl_->game && old) old->detach(impl_->game);
    impl_->properties.erase(found);
  }
  impl_->properties[name] = p;
  if (p) {
    p->set_owner(this);
    if (impl_->game) p->attach(impl_->game);
  }
}

void Obj::add_attached(ObjProperty* p) {
  if (p) impl_->attached.push_back(p);
}

std::size_t Obj::attached_count() const { return impl_->attached.size(); }

} // namespace vorsk::zv::logic
