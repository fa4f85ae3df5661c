#pragma once
// The effects the desktop shows for game actions. Each builder returns a new
// renderer that the caller owns (puts in a shared pointer and adds to the
// desktop's list). Positions are play-field coordinates.
#include <string>

#include "vorsk/math/Point2.h"

namespace vorsk::zv::gui {

class BasicRenderer;
class EffectRendererSimple;
class GameDesktop;
class TextRenderer;

using EffectPoint = math::Point2<float>;

// Stars a configured count n makes: n + 1, none for n < 0.
int configured_star_count(int n);

EffectRendererSimple* make_catch_bonus_effect(GameDesktop* desktop, EffectPoint p);
EffectRendererSimple* make_lightning_effect(GameDesktop* desktop, EffectPoint p, bool intensive);
EffectRendererSimple* make_explosion_effect(GameDesktop* desktop, EffectPoint p, bool intensive);
EffectRendererSimple* make_intensify_effect(GameDesktop* desktop, EffectPoint p);
EffectRendererSimple* make_roll_in_effect(GameDesktop* desktop, EffectPoint p);
// With burst a timeline of stars in the layer, else one star.
BasicRenderer* make_level_complete_effect(GameDesktop* desktop, int layer, EffectPoint p,
                                          bool burst);
EffectRendererSimple* make_head_and_tail_destroying_effect(GameDesktop* desktop, EffectPoint p);
EffectRendererSimple* make_medal_effect(GameDesktop* desktop, EffectPoint p,
                                        EffectPoint added_velocity);
// Null for colour 0 (empty).
EffectRendererSimple* make_consuming_effect(GameDesktop* desktop, EffectPoint p, int colour);
TextRenderer* make_bonus_name_text(GameDesktop* desktop, EffectPoint p, const std::string& text);
TextRenderer* make_level_complete_points_text(GameDesktop* desktop, EffectPoint p, int number);

} // namespace vorsk::zv::gui
