#pragma once
// A player made of rules, for tests that must win a sub-level. It sees only
// what is on the screen (the balls on the ways with their colours and how they
// move, the ball on the platform, the store ball it would take next, falling
// bonuses) and acts only as a player can: it moves the platform along its
// rail, fires, swaps, and points the mouse for a ball that needs aiming.
//
// Each frame, before the game's update: a shot goes where the loaded colour
// completes a group, the nearer the finish the better; it swaps when the next
// ball fits better; with nothing good to do it fires where the ball harms
// least (past the chains into the store, or onto a chain far from its finish);
// between shots it moves under a falling bonus.
#include <functional>
#include <map>
#include <string>

#include "logic/Game.h"
#include "vorsk/math/Point2.h"

namespace testsupport {

class ScriptedPlayer {
public:
  using Point = vorsk::math::Point2<float>;

  // What the player does with the mouse. By default it acts on the game
  // itself: pointing moves the platform under the pointer and aims there.
  // A play screen's hands send the same moves and clicks as input events.
  struct Hands {
    std::function<void(Point)> point;
    std::function<void()> fire;
    std::function<void()> swap;
  };

  // A mouse for the hands: the pointer put at a point of the window's client
  // area, a button pressed or released where the pointer is.
  enum class Button { left, right };
  struct Mouse {
    std::function<void(int x, int y)> move;
    std::function<void(Button button, bool down)> button;
  };
  // Hands on a mouse, as a player's are: pointing puts the pointer there
  // (never above `top`, where the heads-up strip would take the clicks),
  // firing clicks the left button, swapping the right one.
  static Hands mouse_hands(Mouse mouse, int top = 0);

  // dt: the frame time the game is updated with (ball speeds are judged from
  // how far balls moved in one frame).
  ScriptedPlayer(vorsk::zv::logic::Game& game, float dt);
  ScriptedPlayer(vorsk::zv::logic::Game& game, float dt, Hands hands);

  // Looks at the field and acts; call once before every update.
  void act();

  // Where the mouse points: the game's aim-point callback returns it.
  Point aim_point() const { return aim_; }

  int shots() const { return shots_; }
  int swaps() const { return swaps_; }
  // Shots fired at a group the loaded colour completes.
  int aimed_shots() const { return aimed_shots_; }

  // What the player would do now, for failure messages.
  std::string describe() const;

  // A shot's score (exposed for tests of the rules): what a vertical shot of
  // this colour and kind from x would do.
  struct Target {
    float x = 0;
    float score = 0;
    bool completes = false; // lands in a group of its colour with 2 or more
    bool hits = false;      // meets a chain ball at all
  };
  Target best_target(int kind, int colour) const;

private:
  struct Seen;
  Target score_at(float x, int kind, int colour) const;
  void look();
  bool catch_bonus();
  void point(Point at);

  vorsk::zv::logic::Game& game_;
  float dt_;
  Hands hands_;
  Point aim_;
  std::map<const void*, Point> last_seen_;
  std::map<const void*, Point> velocity_;
  const void* swapped_for_ = nullptr; // the loaded ball the player swapped away from
  int shots_ = 0;
  int swaps_ = 0;
  int aimed_shots_ = 0;
  Target last_target_;
};

} // namespace testsupport
