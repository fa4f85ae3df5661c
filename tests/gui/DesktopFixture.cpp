/*
 * Builds the desktop test fixture: a profile store and a single session logged in as one profile,
 * a test controller in the cell, and the desktop over them. start_game builds a small game through
 * TestCreator, whose callbacks forward added, changed and removed objects to the desktop. announce
 * adds an object through the game so that callback fires. renderers_of finds the renderers holding
 * a given object.
 */
#include "DesktopFixture.h"

#include "logic/Mission.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "logic/WaySettings.h"

namespace gui_test {

namespace {

// Every point gets the given layer and marks as its hittable flag. Only a marked way gets the
// three WayPosition arguments. Each takes 0 as its first value below x = 400 and 1 from there on,
// and y = 300.
boost::shared_ptr<logic::Way> way_through(const std::vector<std::pair<float, float>>& xy,
                                          std::int32_t layer, bool marks) {
  std::vector<logic::WayPoint> points(xy.size());
  for (std::size_t i = 0; i < xy.size(); ++i) {
    points[i].x = xy[i].first;
    points[i].y = xy[i].second;
    points[i].layer = layer;
    points[i].hittable = marks;
  }
  if (!marks)
    return boost::shared_ptr<logic::Way>(new logic::Way(logic::WayFile(points, {}, {}, {})));
  const auto at = [](float x) { return logic::WayPosition(x < 400 ? 0 : 1, x, 300); };
  return boost::shared_ptr<logic::Way>(
      new logic::Way(logic::WayFile(points, at(100), at(750), at(700))));
}

class TestCreator : public logic::GameCreator {
public:
  TestCreator(gui::GameDesktop* desktop, const DesktopFixture::GameOptions& options)
      : desktop_(desktop), options_(options) {}
  void create(logic::GameBuilder& b) override {
    gui::GameDesktop* d = desktop_;
    // Game actions are dropped, and the aim point is read from the desktop's mouse position.
    b.set_obj_added_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_created(o); });
    b.set_obj_changed_callback([d](logic::Obj* o) { d->on_object_changed(o); });
    b.set_obj_removed_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_ignored(o); });
    b.set_game_action_callback([](boost::shared_ptr<logic::GameAction>) {});
    b.set_aim_point_callback([d] { return d->mouse_position(); });
    logic::SubLevelRules rules;
    rules.storage = options_.storage;
    rules.num_conis_for_life = 3;
    // Thresholds of 1e6 balls lie far beyond anything a short test game shoots.
    rules.num_balls_for_bonus_min = rules.num_balls_for_bonus_max = 1e6f;
    rules.num_balls_for_coin_min = rules.num_balls_for_coin_max = 1e6f;
    rules.field_width = 800;
    rules.field_height = 600;
    b.set_rules(rules);
    b.set_colors({logic::Color::red, logic::Color::green, logic::Color::blue});
    logic::WaySettings still;
    still.sequences_size = options_.chain_size;
    still.sequences_uniformity = 1;
    still.sequences_dtime = 1000;
    still.path_for_next_sequence = 10000;
    b.set_way_settings(0, still);
    b.set_contour_speed(logic::SpeedRecord(0, 100, 200));
    b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(1000)));
    b.add_way(way_through({{0, 300}, {400, 300}, {800, 300}}, 7, true));
    // The rim contour exists only when storage is positive, so the default options build none.
    if (options_.storage > 0)
      b.set_contour(way_through({{50, 500}, {50, 50}, {750, 50}, {750, 500}}, 0, false));
    b.place_platform(560, 50, 750);
  }

private:
  gui::GameDesktop* desktop_;
  DesktopFixture::GameOptions options_;
};

} // namespace

DesktopFixture::DesktopFixture() : cwd(dir.path()) {
  profiles = std::make_unique<core::Profiles>("saves/profiles.dat");
  session = std::make_unique<core::SingleSession>(profiles.get());
  session->login(boost::shared_ptr<core::Profile>(new core::Profile("Ann")));
  cell.reset(new TestController(nullptr, profiles.get()));
  cell->set_session(session.get());
  desktop = std::make_unique<gui::GameDesktop>(nullptr, nullptr, &cell);
}

// Teardown runs in reverse dependency order. The desktop holds the cell, so it goes before the
// controller, and the session and controller were given the profiles pointer, so they go before
// the profiles.
DesktopFixture::~DesktopFixture() {
  desktop.reset();
  cell.reset();
  session.reset();
  profiles.reset();
}

void DesktopFixture::start_game(GameOptions options) {
  TestCreator creator(desktop.get(), options);
  impl().game.start(creator);
}

void DesktopFixture::announce(const boost::shared_ptr<logic::Obj>& obj) {
  // add_obj reaches the added callback wired in create, which hands the object to
  // on_object_created.
  impl().game.add_obj(obj);
}

std::vector<boost::shared_ptr<gui::BasicRenderer>> DesktopFixture::renderers_of(
    const logic::Obj* obj) {
  std::vector<boost::shared_ptr<gui::BasicRenderer>> out;
  // Each renderer's weak object is locked and compared by raw pointer. An expired object gives
  // null, so it matches only a null obj.
  for (const auto& r : renderers())
    if (r->get_obj().lock().get() == obj) out.push_back(r);
  return out;
}

} // namespace gui_test
