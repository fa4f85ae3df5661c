/*
 * Keeps one process-wide map from kind and key to the last found flag and a lookup count, guarded
 * by a single mutex. The enabled flag is atomic and checked before locking, so a disabled Record
 * costs only one load. Entries copies the map under the lock in key order, and Misses filters that
 * copy.
 */
#include "framework/app/LookupRecorder.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace Kit {

namespace {

struct Lookup {
  bool found = false;
  unsigned count = 0;
};

struct State {
  std::atomic<bool> enabled{false};
  std::mutex mutex;
  std::map<std::pair<LookupRecorder::Kind, std::string>, Lookup> records;
};

State& state() {
  static State s;
  return s;
}

} // namespace

void LookupRecorder::SetEnabled(bool on) { state().enabled = on; }

bool LookupRecorder::Enabled() { return state().enabled; }

void LookupRecorder::Record(Kind kind, const std::string& key, bool found) {
  State& s = state();
  if (!s.enabled) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  // The first lookup of a key creates a zeroed entry; later lookups overwrite found, so a key
  // found and then missed is listed as a miss.
  Lookup& r = s.records[{kind, key}];
  r.found = found;
  ++r.count;
}

std::vector<LookupRecorder::Entry> LookupRecorder::Entries() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<Entry> out;
  for (const auto& [k, r] : s.records) out.push_back(Entry{k.first, k.second, r.found, r.count});
  return out;
}

std::vector<LookupRecorder::Entry> LookupRecorder::Misses() {
  std::vector<Entry> out;
  for (Entry& e : Entries())
    if (!e.found) out.push_back(std::move(e));
  return out;
}

void LookupRecorder::Clear() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.records.clear();
}

const char* LookupRecorder::KindName(Kind kind) {
  switch (kind) {
  case Kind::SkinAttr: return "skin-attr";
  case Kind::Text: return "text";
  case Kind::Image: return "image";
  case Kind::Font: return "font";
  case Kind::Sound: return "sound";
  case Kind::File: return "file";
  }
  return "?";
}

} // namespace Kit
