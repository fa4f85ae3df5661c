// The game desktop's drawing: renderers by layer, shadows under bodies, the
// debug overlays, the bonus-name labels and the heads-up figures.
#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "framework/graphics/Graphics.h"
#include "gui/BasicRenderer.h"
#include "gui/EffectBuilders.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/Interface.h"
#include "gui/TextRenderer.h"
#include "logic/BonusWord.h"
#include "logic/GameBonuses.h"
#include "logic/MedalsStats.h"
#include "logic/Platform.h"
#include "logic/Way.h"
#include "vorsk/Log.h"
#include "vorsk/Profiler.h"
#include "vorsk/app/ConfigValue.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// The three debug overlays are drawn unless the configuration turns them off, with true given as
// each value's fallback.
app::ConfigValueReadOnly<bool> draw_ways_on("debug/@draw_ways", true);
app::ConfigValueReadOnly<bool> draw_stats_on("debug/@draw_stats", true);
app::ConfigValueReadOnly<bool> draw_medals_stats_on("debug/@draw_medals_stats", true);
// The bonus-name delay is the least number of seconds a label shows before the next queued name
// may start. The offset is added to the platform's y.
app::ConfigValueReadOnly<float> bonus_name_dtime("bonus_name/@dtime", 2);
app::ConfigValueReadOnly<float> bonus_name_dh("bonus_name/@dh", -10);

// The overlays' font; a skin without it draws the overlays' lines only.
Kit::Font* debug_font() {
  // The skin throws when the font is missing. The static flag logs that once, not on every frame.
  try {
    return app::Skin::instance()->font("DebugFont");
  } catch (const std::exception& e) {
    static bool told = false;
    if (!told) desktop_log().entry() << "No \"DebugFont\" for the debug overlays: " << e.what();
    told = true;
    return nullptr;
  }
}

// Formats any streamable value as the stream prints it.
template <class T>
std::string text_of(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

void draw_way(Kit::Graphics* g, const logic::Way& way) {
  g->SetColor(Kit::Color(255, 128, 64));
  const std::vector<logic::WayPoint>& points = way.points();
  // Walks the segments from the last point back to the first. Fewer than two points draw no line,
  // and the size-0 case never underflows because the test runs before the decrement.
  for (std::size_t i = points.size(); i-- > 1;)
    g->DrawLine(static_cast<int>(points[i - 1].x), static_cast<int>(points[i - 1].y),
                static_cast<int>(points[i].x), static_cast<int>(points[i].y));
  const std::pair<const logic::WayPosition*, Kit::Color> marks[] = {
      {&way.roll_in_position(), Kit::Color(255, 0, 0)},
      {&way.finish_position(), Kit::Color(0, 255, 0)},
      {&way.entry(), Kit::Color(0, 0, 255)},
      {&way.complete_effect_position(), Kit::Color(0, 255, 255)}};
  for (const auto& mark : marks) {
    // A position whose index is negative is unset and gets no mark. The others get a 4 by 4 square
    // centred on the position.
    if (mark.first->index < 0) continue;
    g->SetColor(mark.second);
    g->FillRect(static_cast<int>(mark.first->x) - 2, static_cast<int>(mark.first->y) - 2, 4, 4);
  }
}

} // namespace

// Advances every renderer by the game time elapsed since the previous draw, removes those that
// finished, then draws the rest by ascending layer. Paused renderers still update, but only those
// flagged to draw while paused are shown. The debug overlays come last, above everything.
void GameDesktop::Impl_::draw(Kit::Graphics* g) {
  ProfileScope scope("GameDesktop::Impl_::draw()");
  if (background) background->draw(g);
  const float now = game.time();
  const float dt = now - last_draw_time;
  const bool paused = is_paused();

  std::vector<std::pair<int, BasicRenderer*>> drawn;
  drawn.reserve(renderers.size());
  for (auto it = renderers.begin(); it != renderers.end();) {
    BasicRenderer* r = it->get();
    // A renderer is dropped both when it was already finished and when this update finishes it, so
    // nothing finished is drawn.
    if (r->is_finished()) {
      it = renderers.erase(it);
      continue;
    }
    r->update(dt);
    if (r->is_finished()) {
      it = renderers.erase(it);
      continue;
    }
    if (!paused || r->draw_while_paused()) drawn.emplace_back(r->layer(), r);
    ++it;
  }
  std::sort(drawn.begin(), drawn.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // Layer -1 is skipped entirely: renderers on it are updated but never drawn.
  auto run = drawn.begin();
  while (run != drawn.end() && run->first == -1) ++run;
  while (run != drawn.end()) {
    auto end = run;
    while (end != drawn.end() && end->first == run->first) ++end;
    // All shadows of a layer go down before any of its bodies, so no shadow of that layer covers a
    // body of the same layer.
    for (auto it = run; it != end; ++it) it->second->draw_shadow(g);
    for (auto it = run; it != end; ++it) it->second->draw(g);
    run = end;
  }
  // Stored after drawing, so the next draw's step starts from this frame's game time.
  last_draw_time = now;

  if (draw_ways_on) draw_ways(g);
  if (draw_stats_on) draw_stats(g);
  if (draw_medals_stats_on) draw_medal_stats(g);
}

// The regular ways come first, then the four special ways; null ways are skipped.
void GameDesktop::Impl_::draw_ways(Kit::Graphics* g) {
  for (const auto& way : game.ways())
    if (way) draw_way(g, *way);
  for (const boost::shared_ptr<logic::Way>* w :
       {&game.contour(), &game.lift_way(), &game.start_feed_way(), &game.end_feed_way()})
    if (*w) draw_way(g, **w);
}

// Draws a fixed column at x 30 in 20-pixel rows from y 100. The bonus words start at y 240, one
// row per word, with letters 15 pixels apart. The three bonus flags follow below the last word.
void GameDesktop::Impl_::draw_stats(Kit::Graphics* g) {
  Kit::Font* font = debug_font();
  if (font == nullptr) return;
  g->SetFont(font);
  const Kit::Color white(255, 255, 255);
  g->SetColor(white);
  const int x = 30;
  g->DrawString("Lifes: " + text_of(game.lives()), x, 100);
  g->DrawString("Points: " + text_of(game.points()), x, 120);
  g->DrawString("Progress: " + text_of(game.mission_progress()) + "%", x, 140);
  g->DrawString("Coins: " + text_of(game.coins()), x, 160);
  const logic::RandomCounter& bonus = game.bonus_counter();
  const logic::RandomCounter& coin = game.coin_counter();
  g->DrawString("BonusProgress: " + text_of(bonus.count) + "(" + text_of(bonus.target) + ")", x, 180);
  g->DrawString("CoinProgress: " + text_of(coin.count) + "(" + text_of(coin.target) + ")", x, 200);
  // Shows the seconds until the first pending spawn, and only when one is pending.
  if (!game.next_spawn_time().empty())
    g->DrawString("TimeForNextSequence: " + text_of(game.next_spawn_time().front() - game.time()),
                  x, 220);
  const logic::GameBonuses& bonuses = game.bonuses();
  int y = 240;
  for (const auto& word : bonuses.words()) {
    if (word) {
      int lx = x;
      for (const auto& letter : word->letters()) {
        g->SetColor(letter.second ? white : Kit::Color(100, 100, 100));
        g->DrawString(std::string(1, letter.first), lx, y);
        lx += 15;
      }
    }
    // A null word still takes its row, so the rows stay aligned with the word list.
    y += 20;
  }
  g->SetColor(white);
  g->DrawString("BonusGoBack: " + text_of(bonuses.is_go_back_active() ? 1 : 0), x, y);
  g->DrawString("BonusStop: " + text_of(bonuses.is_stop_active() ? 1 : 0), x, y + 20);
  g->DrawString("BonusSlowing: " + text_of(bonuses.is_slowing_active() ? 1 : 0), x, y + 40);
}

// Draws a second column at x 400 from y 100; the line helper moves 20 pixels down after each
// entry. The mode's medal-run counters appear only when a campaign player exists.
void GameDesktop::Impl_::draw_medal_stats(Kit::Graphics* g) {
  Kit::Font* font = debug_font();
  if (font == nullptr) return;
  g->SetFont(font);
  g->SetColor(app::Skin::instance()->color("menu/game/text_colors/debug"));
  int y = 100;
  const auto line = [&](const char* name, const std::string& value) {
    g->DrawString(std::string(name) + ": " + value, 400, y);
    y += 20;
  };
  if (session != nullptr) line("play_time", text_of(session->play_time()));
  boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
  if (boost::shared_ptr<core::CampaignPlayer> player = profile ? profile->campaign_player() : nullptr) {
    const core::MedalRun& run = player->medal_runs[player->mode_index()];
    line("gorvaths_destroying_global", text_of(run.counter0()));
    line("completing_sublevels", text_of(run.counter2()));
    line("catching_bonuses", text_of(run.counter1()));
    line("quick_complete_sublevels0", text_of(run.count_at(0)));
    line("quick_complete_sublevels1", text_of(run.count_at(1)));
    line("quick_complete_sublevels2", text_of(run.count_at(2)));
    line("need_medal_without_continue", text_of(run.no_continue() ? 1 : 0));
    line("need_medal_without_loose_life", text_of(run.no_life_lost() ? 1 : 0));
  }
  const logic::MedalsStats& m = *game.medals_stats();
  line("sniper_shot_grey", text_of(m.sniper_grey));
  line("sniper_shot_red", text_of(m.sniper_red));
  line("sniper_shot_white", text_of(m.sniper_white));
  line("indirect", text_of(m.indirect));
  line("jewels", text_of(m.jewels));
  line("gorvaths_destroying_sublevel", text_of(m.gorvaths_destroying_sublevel));
  line("gorvaths_back_home", text_of(m.gorvaths_back_home));
  // Knocks count per gorvath; the one nearest its medal is shown.
  std::int32_t red = 0, grey = 0, white = 0;
  for (const auto& pair : m.pairs) {
    red = std::max(red, pair.red);
    grey = std::max(grey, pair.grey);
    white = std::max(white, pair.white);
  }
  line("knock_gorvath_red", text_of(red));
  line("knock_gorvath_grey", text_of(grey));
  line("knock_gorvath_white", text_of(white));
}

// Shows queued bonus names first in, first out, one label at a time. The next name waits while the
// current label is alive and younger than the delay. With no platform, names stay queued.
void GameDesktop::Impl_::update_bonus_names() {
  if (bonus_names.empty()) return;
  // The label is held weakly, so once the renderer list drops a finished label it reads as gone.
  const boost::shared_ptr<TextRenderer> current = current_bonus_name.lock();
  if (current && !current->is_finished() && current->elapsed() < bonus_name_dtime) return;
  if (!game.platform()) return;
  const std::string name = bonus_names.front();
  bonus_names.pop_front();
  const math::Point2<float> at = game.platform()->position();
  boost::shared_ptr<TextRenderer> label(make_bonus_name_text(
      desktop, math::Point2<float>(at.x, at.y + static_cast<float>(bonus_name_dh)), name));
  current_bonus_name = label;
  renderers.push_back(label);
}

// Copies the game's figures into the interface on each call.
void GameDesktop::Impl_::refresh_interface() {
  interface->set_coins(game.coins());
  interface->set_lives(game.lives());
  interface->set_progress(static_cast<int>(game.mission_progress()));
  interface->set_stage(stage);
  // The letters as the game holds them: a loaded game brings its own, and
  // no action announces those.
  std::vector<bool> lit;
  const logic::GameBonuses::WordList& words = game.bonuses().words();
  if (!words.empty() && words.front())
    for (const auto& letter : words.front()->letters()) lit.push_back(letter.second);
  interface->set_lit_letters(lit);
  // The shown score grows by each change in the game's points since the last call, never by the
  // raw total. For example, points_seen 100 and points 250 add 150 to the running score.
  if (game.points() != points_seen) {
    running_score += game.points() - points_seen;
    points_seen = game.points();
    interface->set_score(running_score);
  }
}

} // namespace vorsk::zv::gui
