#pragma once
// A hierarchical wall-clock profiler. A `ProfileScope` with a constant name
// measures a region; regions nest into a tree of `ProfileNode`s that mirrors
// the run, and the tree is written to "profile.log" at the end of a normal run.
#include <cstdint>
#include <map>
#include <memory>

namespace vorsk {

// The profiler's ticks and their frequency: the performance counter.
std::uint64_t profile_ticks();
std::uint64_t profile_tick_frequency();

class ProfileTimer {
public:
  ProfileTimer() : start_(profile_ticks()) {}
  std::uint64_t elapsed() const { return profile_ticks() - start_; }
  void restart() { start_ = profile_ticks(); }

private:
  std::uint64_t start_;
};

class ProfileScope;

struct ProfileNode {
  // Keyed by the address of the scope's constant name, not by its text: two
  // equal texts at different places are two nodes. Ordered by address.
  std::map<const char*, std::unique_ptr<ProfileNode>> children;
  std::uint64_t total = 0;       // less the profiler's own cost inside, after the roll-up
  std::uint64_t rolled_lost = 0; // own lost plus the children's, computed when written
  std::uint64_t own_lost = 0;    // the profiler's own work for this node
  double percentage = 0.0;
  int count = 0;
  bool always_print = false;
  bool has_always_printed_descendant = false;
  ProfileScope* running_scope = nullptr;

  ProfileNode* child(const char* name);
};

class ProfileScope {
public:
  // The name must live as long as the process (a literal). A top-level scope
  // hangs below the root whatever encloses it; an always-shown one is printed
  // whatever its share.
  explicit ProfileScope(const char* name, bool always_show = false, bool top_level = false);
  ~ProfileScope();
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

  // Does nothing while running.
  void start(bool always_show = false, bool top_level = false);
  void stop();

  bool running() const { return running_; }
  const char* name() const { return name_; }
  ProfileNode* node() const { return node_; }

private:
  friend void write_profile(float threshold);

  ProfileNode* node_ = nullptr;
  ProfileScope* parent_ = nullptr;
  ProfileTimer timer_;
  const char* name_;
  bool running_ = false;
};

// Writes the tree to "profile.log" in the current folder: every node whose
// share of the whole is at least the threshold (in percent), or that is
// always shown. The program's entry calls it with 1.0 after a normal run.
void write_profile(float threshold);

// The root of the tree ("all").
ProfileNode& profile_root();
// Forgets the tree and the calibration; no scope may be running.
void reset_profile();

} // namespace vorsk
