/*
 * Turns the logged-in player's current sub-level into a game for a logic builder. create either
 * restores an autosave or resets the run's statistics. It then loads the level and sub-level
 * descriptors for the player's stage. Through connect it wires the builder's callbacks to the
 * desktop and places the scenery. After that it feeds the builder the mission, platform, bonus
 * weights, ways, contour, campaign carry and seed. Impl_ reaches the builder through a pointer
 * that is set only for the length of those calls. Scenery that fails to load is logged and
 * skipped; a way or contour file that cannot be opened throws.
 */
#include "gui/SimpleGameCreator.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/bind/bind.hpp>

#include "Core/CampaignPlayer.h"
#include "Core/LevelDescriptor.h"
#include "Core/Levels.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Core/SubLevelDescriptor.h"
#include "Core/SubLevelGraphics.h"
#include "Core/SubLevelSettings.h"
#include "framework/app/AppBase.h"
#include "framework/graphics/DDImage.h"
#include "gui/DataPath.h"
#include "gui/GameDesktop.h"
#include "gui/GameDesktop_Impl_.h"
#include "gui/ImageRenderer.h"
#include "gui/PortalRenderer.h"
#include "gui/SpotRenderer.h"
#include "logic/Mission.h"
#include "logic/Way.h"
#include "logic/WayFile.h"
#include "platform/time.h"
#include "vorsk/FStream.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"
#include "vorsk/app/gui/Skin.h"

namespace vorsk::zv::gui {

namespace {

// Relative folders; each file name from the sub-level's graphics is appended to them.
const std::string backgrounds_folder = "data/Gui/Backgrounds/";
const std::string sprites_folder = "data/Gui/Sprites/";

LogChannel& creator_log() {
  static LogChannel channel("Gui.SimpleGameCreator", log_flag_warning);
  return channel;
}

math::Point2<int> background_shift() {
  // The skin's offset moves the shifted sprites, the animated sprites, the portals, the platform's
  // height, the ways and the contour together.
  const app::Skin::Pair shift = app::Skin::instance()->offset("menu/game/background_shift");
  return math::Point2<int>(shift.first, shift.second);
}

// A picture of the scenery; a missing or unreadable file is logged and the
// sub-level plays without it.
std::shared_ptr<Kit::DDImage> scenery_image(const std::string& file) {
  std::shared_ptr<Kit::DDImage> image = app::Skin::instance()->shared_image(file, true);
  if (!image) creator_log().entry() << "Cannot load image \"" << file << "\"";
  return image;
}

} // namespace

class SimpleGameCreator::Impl_ {
public:
  explicit Impl_(GameDesktop* desktop) : desktop(desktop) {}

  void load_descriptors();
  core::CampaignPlayer& player() const;

  void set_background();
  void set_sprites();
  void set_rules();
  void set_colors();
  void set_way_settings();
  void set_mission();
  void set_platform();
  void set_bonus_weights();
  void set_way();
  void set_contour();

  GameDesktop* desktop;
  // Set only inside connect and inside create's building sequence, and nulled after; the set_*
  // methods that use it dereference it, so they must run in between.
  logic::GameBuilder* builder = nullptr;
  core::LevelDescriptor level;
  core::SubLevelDescriptor sub_level;
};

core::CampaignPlayer& SimpleGameCreator::Impl_::player() const {
  core::Session* session = desktop->session();
  // A missing session, profile or campaign player ends in the throw below.
  boost::shared_ptr<core::Profile> profile = session ? session->profile() : nullptr;
  boost::shared_ptr<core::CampaignPlayer> p = profile ? profile->campaign_player() : nullptr;
  if (!p)
    throw_with_report<std::runtime_error>(
        VORSK_HERE("vorsk::zv::gui::SimpleGameCreator::Impl_::player"),
        "No logged-in player to start a game for.");
  return *p;
}

void SimpleGameCreator::Impl_::load_descriptors() {
  // The stage's level number selects the level, and its sub-level number selects within it; both
  // descriptors are stored as copies.
  const core::GameStage stage = player().stage();
  core::Levels& levels = desktop->session()->levels();
  level = levels.get(static_cast<unsigned>(stage.level()));
  sub_level = level.get(static_cast<unsigned>(stage.sub_level()));
}

void SimpleGameCreator::Impl_::set_background() {
  std::shared_ptr<Kit::DDImage> image =
      scenery_image(backgrounds_folder + sub_level.graphics().background_image());
  // When the picture fails, the desktop's background is reset, so a background left from before is
  // not shown.
  if (image)
    desktop->set_background(image);
  else
    desktop->background().reset();
}

void SimpleGameCreator::Impl_::set_sprites() {
  const core::SubLevelGraphics& g = sub_level.graphics();
  app::Skin* skin = app::Skin::instance();
  using IntPoint = math::Point2<int>;

  // The i-- > 0 loop counts down: a count of 3 visits 2, 1 and 0, and a count of 0 runs nothing.
  for (unsigned i = g.frame_sprites_count(); i-- > 0;) {
    const core::SpriteDescriptor& s = g.frame_sprite(i);
    // Frame sprites are placed at their own coordinates, without the background shift the other
    // sprites get.
    if (std::shared_ptr<Kit::DDImage> image = scenery_image(sprites_folder + s.id()))
      desktop->add_renderer(boost::shared_ptr<BasicRenderer>(
          new ImageRenderer(desktop, image, s.level(), IntPoint(s.x(), s.y()))));
  }

  const IntPoint shift = background_shift();
  // Null when the background is not an ImageRenderer; the white fill below is then skipped.
  auto* background = dynamic_cast<ImageRenderer*>(desktop->background().get());
  for (unsigned i = g.sprites_count(); i-- > 0;) {
    const core::SpriteDescriptor& s = g.sprite(i);
    std::shared_ptr<Kit::DDImage> image = scenery_image(sprites_folder + s.id());
    if (!image) continue;
    const IntPoint at(s.x() + shift.x, s.y() + shift.y);
    if (background != nullptr)
      if (auto* back = dynamic_cast<Kit::MemoryImage*>(background->image().get()))
        fill_white_from_background(*image, at, *back, background->top_left());
    desktop->add_renderer(
        boost::shared_ptr<BasicRenderer>(new ImageRenderer(desktop, image, s.level(), at)));
  }

  const math::Point2<float> fshift(static_cast<float>(shift.x), static_cast<float>(shift.y));
  for (unsigned i = g.animated_sprites_count(); i-- > 0;) {
    const core::AnimatedSpriteDescriptor& s = g.animated_sprite(i);
    Kit::Image* strip = skin->image_by_path(s.id);
    // An animated sprite whose image is not in the skin is logged and left out.
    if (strip == nullptr) {
      creator_log().entry() << "No image \"" << s.id << "\" for an animated sprite";
      continue;
    }
    desktop->add_renderer(boost::shared_ptr<BasicRenderer>(new SpotRenderer(
        desktop, strip, math::Point2<float>(s.x + fshift.x, s.y + fshift.y), s.angle,
        math::Point2<float>(0, 0), math::Point2<float>(0, 0), 0, s.play_time, true, s.level,
        true, false)));
  }

  // Sized up front and filled by index, so each manager keeps its descriptor's index even though
  // the loop counts down.
  std::vector<boost::shared_ptr<PortalRenderManager>> portals(g.portals_count());
  for (unsigned i = g.portals_count(); i-- > 0;) {
    // A copy, so shifting the ends leaves the graphics descriptor unchanged.
    core::PortalDescriptor p = g.portal_descriptor(i);
    for (core::AnimatedSpriteDescriptor* end : {&p.first, &p.second}) {
      end->x += fshift.x;
      end->y += fshift.y;
    }
    portals[i].reset(new PortalRenderManager(desktop, p.first, p.second));
  }
  desktop->add_portals(portals);
}

void SimpleGameCreator::Impl_::set_rules() {
  const core::SubLevelSettings& s = sub_level.settings();
  const core::SubLevelGraphics& g = sub_level.graphics();
  logic::SubLevelRules rules;
  rules.storage = s.storage();
  rules.num_balls_for_bonus_min = s.balls_for_bonus().first;
  rules.num_balls_for_bonus_max = s.balls_for_bonus().second;
  rules.num_balls_for_coin_min = s.balls_for_coin().first;
  rules.num_balls_for_coin_max = s.balls_for_coin().second;
  rules.num_conis_for_life = s.coins_for_life();
  rules.time_block_shoot = s.time_block_shoot();
  // The field's size comes from the graphics descriptor, while the other rules come from the
  // settings.
  rules.field_width = g.desktop_lx();
  rules.field_height = g.desktop_ly();
  builder->set_rules(rules);
}

void SimpleGameCreator::Impl_::set_colors() {
  const core::SubLevelSettings& s = sub_level.settings();
  // Sized from the count, then filled by the settings, and each code is cast to a logic::Color in
  // order.
  std::vector<std::int32_t> codes(static_cast<std::size_t>(s.colors_count()));
  s.colors(codes.data(), s.colors_count());
  std::vector<logic::Color> colours;
  colours.reserve(codes.size());
  for (std::int32_t c : codes) colours.push_back(static_cast<logic::Color>(c));
  builder->set_colors(colours);
}

void SimpleGameCreator::Impl_::set_way_settings() {
  gui::set_way_settings(*builder, sub_level.settings());
}

void SimpleGameCreator::Impl_::set_mission() {
  builder->set_mission(boost::shared_ptr<logic::Mission>(
      new logic::Mission(sub_level.settings().balls_for_complete_level())));
}

void SimpleGameCreator::Impl_::set_platform() {
  const core::SubLevelGraphics& g = sub_level.graphics();
  // Only the height is shifted; the left and right limits are passed as stored.
  builder->place_platform(g.platform_position_y() + static_cast<float>(background_shift().y),
                          g.platform_limit_left(), g.platform_limit_right());
}

void SimpleGameCreator::Impl_::set_bonus_weights() {
  const core::SubLevelSettings& s = sub_level.settings();
  std::vector<core::BonusProbability> pairs(static_cast<std::size_t>(s.bonus_probabilities_count()));
  s.bonus_probabilities(pairs.data(), s.bonus_probabilities_count());
  std::vector<std::pair<logic::BonusKind, float>> weights;
  weights.reserve(pairs.size());
  for (const auto& p : pairs) weights.emplace_back(static_cast<logic::BonusKind>(p.first), p.second);
  builder->set_bonus_weights(weights);
}

namespace {

// Numbers damaged inside a way file read without a stream failure: what the
// way cannot be is told, and the game goes on with the file as it is.
void tell_damage(const std::string& file, const std::string& which, const logic::WayFile& way,
                 io::IStream& in) {
  const std::string problem = way.problem();
  // Reported only while the stream is still good, because a failed stream raises its own failure.
  if (!problem.empty() && in.good())
    creator_log().entry() << "Way file \"" << file << "\" is damaged: " << which << problem;
}

void tell_trailing_bytes(const std::string& file, io::IStream& in) {
  // sgetc peeks without consuming, so anything but end of file means bytes remain after the last
  // way.
  if (in.good() && in.rdbuf() != nullptr &&
      !std::char_traits<char>::eq_int_type(in.rdbuf()->sgetc(), std::char_traits<char>::eof()))
    creator_log().entry() << "Way file \"" << file << "\" is damaged: bytes follow its last way";
}

} // namespace

void SimpleGameCreator::Impl_::set_way() {
  const math::Point2<int> shift = background_shift();
  io::IFStream in;
  // An exception from open is swallowed; the check below turns every failure to open into one
  // reported runtime_error.
  try {
    in.open(data_path_join(sub_level.graphics().way_file()));
  } catch (const std::exception&) {
  }
  if (!in.is_open() || in.fail())
    throw_reported(FailureLocation{"gui/SimpleGameCreator_Way", __LINE__,
                                   "vorsk::zv::gui::SimpleGameCreator::Impl_::set_way"},
                   std::runtime_error("Cannot load way file."));
  // A damaged body fails the stream, which raises its own failure.
  std::vector<logic::WayFile> ways = logic::read_way_list(in);
  for (std::size_t i = 0; i < ways.size(); ++i)
    tell_damage(sub_level.graphics().way_file(), "way " + std::to_string(i) + ": ", ways[i], in);
  tell_trailing_bytes(sub_level.graphics().way_file(), in);
  for (logic::WayFile& w : ways) {
    // Each way is moved into play-field coordinates with the background shift before it becomes a
    // Way.
    logic::to_play_field(w, static_cast<float>(shift.x), static_cast<float>(shift.y));
    builder->add_way(boost::shared_ptr<logic::Way>(new logic::Way(w)));
  }
}

void SimpleGameCreator::Impl_::set_contour() {
  const math::Point2<int> shift = background_shift();
  io::IFStream in;
  try {
    in.open(data_path_join(sub_level.graphics().contour_file()));
  } catch (const std::exception&) {
  }
  if (!in.is_open() || in.fail())
    throw_reported(FailureLocation{"gui/SimpleGameCreator_Contour", __LINE__,
                                   "vorsk::zv::gui::SimpleGameCreator::Impl_::set_contour"},
                   std::runtime_error("Cannot load way-contour file."));
  logic::WayFile contour = logic::read_contour(in);
  // An empty prefix, because the contour file holds a single way.
  tell_damage(sub_level.graphics().contour_file(), std::string(), contour, in);
  tell_trailing_bytes(sub_level.graphics().contour_file(), in);
  logic::to_play_field(contour, static_cast<float>(shift.x), static_cast<float>(shift.y));
  builder->set_contour(boost::shared_ptr<logic::Way>(new logic::Way(contour)));
}

// --- SimpleGameCreator ----------------------------------------------------------

SimpleGameCreator::SimpleGameCreator(GameDesktop* desktop) : impl_(new Impl_(desktop)) {}

SimpleGameCreator::~SimpleGameCreator() { delete impl_; }

void SimpleGameCreator::create(logic::GameBuilder& builder) {
  core::Session* session = impl_->desktop->session();
  if (session != nullptr && session->has_autosave()) {
    // A save that cannot be read is kept aside for the player and the
    // sub-level is built instead; the continue offer no longer names it.
    bool kept_aside = false;
    // A restored game skips the whole build; the autosave is then removed, so it is no longer
    // offered.
    if (impl_->desktop->impl()->load_game(&kept_aside)) {
      builder.restored = true;
      session->remove_autosave();
      return;
    }
    if (kept_aside) session->remove_autosave();
  }

  core::CampaignPlayer& player = impl_->player();
  // The statistics slot is picked by mode_index. It is reset here and again after building, so the
  // start values below are taken from the finished game.
  core::SubLevelStatistics& statistics = player.run_statistics[player.mode_index()];
  statistics.reset();
  // connect loads the descriptors again; both loads read the same stage.
  impl_->load_descriptors();
  connect(builder);

  impl_->builder = &builder;
  impl_->set_mission();
  impl_->set_platform();
  impl_->set_bonus_weights();
  impl_->set_way();
  impl_->set_contour();
  // The builder pointer is nulled again, so no Impl_ method keeps it after create returns.
  impl_->builder = nullptr;

  // Only in mode 0 with the campaign flag set are lives, coins, points and letters taken from the
  // campaign carry.
  if (player.mode == 0 && player.campaign_flag()) {
    const core::CampaignCarry& carry = player.campaign_carry();
    logic::GameStats stats;
    stats.lives = carry.lives;
    stats.coins = carry.coins;
    stats.points = carry.points;
    stats.letters.assign(carry.letters.begin(), carry.letters.end());
    builder.set_stats(stats);
  }

  // The clock seeds the game; a demo being recorded or played owns the seed.
  long seed = static_cast<long>(platform::time::tick_count());
  if (Kit::gApplication != nullptr) Kit::gApplication->SyncDemoLong(seed);
  // The long is cut to 32 bits for the builder.
  builder.set_seed(static_cast<std::uint32_t>(seed));

  statistics.reset();
  // Read after the carry was applied, so carried coins and points count as the starting amounts.
  statistics.set_start_coins(builder.coins());
  statistics.set_start_score(builder.points());
  statistics.set_last_time(builder.game_time());
}

void SimpleGameCreator::connect(logic::GameBuilder& builder) {
  // connect loads the descriptors itself, so it does not depend on create having done so.
  impl_->load_descriptors();
  impl_->builder = &builder;
  GameDesktop& d = *impl_->desktop;
  using namespace boost::placeholders;
  // boost::ref binds the desktop by reference, so these callbacks call the desktop itself, not a
  // copy.
  builder.set_obj_added_callback(boost::bind(&GameDesktop::on_object_created, boost::ref(d), _1));
  builder.set_obj_changed_callback(boost::bind(&GameDesktop::on_object_changed, boost::ref(d), _1));
  builder.set_obj_removed_callback(boost::bind(&GameDesktop::on_object_ignored, boost::ref(d), _1));
  builder.set_game_action_callback(boost::bind(&GameDesktop::on_game_action, boost::ref(d), _1));
  builder.set_aim_point_callback(boost::bind(&GameDesktop::mouse_position, boost::ref(d)));
  impl_->set_background();
  impl_->set_sprites();
  impl_->set_rules();
  impl_->set_colors();
  impl_->set_way_settings();
  impl_->builder = nullptr;
}

void set_way_settings(logic::GameBuilder& builder, const core::SubLevelSettings& settings) {
  // Ways are set from the highest index down to 0.
  for (unsigned i = settings.ways_count(); i-- > 0;) {
    logic::WaySettings w = settings.way(i);
    // Every way's settings and the contour speed are scaled by the same way_file_scale.
    w.scale(logic::way_file_scale);
    builder.set_way_settings(i, w);
  }
  logic::SpeedRecord contour_speed = settings.contour_speed();
  contour_speed.scale(logic::way_file_scale);
  builder.set_contour_speed(contour_speed);
}

void fill_white_from_background(Kit::MemoryImage& sprite, math::Point2<int> sprite_position,
                                Kit::MemoryImage& background,
                                math::Point2<int> background_position) {
  // Example: a sprite at (110, 50) over a background at (100, 40) gives dx = 10 and dy = 10, so
  // sprite pixel (0, 0) reads back[10 × bw + 10].
  const int dx = sprite_position.x - background_position.x;
  const int dy = sprite_position.y - background_position.y;
  const int w = sprite.GetWidth();
  const int h = sprite.GetHeight();
  const int bw = background.GetWidth();
  const int bh = background.GetHeight();
  std::uint32_t* bits = sprite.GetBits();
  const std::uint32_t* back = background.GetBits();
  // Nothing is changed when either image has no pixel buffer.
  if (bits == nullptr || back == nullptr) return;
  bool changed = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t& p = bits[y * w + x];
      if (p != 0xFFFFFFFFu) continue;
      const int bx = x + dx;
      const int by = y + dy;
      // A pixel whose spot lies outside the background keeps its colour.
      if (bx < 0 || by < 0 || bx >= bw || by >= bh) continue;
      p = back[by * bw + bx];
      changed = true;
    }
  // BitsChanged is called only if at least one pixel was replaced.
  if (changed) sprite.BitsChanged();
}

} // namespace vorsk::zv::gui
