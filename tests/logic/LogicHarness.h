#pragma once
// The headless fixture every logic test builds on: configuration refreshed to
// its defaults before any game exists, a test skin installed, the generator
// seeded, a recorder for the five callbacks of a game, a fixed frame time,
// in-memory streams and a digest of game state.
//
// A game plugs in through two templates: `wire(builder)` hands the recorder's
// five callbacks to anything with the builder's setters
// (set_obj_added_callback ... set_aim_point_callback), and `step(game, n, dt)`
// calls `game.update(dt)` n times.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "logic/GameAction.h"
#include "logic/Obj.h"
#include "logic/RandomCounter.h"
#include "platform/crt.h"
#include "vorsk/SkinLookup.h"
#include "vorsk/Stream.h"
#include "vorsk/app/ConfigStore.h"
#include "vorsk/math/Point2.h"

namespace logic_test {

namespace logic = vorsk::zv::logic;
using Point = vorsk::math::Point2<float>;

// The play screen's step: 33 ms.
constexpr float frame_dt = 0.033f;

// --- Configuration --------------------------------------------------------

// Empties the configuration store and refreshes every registered value, so
// each reads its default.
void reset_configuration();

// Stores a value under the key and refreshes, so read-only values see it.
template <class T>
void set_tunable(const char* key, const T& value) {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  store.set<T>(key, value);
  store.refresh_values();
}

// --- Skin -----------------------------------------------------------------

constexpr const char* test_bonus_word = "BONUS";

// The "value" norm the test skin holds for a medal ("6;8;10"...), and the
// "time" norm for the medals measured in seconds (empty for the others).
const char* test_medal_value_norm(int kind);
const char* test_medal_time_norm(int kind);

// The bonus word, every falling bonus's display name under "menu/bonuses",
// and a norm for each of the medals.
void fill_test_skin(vorsk::MemorySkin& skin);

// --- Generator ------------------------------------------------------------

// A game seeds the generator with its own seed when it starts (1 unless the
// creator or the test sets one); a test that draws outside a start seeds
// here. The generator's state is not part of a saved game: a test that
// continues after a load seeds again.
inline void seed(unsigned s) { platform::crt::srand(s); }

// --- Callback recorder ----------------------------------------------------

struct RecordedEvent {
  enum Kind { obj_added, obj_changed, obj_removed, game_action };
  Kind kind;
  boost::weak_ptr<logic::Obj> object; // added and removed
  const logic::Obj* raw = nullptr;    // identity of the object at the call
  std::string object_type;            // its dynamic class at the call
  boost::shared_ptr<logic::GameAction> action;
};

class ActionRecorder {
public:
  using ObjCallback = boost::function<void(boost::weak_ptr<logic::Obj>)>;
  using ChangedCallback = boost::function<void(logic::Obj*)>;
  using AimCallback = boost::function<Point()>;

  ObjCallback obj_added_callback();
  ChangedCallback obj_changed_callback();
  ObjCallback obj_removed_callback();
  logic::GameActionCallback game_action_callback();
  AimCallback aim_point_callback();

  // Hands all five callbacks over, in the builder's order.
  template <class Builder>
  void wire(Builder& builder) {
    builder.set_obj_added_callback(obj_added_callback());
    builder.set_obj_changed_callback(obj_changed_callback());
    builder.set_obj_removed_callback(obj_removed_callback());
    builder.set_game_action_callback(game_action_callback());
    builder.set_aim_point_callback(aim_point_callback());
  }

  void set_aim_point(Point p) { aim_ = p; }

  const std::vector<RecordedEvent>& events() const { return events_; }
  std::vector<boost::shared_ptr<logic::GameAction>> actions() const;
  std::vector<boost::shared_ptr<logic::GameAction>> actions_of(logic::GameActionType type) const;
  std::size_t count(logic::GameActionType type) const;
  std::vector<int> action_types() const;
  // One line per event ("added Obj", "action points"...), for failure messages.
  std::string trace() const;
  void clear() { events_.clear(); }

private:
  std::vector<RecordedEvent> events_;
  Point aim_;
};

// --- Frames ---------------------------------------------------------------

template <class Game>
void step(Game& game, int frames = 1, float dt = frame_dt) {
  for (int i = 0; i < frames; ++i) game.update(dt);
}

// --- In-memory streams ----------------------------------------------------

class MemoryOut {
public:
  MemoryOut() : out_(&buffer_) {}
  vorsk::io::OStream& stream() { return out_; }
  std::string bytes() const { return buffer_.str(); }

private:
  std::stringbuf buffer_;
  vorsk::io::OStream out_;
};

class MemoryIn {
public:
  explicit MemoryIn(const std::string& bytes) : buffer_(bytes), in_(&buffer_) {}
  vorsk::io::IStream& stream() { return in_; }
  // Bytes not read yet.
  std::size_t remaining() { return static_cast<std::size_t>(buffer_.in_avail()); }

private:
  std::stringbuf buffer_;
  vorsk::io::IStream in_;
};

// The body an object's save writes.
std::string saved_body(const vorsk::io::Object& object);

// --- Digest ---------------------------------------------------------------

// A 64-bit hash of values fed in order: floats by their bit patterns, so two
// runs agree only when every number agrees exactly.
class Digest {
public:
  Digest& add(float v);
  Digest& add(std::int32_t v);
  Digest& add(std::uint32_t v);
  Digest& add(bool v);
  Digest& add(const std::string& v);
  Digest& add(Point p);
  // Position, angle, rotation and layer.
  Digest& add(const logic::Obj& o);
  Digest& add(const logic::RandomCounter& c);
  template <class E, class = std::enable_if_t<std::is_enum<E>::value>>
  Digest& add(E e) {
    return add(static_cast<std::int32_t>(e));
  }

  std::uint64_t value() const { return hash_; }

private:
  Digest& bytes(const void* p, std::size_t n);
  std::uint64_t hash_ = 14695981039346656037ull;
};

// --- Fixture --------------------------------------------------------------

class LogicHarness : public ::testing::Test {
protected:
  // Defaults in the configuration, the test skin installed, generator seeded with 1.
  void SetUp() override;
  // Puts the previous skin back and empties the colours in play.
  void TearDown() override;

  template <class Builder>
  void wire(Builder& builder) {
    recorder.wire(builder);
  }

  vorsk::MemorySkin skin;
  ActionRecorder recorder;

private:
  std::unique_ptr<vorsk::ScopedSkin> skin_guard_;
};

} // namespace logic_test
