/*
 * Builds a tree of timings as scopes open and close. A starting scope becomes the innermost
 * running one, remembers the scope it displaced, and finds or makes its node under that scope's
 * node or the root; stopping adds its ticks to the node's total and restores the displaced scope.
 * The profiler's own work goes to each node's own_lost, and write_profile settles open scopes,
 * takes that cost out, computes shares and writes the report.
 */
#include "vorsk/Profiler.h"

#include <cstdio>
#include <functional>
#include <locale>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "vorsk/File.h"
#include "vorsk/FileSystem.h"
#include "vorsk/PerformanceTimer.h"

namespace vorsk {

namespace {

// Plain globals: scopes are used from the main thread only.
ProfileNode* g_root = nullptr;
// The innermost running scope; each scope's parent_ holds the one it displaced.
ProfileScope* g_current = nullptr;
bool g_calibrated = false;
std::uint64_t g_overhead = 0;

const char calibration_name[] = "one_profile_time_measure";

double seconds(std::uint64_t ticks) {
  // Whole milliseconds first: at 10,000,000 ticks per second, 15,000,000 ticks give 1500 ms and
  // then 1.5 seconds; any part below a millisecond is dropped.
  return double(ticks * 1000 / profile_tick_frequency()) * 0.001;
}

// Depth first: a node's rolled lost is its own plus its children's, and the
// children's cost is taken out of its total.
void roll_up(ProfileNode& node) {
  std::uint64_t children_lost = 0;
  for (auto& [name, child] : node.children) {
    roll_up(*child);
    children_lost += child->rolled_lost;
  }
  node.rolled_lost = node.own_lost + children_lost;
  // The children's profiler cost happened inside this node's measured time, so it comes off the
  // node's total.
  node.total -= children_lost;
}

void set_percentages(ProfileNode& node, double root_total) {
  node.percentage = double(node.total) * 100.0 / root_total;
  for (auto& [name, child] : node.children) set_percentages(*child, root_total);
}

void print(std::string& out, const std::string& prefix, const char* name, const ProfileNode& node,
           float threshold) {
  const bool passes = threshold <= node.percentage;
  if (node.always_print || passes) {
    if (!name) name = "";
    char line[256];
    const double time = seconds(node.total);
    out += prefix;
    out += name;
    out += ": ";
    if (!node.children.empty()) {
      double children_time = 0.0;
      for (const auto& [child_name, child] : node.children) children_time += seconds(child->total);
      // The bracketed figure is the children's share of this node's time, not of the whole.
      std::snprintf(line, sizeof line, "%0.2f%%[%0.2f]. time: %0.2f", node.percentage,
                    children_time / time * 100.0, time);
    } else {
      std::snprintf(line, sizeof line, "%0.2f%%. time: %0.2f", node.percentage, time);
    }
    out += line;
    if (node.count > 0) {
      std::snprintf(line, sizeof line, ". n: %d. average: %0.2f", node.count,
                    time * 1000.0 / node.count);
      out += line;
    }
    out += '\n';
  }
  // Below the threshold, the subtree is skipped unless some descendant is marked as always shown.
  if (!node.has_always_printed_descendant && threshold > node.percentage) return;
  for (const auto& [child_name, child] : node.children)
    print(out, prefix + "  ", child_name, *child, threshold);
}

// Written beside the old report and put in its place, so a run that dies
// while writing leaves the previous report whole.
bool write_profile_file(const char* name, const std::string& text) {
  const std::string temp = platform::files::temporary_beside(name);
  bool ok;
  {
    File file;
    if (!file.open(temp.c_str(), mode_out | mode_truncate)) return false;
    const auto size = std::uint32_t(text.size());
    ok = file.write_text(text.data(), size) == size;
    ok = file.close() && ok;
  }
  if (ok) ok = platform::files::replace_file(temp.c_str(), name);
  // After a failed write or replace, the temporary file is deleted.
  if (!ok) delete_file(temp);
  return ok;
}

} // namespace

std::uint64_t profile_ticks() { return performance_ticks(); }

std::uint64_t profile_tick_frequency() { return performance_frequency(); }

ProfileNode* ProfileNode::child(const char* name) {
  // The map's operator[] makes an empty slot the first time an address is seen, and it is filled
  // here.
  std::unique_ptr<ProfileNode>& slot = children[name];
  if (!slot) slot = std::make_unique<ProfileNode>();
  return slot.get();
}

ProfileNode& profile_root() {
  if (!g_root) g_root = new ProfileNode; // lives until the process ends
  return *g_root;
}

void reset_profile() {
  delete g_root;
  g_root = nullptr;
  g_current = nullptr;
  g_calibrated = false;
  g_overhead = 0;
}

ProfileScope::ProfileScope(const char* name, bool always_show, bool top_level) : name_(name) {
  start(always_show, top_level);
}

ProfileScope::~ProfileScope() { stop(); }

void ProfileScope::start(bool always_show, bool top_level) {
  if (running_) return;
  ProfileTimer own;

  parent_ = g_current;
  g_current = this;
  ProfileNode& home = (parent_ && !top_level) ? *parent_->node_ : profile_root();
  node_ = home.child(name_);
  node_->running_scope = this;

  if (!g_calibrated) {
    // The first scope measures what a start and a stop cost beyond what the
    // scopes can see of themselves; every later start is charged that much.
    g_calibrated = true;
    g_overhead = 0;
    ProfileTimer calibration;
    for (int i = 0; i < 100; ++i) {
      ProfileScope measure(calibration_name);
      measure.stop();
    }
    g_overhead = (calibration.elapsed() - node_->child(calibration_name)->own_lost) / 100;
  }

  if (always_show && !node_->always_print) {
    node_->always_print = true;
    // The walk stops at the first ancestor already marked.
    for (ProfileScope* s = parent_; s && !s->node_->has_always_printed_descendant; s = s->parent_)
      s->node_->has_always_printed_descendant = true;
  }

  ++node_->count;
  running_ = true;
  // Charged before the restart, so the scope's timer leaves this work out.
  node_->own_lost += g_overhead + own.elapsed();
  timer_.restart();
}

void ProfileScope::stop() {
  ProfileTimer own;
  if (running_) {
    node_->total += timer_.elapsed();
    node_->running_scope = nullptr;
    g_current = parent_;
    running_ = false;
  }
  if (node_) node_->own_lost += own.elapsed();
}

void write_profile(float threshold) {
  ProfileNode& root = profile_root();

  // Scopes still open (at least "Main") are accounted up to now.
  std::function<void(ProfileNode&)> checkpoint = [&](ProfileNode& node) {
    ProfileTimer own;
    ProfileScope* scope = node.running_scope;
    // Adding the ticks so far and then restarting the timer means a later stop adds only what
    // follows.
    node.total += scope->timer_.elapsed();
    for (auto& [name, child] : node.children) {
      if (child->running_scope) checkpoint(*child);
    }
    scope->timer_.restart();
    node.own_lost += own.elapsed();
  };
  for (auto& [name, child] : root.children) {
    if (child->running_scope) checkpoint(*child);
  }

  // The root has no scope of its own, so its total is the sum of its children's totals.
  root.total = 0;
  for (const auto& [name, child] : root.children) root.total += child->total;
  roll_up(root);
  set_percentages(root, double(root.total));

  std::ostringstream head;
  head.imbue(std::locale::classic());
  head << "Time lost on profile: " << seconds(root.rolled_lost) << '\n';
  std::string text = head.str();
  print(text, "", "all", root, threshold);

  write_profile_file("profile.log", text);
}

} // namespace vorsk
