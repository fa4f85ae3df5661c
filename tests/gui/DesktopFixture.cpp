#include "DesktopFixture.h"

#include "logic/Mission.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "logic/WaySettings.h"

namespace gui_test {

namespace {

class TestCreator : public logic::GameCreator {
public:
  explicit TestCreator(gui::GameDesktop* desktop) : desktop_(desktop) {}
  void create(logic::GameBuilder& b) override {
    gui::GameDesktop* d = desktop_;
    b.set_obj_added_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_created(o); });
    b.set_obj_changed_callback([d](logic::Obj* o) { d->on_object_changed(o); });
    b.set_obj_removed_callback([d](boost::weak_ptr<logic::Obj> o) { d->on_object_ignored(o); });
    b.set_game_action_callback([](boost::shared_ptr<logic::GameAction>) {});
    b.set_aim_point_callback([d] { return d->mouse_position(); });
    logic::SubLevelRules rules;
    rules.num_conis_for_life = 3;
    b.set_rules(rules);
    b.set_colors({logic::Color::red, logic::Color::green, logic::Color::blue});
    logic::WaySettings still;
    still.sequences_size = 0;
    still.sequences_uniformity = 1;
    still.sequences_dtime = 1000;
    still.path_for_next_sequence = 10000;
    b.set_way_settings(0, still);
    b.set_mission(boost::shared_ptr<logic::Mission>(new logic::Mission(1000)));
    std::vector<logic::WayPoint> points(3);
    const float ys[3] = {0, 300, 600};
    for (int i = 0; i < 3; ++i) {
      points[i].x = 100;
      points[i].y = ys[i];
      points[i].layer = 0;
      points[i].hittable = true;
    }
    const auto at = [](float y) { return logic::WayPosition(y < 300 ? 0 : 1, 100, y); };
    b.add_way(boost::shared_ptr<logic::Way>(
        new logic::Way(logic::WayFile(points, at(50), at(550), at(550)))));
    b.place_platform(560, 50, 750);
  }

private:
  gui::GameDesktop* desktop_;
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

DesktopFixture::~DesktopFixture() {
  desktop.reset();
  cell.reset();
  session.reset();
  profiles.reset();
}

void DesktopFixture::start_game() {
  TestCreator creator(desktop.get());
  impl().game.start(creator);
}

void DesktopFixture::announce(const boost::shared_ptr<logic::Obj>& obj) { impl().game.add_obj(obj); }

std::vector<boost::shared_ptr<gui::BasicRenderer>> DesktopFixture::renderers_of(const logic::Obj* obj) {
  std::vector<boost::shared_ptr<gui::BasicRenderer>> out;
  for (const auto& r : renderers())
    if (r->get_obj().lock().get() == obj) out.push_back(r);
  return out;
}

} // namespace gui_test
