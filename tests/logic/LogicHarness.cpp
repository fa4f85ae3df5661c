/*
 * Implements the logic test harness: restoring configuration defaults, filling the in-memory test
 * skin, recording a game's callbacks, hashing state, and the fixture's setup and teardown. A game
 * wired in a test sends its object and action callbacks to ActionRecorder, which appends one
 * RecordedEvent per call to a single list in arrival order; the query methods filter that list by
 * kind and action type. The medal table feeds both fill_test_skin and the test_medal_*_norm
 * accessors, so tests comparing against the skin read the same strings. SetUp resets configuration
 * before the skin is installed and the generator seeded, and TearDown puts the previous skin back
 * and clears the colours in play, so no test inherits another's state.
 */
#include "LogicHarness.h"

#include <cstring>
#include <typeinfo>

#include "logic/Color.h"
#include "logic/Medals.h"
#include "logic/Tunables.h"
#include "vorsk/TypeName.h"

namespace logic_test {

void reset_configuration() {
  vorsk::app::ConfigStore& store = vorsk::app::ConfigStore::instance();
  // A load that cannot open its file leaves the store empty.
  store.load_file("");
  // The refresh makes every registered value re-read the now-empty store, so each falls back to
  // its default. set_tunable relies on the same refresh to make a stored value visible.
  store.refresh_values();
}

namespace {

// One medal's norms as skin attribute strings. The value string holds three semicolon-separated
// thresholds, and the time string is empty for medals not measured in seconds.
struct MedalNorms {
  const char* value;
  const char* time;
};

// Index: medal kind.
const MedalNorms medal_norms[logic::medal_kind_count] = {
    {"6;8;10", ""},             // consume_red
    {"6;8;10", ""},             // consume_grey
    {"6;8;10", ""},             // consume_white
    {"3;5;7", ""},              // chain
    {"1;2;3", ""},              // knock_gorvath_red
    {"1;2;3", ""},              // knock_gorvath_grey
    {"1;2;3", ""},              // knock_gorvath_white
    {"1;5;10", ""},             // sniper_shot_grey
    {"1;5;10", ""},             // sniper_shot_red
    {"1;5;10", ""},             // sniper_shot_white
    {"1;5;10", ""},             // indirect
    {"3;5;8", ""},              // combo
    {"5;15;30", ""},            // jewels
    {"1;2;3", ""},              // gorvaths_destroying_sublevel
    {"5;20;50", ""},            // gorvaths_destroying_global
    {"1;3;5", ""},              // gorvaths_back_home
    {"1;2;3", "600;1800;3600"}, // play_time
    {"5;15;30", ""},            // completing_sublevels
    {"20;100;300", ""},         // catching_bonuses
    {"1;5;10", "60;90;120"},    // quick_complete_sublevels
    {"1;2;3", ""},              // game_complete
    {"1;2;3", ""},              // game_complete_without_continues
    {"1;2;3", ""},              // game_complete_without_lost_life
    {"1;2;3", ""},              // prize_place
};

// Pairs of a key suffix appended to bonus_names_section and the display text stored under it.
// "/stop" gives the "Stop" that HarnessTest reads from "menu/bonuses/stop".
const char* const bonus_names[][2] = {
    {"/wild_ball", "Wild ball"},
    {"/slowing", "Slowing"},
    {"/go_back", "Go back"},
    {"/stop", "Stop"},
    {"/bomb", "Bomb"},
    {"/lightning", "Lightning"},
    {"/ColorBomb", "Colour bomb"},
    {"/PullIn", "Pull in"},
    {"/Intensifier", "Intensifier"},
    {"/Progress", "Progress"},
    {"/aiming_hit", "Aiming hit"},
    {"/SequenceAcceleration", "Acceleration"},
};

// A null pointer, such as an expired weak_ptr locked by a callback, gives "(none)" instead of
// being dereferenced. Otherwise typeid on the pointee gives its dynamic class, for example
// "vorsk::zv::logic::Obj".
std::string type_of(const logic::Obj* o) {
  return o ? vorsk::demangled_name(typeid(*o)) : std::string("(none)");
}

} // namespace

// kind indexes the table directly, so it must lie in 0..medal_kind_count-1.
const char* test_medal_value_norm(int kind) { return medal_norms[kind].value; }
const char* test_medal_time_norm(int kind) { return medal_norms[kind].time; }

void fill_test_skin(vorsk::MemorySkin& skin) {
  skin.set_text("menu/bonus_word", test_bonus_word);
  for (const auto& name : bonus_names)
    skin.set_text(std::string(logic::bonus_names_section) + name[0], name[1]);
  for (int kind = 0; kind < logic::medal_kind_count; ++kind) {
    const std::string path = logic::medal_norm_path(kind);
    skin.set_attribute(path, "value", medal_norms[kind].value);
    // The time attribute is written only when its string is non-empty, tested by its first
    // character. So only play_time and quick_complete_sublevels get one.
    if (*medal_norms[kind].time) skin.set_attribute(path, "time", medal_norms[kind].time);
  }
}

ActionRecorder::ObjCallback ActionRecorder::obj_added_callback() {
  // The lambda captures this, so the recorder must outlive every game holding the callback. The
  // weak_ptr is locked once, so raw and object_type describe the same object; if it has already
  // expired, raw is null and the type is "(none)".
  return [this](boost::weak_ptr<logic::Obj> o) {
    const boost::shared_ptr<logic::Obj> alive = o.lock();
    events_.push_back({RecordedEvent::obj_added, o, alive.get(), type_of(alive.get()), nullptr});
  };
}

ActionRecorder::ChangedCallback ActionRecorder::obj_changed_callback() {
  // This callback gets a bare pointer, so the event keeps no weak_ptr, only the address and
  // dynamic class at the time of the call.
  return [this](logic::Obj* o) {
    events_.push_back(
        {RecordedEvent::obj_changed, boost::weak_ptr<logic::Obj>(), o, type_of(o), nullptr});
  };
}

ActionRecorder::ObjCallback ActionRecorder::obj_removed_callback() {
  return [this](boost::weak_ptr<logic::Obj> o) {
    const boost::shared_ptr<logic::Obj> alive = o.lock();
    events_.push_back({RecordedEvent::obj_removed, o, alive.get(), type_of(alive.get()), nullptr});
  };
}

logic::GameActionCallback ActionRecorder::game_action_callback() {
  // Storing the shared_ptr keeps each action alive for later inspection through actions() and
  // actions_of().
  return [this](boost::shared_ptr<logic::GameAction> a) {
    events_.push_back(
        {RecordedEvent::game_action, boost::weak_ptr<logic::Obj>(), nullptr, std::string(), a});
  };
}

ActionRecorder::AimCallback ActionRecorder::aim_point_callback() {
  // Returns aim_ as it is at call time, not as it was at wiring time.
  return [this]() { return aim_; };
}

std::vector<boost::shared_ptr<logic::GameAction>> ActionRecorder::actions() const {
  std::vector<boost::shared_ptr<logic::GameAction>> out;
  for (const RecordedEvent& e : events_)
    if (e.kind == RecordedEvent::game_action) out.push_back(e.action);
  return out;
}

std::vector<boost::shared_ptr<logic::GameAction>> ActionRecorder::actions_of(
    logic::GameActionType type) const {
  std::vector<boost::shared_ptr<logic::GameAction>> out;
  for (const RecordedEvent& e : events_)
    if (e.kind == RecordedEvent::game_action && e.action->type == static_cast<int>(type))
      out.push_back(e.action);
  return out;
}

std::size_t ActionRecorder::count(logic::GameActionType type) const {
  // Builds the filtered vector only to take its size.
  return actions_of(type).size();
}

std::vector<int> ActionRecorder::action_types() const {
  std::vector<int> out;
  for (const RecordedEvent& e : events_)
    if (e.kind == RecordedEvent::game_action) out.push_back(e.action->type);
  return out;
}

std::string ActionRecorder::trace() const {
  std::ostringstream out;
  for (const RecordedEvent& e : events_) {
    switch (e.kind) {
      case RecordedEvent::obj_added:
        out << "added " << e.object_type;
        break;
      case RecordedEvent::obj_changed:
        out << "changed " << e.object_type;
        break;
      case RecordedEvent::obj_removed:
        out << "removed " << e.object_type;
        break;
      case RecordedEvent::game_action: {
        // A type with no info prints as "?" followed by its number. A known one prints as, for
        // example, "action letter_activate (14)", the line HarnessTest searches for.
        const logic::GameActionTypeInfo* info = logic::game_action_type_info(e.action->type);
        out << "action " << (info ? info->name : "?") << " (" << e.action->type << ")";
        break;
      }
    }
    out << '\n';
  }
  return out.str();
}

std::string saved_body(const vorsk::io::Object& object) {
  MemoryOut out;
  object.save(out.stream());
  return out.bytes();
}

// Each byte is xored into the hash, which is then multiplied by a fixed odd constant. Every byte
// therefore affects all later steps, and reordering the input changes the result.
Digest& Digest::bytes(const void* p, std::size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    hash_ ^= b[i];
    hash_ *= 1099511628211ull;
  }
  return *this;
}

Digest& Digest::add(float v) {
  std::uint32_t bits;
  // Copies the bit pattern instead of converting the value, so 0.0f and -0.0f, or NaNs with
  // different bits, hash differently.
  std::memcpy(&bits, &v, 4);
  return add(bits);
}
// Bytes are hashed in memory order, so digests match only between runs on machines with the same
// byte order.
Digest& Digest::add(std::int32_t v) { return bytes(&v, 4); }
Digest& Digest::add(std::uint32_t v) { return bytes(&v, 4); }
Digest& Digest::add(bool v) {
  const unsigned char b = v ? 1 : 0;
  return bytes(&b, 1);
}
Digest& Digest::add(const std::string& v) {
  // The length goes first, so "ab" followed by "c" and "a" followed by "bc" give different hashes.
  add(static_cast<std::uint32_t>(v.size()));
  return bytes(v.data(), v.size());
}
Digest& Digest::add(Point p) { return add(p.x).add(p.y); }
Digest& Digest::add(const logic::Obj& o) {
  // The layer is cast to int32 so that it goes through the fixed four-byte overload.
  return add(o.position())
      .add(o.angle())
      .add(o.rotation())
      .add(static_cast<std::int32_t>(o.layer()));
}
Digest& Digest::add(const logic::RandomCounter& c) {
  return add(c.count).add(c.target).add(c.min).add(c.max);
}

// Configuration is reset first so no tunable from an earlier test survives. seed(1) matches the
// seed a game starts with unless one is set.
void LogicHarness::SetUp() {
  reset_configuration();
  fill_test_skin(skin);
  // The guard installs the filled skin; resetting it in TearDown puts the previous skin back.
  skin_guard_.reset(new vorsk::ScopedSkin(skin));
  seed(1);
}

void LogicHarness::TearDown() {
  skin_guard_.reset();
  // Cleared so the next test starts with no colours in play.
  logic::colors_in_play().clear();
}

} // namespace logic_test
