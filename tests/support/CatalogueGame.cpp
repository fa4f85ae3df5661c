/*
 * Builds a game of one catalogue sub-level the way the play screen's creator does, with no screen.
 * CatalogueGameCreator copies rules, colours, way speeds, mission, platform and bonus weights from
 * the sub-level's settings and graphics into the GameBuilder. It then loads the way and contour
 * files from the data folder and moves them into the play field by the shift. Its callbacks draw
 * nothing, count game actions by type, and ask the aim_point function for the mouse.
 * play_sub_level runs the game step by step with a ScriptedPlayer, restarts after each lost life,
 * and sums up the end in a PlaythroughResult.
 */
#include "support/CatalogueGame.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "logic/Ball.h"
#include "logic/Color.h"
#include "logic/FallingBonus.h"
#include "logic/Mission.h"
#include "logic/Sequence.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "support/ScriptedPlayer.h"

namespace testsupport {

namespace logic = vorsk::zv::logic;
namespace core = vorsk::zv::core;

// Only a reference to sub_level is kept, so the descriptor must outlive the creator and any game
// built by it.
CatalogueGameCreator::CatalogueGameCreator(const core::SubLevelDescriptor& sub_level,
                                           std::string data_folder, Point shift,
                                           std::uint32_t seed)
    : sub_level_(sub_level), data_folder_(std::move(data_folder)), shift_(shift), seed_(seed) {}

void CatalogueGameCreator::create(logic::GameBuilder& b) {
  const core::SubLevelSettings& settings = sub_level_.settings();
  const core::SubLevelGraphics& graphics = sub_level_.graphics();

  // The callbacks: nothing is drawn; actions are counted; the mouse is the player's.
  b.set_obj_added_callback([](boost::weak_ptr<logic::Obj>) {});
  b.set_obj_changed_callback([](logic::Obj*) {});
  b.set_obj_removed_callback([](boost::weak_ptr<logic::Obj>) {});
  b.set_game_action_callback([this](boost::shared_ptr<logic::GameAction> a) {
    // Null actions and types outside 0 to game_action_type_count - 1 are dropped, so by_type is
    // never indexed out of range.
    if (a && a->type >= 0 && a->type < logic::game_action_type_count) ++actions.by_type[a->type];
  });
  // Read at each call, so aim_point may be set or changed after create. Unset, the aim is (0, 0).
  b.set_aim_point_callback([this] { return aim_point ? aim_point() : Point(0, 0); });

  logic::SubLevelRules rules;
  rules.storage = settings.storage();
  rules.num_balls_for_bonus_min = settings.balls_for_bonus().first;
  rules.num_balls_for_bonus_max = settings.balls_for_bonus().second;
  rules.num_balls_for_coin_min = settings.balls_for_coin().first;
  rules.num_balls_for_coin_max = settings.balls_for_coin().second;
  rules.num_conis_for_life = settings.coins_for_life();
  rules.time_block_shoot = settings.time_block_shoot();
  rules.field_width = graphics.desktop_lx();
  rules.field_height = graphics.desktop_ly();
  b.set_rules(rules);

  // Sized from colors_count first; colors() then fills exactly that many codes.
  std::vector<std::int32_t> codes(static_cast<std::size_t>(settings.colors_count()));
  settings.colors(codes.data(), settings.colors_count());
  std::vector<logic::Color> colours;
  for (std::int32_t c : codes) colours.push_back(static_cast<logic::Color>(c));
  b.set_colors(colours);

  // Walks the indices from last to first; with no ways the body never runs.
  for (unsigned i = settings.ways_count(); i-- > 0;) {
    logic::WaySettings w = settings.way(i);
    w.scale(logic::way_file_scale);
    b.set_way_settings(i, w);
  }
  logic::SpeedRecord contour_speed = settings.contour_speed();
  contour_speed.scale(logic::way_file_scale);
  b.set_contour_speed(contour_speed);

  b.set_mission(boost::shared_ptr<logic::Mission>(
      new logic::Mission(settings.balls_for_complete_level())));
  // Only the vertical shift applies to the platform; its left and right limits are used as they
  // are.
  b.place_platform(graphics.platform_position_y() + shift_.y, graphics.platform_limit_left(),
                   graphics.platform_limit_right());

  std::vector<core::BonusProbability> pairs(
      static_cast<std::size_t>(settings.bonus_probabilities_count()));
  settings.bonus_probabilities(pairs.data(), settings.bonus_probabilities_count());
  std::vector<std::pair<logic::BonusKind, float>> weights;
  for (const auto& p : pairs) weights.emplace_back(static_cast<logic::BonusKind>(p.first), p.second);
  b.set_bonus_weights(weights);

  // Plain concatenation, so data_folder_ must end in a separator, as in "data/".
  const std::string way_path = data_folder_ + graphics.way_file();
  std::vector<logic::WayFile> ways;
  std::string error;
  // A failed load throws with the path and the loader's message, before any way is added.
  if (!logic::load_way_file(way_path, ways, &error))
    throw std::runtime_error("Cannot load way file " + way_path + ": " + error);
  for (logic::WayFile& w : ways) {
    // Each way is moved into play-field coordinates by the shift before it is wrapped in a Way.
    logic::to_play_field(w, shift_.x, shift_.y);
    b.add_way(boost::shared_ptr<logic::Way>(new logic::Way(w)));
  }
  const std::string contour_path = data_folder_ + graphics.contour_file();
  logic::WayFile contour;
  if (!logic::load_contour_file(contour_path, contour, &error))
    throw std::runtime_error("Cannot load way-contour file " + contour_path + ": " + error);
  logic::to_play_field(contour, shift_.x, shift_.y);
  b.set_contour(boost::shared_ptr<logic::Way>(new logic::Way(contour)));
  // The seed is set after everything else is in the builder.
  b.set_seed(seed_);
}

std::string describe_game(logic::Game& game) {
  std::ostringstream out;
  out << "phase " << game.phase() << ", time " << game.time() << ", lives " << game.lives()
      << ", points " << game.points();
  if (game.mission())
    out << ", progress " << game.mission()->progress() << " (state " << game.mission()->state()
        << ")";
  for (std::size_t i = 0; i < game.ways().size(); ++i) {
    const logic::Way* w = game.ways()[i].get();
    int chains = 0;
    std::size_t balls = 0;
    // Starts at the full finish distance. A way with no live chain therefore reports its whole
    // length as the lead.
    float nearest = w->finish_distance();
    for (const auto& s : game.sequences()) {
      // Dropped and empty sequences, and sequences on other ways, are left out of the counts.
      if (game.is_dropped(s.get()) || s->way() != w || s->empty()) continue;
      ++chains;
      balls += s->size();
      nearest = std::min(nearest, w->distance_to_finish(s->front_ball()->way_position()));
    }
    out << "; way " << i << ": " << chains << " chains, " << balls << " balls, lead "
        << nearest << " from the finish";
  }
  return out.str();
}

PlaythroughResult play_sub_level(const core::SubLevelDescriptor& sub_level,
                                 const std::string& data_folder, CatalogueGameCreator::Point shift,
                                 std::uint32_t seed, float dt, int max_steps) {
  PlaythroughResult result;
  logic::Game game;
  ScriptedPlayer player(game, dt);
  CatalogueGameCreator creator(sub_level, data_folder, shift, seed);
  creator.aim_point = [&player] { return player.aim_point(); };
  // From here on every action the game reports is counted in creator.actions, which play_sub_level
  // reads each step.
  game.start(creator);

  int restarts_seen = 0;
  bool losing = false;
  // When max_steps runs out, steps equals max_steps and won stays false unless the mission was
  // completed.
  for (; result.steps < max_steps; ++result.steps) {
    // Every life lost, the last one too (which ends the mission instead).
    if (game.phase() == logic::losing && !losing) ++result.lives_lost;
    losing = game.phase() == logic::losing;
    const logic::Mission* mission = game.mission().get();
    // Checked before the player acts, so a finished mission ends the loop without another update.
    if (mission && mission->is_finished()) break;
    // The play screen starts the sub-level again once a lost life has rolled in.
    const int finished = creator.actions.of(logic::GameActionType::roll_in_finished);
    // One restart for each new roll-in-finished action. If the count rises from 0 to 1 the game
    // restarts once, and it does not restart again while the count stays at 1.
    if (finished > restarts_seen) {
      restarts_seen = finished;
      game.restart();
    }
    player.act();
    // The player acts on the current state first, then the game advances by the fixed dt.
    game.update(dt);
  }
  const logic::Mission* mission = game.mission().get();
  // Any ending other than the completed state, a failed mission included, counts as not won.
  result.won = mission && mission->state() == logic::Mission::completed;
  result.game_time = game.time();
  result.shots = player.shots();
  result.aimed_shots = player.aimed_shots();
  result.swaps = player.swaps();
  result.points = game.points();
  result.actions = creator.actions;
  result.state = describe_game(game) + "; " + player.describe();
  return result;
}

} // namespace testsupport
