/*
 * Probes log each event offered to them into a vector the test owns, one Offer per call, naming
 * the event by its dynamic class and the probe (or "root") that had already processed it. The
 * order of the log is the order of delivery, so a test compares whole logs to check both who saw
 * an event and who took it. A probe accepts every event and returns its handles flag from process.
 * KeyScreen is a basic screen built from a skin section that only counts its on_enter and
 * on_escape calls.
 */
#pragma once
// A control that records the events it is offered and answers as told.
#include <string>
#include <typeinfo>
#include <vector>

#include "vorsk/app/Events.h"
#include "vorsk/app/gui/BasicScreen.h"
#include "vorsk/app/gui/Control.h"

namespace guitest {

// One log line: the probe offered the event, the event's name and the taker's name. operator==
// compares all three fields, so whole logs compare with EXPECT_EQ.
struct Offer {
  std::string control;
  std::string event;   // the event's class, without its namespace
  std::string takenBy; // processed-by when it arrived, "" for none
  bool operator==(const Offer& o) const {
    return control == o.control && event == o.event && takenBy == o.takenBy;
  }
};

// Lets gtest print an Offer when two logs differ.
inline std::ostream& operator<<(std::ostream& out, const Offer& o) {
  return out << o.control << " " << o.event << " taken by '" << o.takenBy << "'";
}

// The first cast that succeeds decides the name, so the order of the checks matters if one of
// these classes derives from another. Wheel delta, movement, key, character and repeat are
// appended so logs tell like events apart. Any other class gives "?".
inline std::string event_name(const vorsk::app::events::Event& e) {
  using namespace vorsk::app;
  if (dynamic_cast<const SelectPressEvent*>(&e)) return "SelectPress";
  if (dynamic_cast<const SelectReleaseEvent*>(&e)) return "SelectRelease";
  if (dynamic_cast<const OpenEvent_*>(&e)) return "Open";
  if (dynamic_cast<const ContextPressEvent*>(&e)) return "ContextPress";
  if (dynamic_cast<const ContextReleaseEvent*>(&e)) return "ContextRelease";
  if (dynamic_cast<const ContextOpenEvent*>(&e)) return "ContextOpen";
  if (dynamic_cast<const MiddlePressEvent*>(&e)) return "MiddlePress";
  if (dynamic_cast<const MiddleReleaseEvent*>(&e)) return "MiddleRelease";
  if (auto* w = dynamic_cast<const WheelEvent*>(&e)) return "Wheel " + std::to_string(w->delta());
  if (auto* p = dynamic_cast<const PositionEvent*>(&e))
    return "Position " + std::to_string(p->movement().x) + "," + std::to_string(p->movement().y);
  if (auto* k = dynamic_cast<const KeyPressEvent*>(&e))
    return "KeyPress " + std::to_string(k->key()) + " r" + std::to_string(k->repeat());
  if (auto* k = dynamic_cast<const KeyReleaseEvent*>(&e))
    return "KeyRelease " + std::to_string(k->key()) + " r" + std::to_string(k->repeat());
  if (auto* c = dynamic_cast<const CharEvent*>(&e))
    return "Char " + std::to_string(c->character()) + " r" + std::to_string(c->repeat());
  return "?";
}

class Probe : public vorsk::app::Control {
public:
  // The base control gets an empty name; the probe's name lives only in name_ and the log. The log
  // is held by pointer, not owned, so it must outlive the probe.
  Probe(vorsk::app::Control* parent, std::string name, std::vector<Offer>* log,
        bool handles = false)
      : Control(parent, std::string()), name_(std::move(name)), log_(log), handles_(handles) {}

  vorsk::app::EventResult accepts(const vorsk::app::events::Event&) override { return true; }
  // Logs before answering, so a probe that declines still appears. A taker that is a Probe gives
  // its name, any other non-null taker gives "root", and none gives "".
  vorsk::app::EventResult process(const vorsk::app::events::Event& e) override {
    std::string taken;
    if (auto* p = dynamic_cast<Probe*>(e.processed_by()))
      taken = p->name_;
    else if (e.processed_by() != nullptr)
      taken = "root";
    log_->push_back({name_, event_name(e), taken});
    // False by default, so a probe only watches unless built to take events.
    return handles_;
  }

  std::string name_;
  std::vector<Offer>* log_;
  bool handles_;
};

// A screen that counts its Enter and Escape calls.
class KeyScreen : public vorsk::app::BasicScreen {
public:
  KeyScreen(vorsk::app::ScreenSystem* system, const std::string& section)
      : BasicScreen(system, section) {}
  void on_enter() override { ++enters; }
  void on_escape() override { ++escapes; }
  int enters = 0;
  int escapes = 0;
};

} // namespace guitest
