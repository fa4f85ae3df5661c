/*
 * Keeps the process-wide registry behind every DirectDraw object: live and made counts per kind,
 * the husks of released objects, the refused-call counter and the call log. Object's constructor
 * and release update the counts, and release retires an object once and parks it as a husk. The
 * fault helpers build point names from the method and a tag, and the headless functions let tests
 * read the counts and the log.
 */
#include "platform/ddraw/Objects.h"

#include "platform/fault_points.h"
#include "platform/headless/ddraw_control.h"

#include <array>
#include <atomic>
#include <deque>
#include <sstream>

namespace platform::ddraw {

namespace {

constexpr std::size_t k_kinds = 4;
constexpr std::size_t k_husks_kept = 4096;
const char* const k_kind_names[k_kinds] = {"DirectDraw", "surface", "clipper", "palette"};

// live and the refused counter are atomic, so the headless readers load them without taking
// device_mutex.
struct Registry {
  std::array<std::atomic<int>, k_kinds> live{};
  std::array<int, k_kinds> made{};
  std::atomic<int> refused_calls{0};
  std::deque<Object*> husks;
  std::atomic<bool> logging{false};
  std::vector<headless::DDrawCall> calls;

  // Husks still kept are freed when the registry is destroyed at exit.
  ~Registry() {
    for (Object* o : husks) delete o;
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

const char* const k_cap_names[] = {
    nullptr, nullptr,          "BACKBUFFER", "COMPLEX",  "FLIP",
    nullptr, "OFFSCREENPLAIN", nullptr,      nullptr,    "PRIMARYSURFACE",
    nullptr, "SYSTEMMEMORY",   "TEXTURE",    "3DDEVICE", "VIDEOMEMORY",
};

} // namespace

std::recursive_mutex& device_mutex() {
  static std::recursive_mutex m;
  return m;
}

Object::Object(Kind kind) : kind_(kind) {
  Registry& r = registry();
  const std::size_t k = std::size_t(kind);
  ++r.live[k];
  label_ = std::string(k_kind_names[k]) + " " + std::to_string(++r.made[k]);
}

DWORD Object::add_ref() {
  if (dead_) {
    refused();
    return 0;
  }
  return ++refs_;
}

DWORD Object::release() {
  if (dead_) {
    refused();
    return 0;
  }
  // refs_ starts at 1, so the creator's one Release reaches zero; retire runs before dead_ is set,
  // and only once.
  if (--refs_ > 0) return refs_;
  retire();
  dead_ = true;
  Registry& r = registry();
  --r.live[std::size_t(kind_)];
  r.husks.push_back(this);
  // At most 4096 husks are kept; the oldest is freed first.
  if (r.husks.size() > k_husks_kept) {
    delete r.husks.front();
    r.husks.pop_front();
  }
  return 0;
}

HRESULT Object::refused() const {
  ++registry().refused_calls;
  return DDERR_INVALIDOBJECT;
}

bool logging() { return registry().logging.load(std::memory_order_relaxed); }

// Appends without locking; every shown caller holds device_mutex, which ddraw_calls and
// clear_ddraw_calls also take.
void log_call(const Object& object, const char* method, std::string arguments, HRESULT result) {
  headless::DDrawCall c;
  c.object = object.label();
  c.method = method;
  c.arguments = std::move(arguments);
  c.result = result;
  c.thread = std::this_thread::get_id();
  registry().calls.push_back(std::move(c));
}

HRESULT injected(const char* method) {
  // With no faults armed nothing is taken, so no point counts the call.
  if (!faults::armed()) return 0;
  return HRESULT(faults::take((std::string("ddraw.") + method).c_str()));
}

HRESULT injected_tagged(const char* method, const char* tag) {
  if (!faults::armed()) return 0;
  // Both points are taken so each counts the call; the untagged code wins when both are armed.
  HRESULT code = HRESULT(faults::take((std::string("ddraw.") + method).c_str()));
  const HRESULT tagged =
      HRESULT(faults::take((std::string("ddraw.") + method + ":" + tag).c_str()));
  return code ? code : tagged;
}

HRESULT injected(const char* method, DWORD caps) {
  if (!faults::armed()) return 0;
  HRESULT code = HRESULT(faults::take((std::string("ddraw.") + method).c_str()));
  // Each named capability bit that is set gives its own point. Caps of PRIMARYSURFACE|FLIP take
  // "ddraw.Flip", then "ddraw.Flip:FLIP", then "ddraw.Flip:PRIMARYSURFACE", in bit order.
  for (std::size_t bit = 0; bit < std::size(k_cap_names); ++bit) {
    if (!k_cap_names[bit] || !(caps & (1u << bit))) continue;
    const HRESULT tagged =
        HRESULT(faults::take((std::string("ddraw.") + method + ":" + k_cap_names[bit]).c_str()));
    if (!code) code = tagged;
  }
  return code;
}

// Bits without a name print as hex: 0x201 gives "0x1|PRIMARYSURFACE", and no bits gives "0".
std::string caps_names(DWORD caps) {
  std::string out;
  for (std::size_t bit = 0; bit < 32; ++bit) {
    if (!(caps & (1u << bit))) continue;
    if (!out.empty()) out += '|';
    if (bit < std::size(k_cap_names) && k_cap_names[bit]) {
      out += k_cap_names[bit];
    } else {
      std::ostringstream hex;
      hex << "0x" << std::hex << (1u << bit);
      out += hex.str();
    }
  }
  return out.empty() ? "0" : out;
}

std::string rect_text(const RECT* r) {
  if (!r) return "null";
  std::ostringstream out;
  out << '(' << r->left << ',' << r->top << ',' << r->right << ',' << r->bottom << ')';
  return out.str();
}

std::string hex(DWORD value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

} // namespace platform::ddraw

namespace platform::headless {

using ddraw::device_mutex;
using ddraw::Guard;
using ddraw::registry;

// The indices follow Kind: device, surface, clipper, palette.
DDrawLiveObjects ddraw_live_objects() {
  ddraw::Registry& r = registry();
  return DDrawLiveObjects{r.live[0].load(), r.live[1].load(), r.live[2].load(), r.live[3].load()};
}

int ddraw_calls_on_released_objects() { return registry().refused_calls.load(); }
void reset_ddraw_calls_on_released_objects() { registry().refused_calls = 0; }

void record_ddraw_calls(bool on) { registry().logging = on; }

std::vector<DDrawCall> ddraw_calls() {
  Guard g(device_mutex());
  return registry().calls;
}

void clear_ddraw_calls() {
  Guard g(device_mutex());
  registry().calls.clear();
}

} // namespace platform::headless
