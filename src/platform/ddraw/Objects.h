#pragma once
// What every DirectDraw object shares: the one lock, reference counting with
// a live count per kind, the call log and the fault points.
//
// An object released to zero gives up its memory at once but its husk stays
// (the latest few thousand), so a later call through a stale pointer is
// counted and refused with DDERR_INVALIDOBJECT instead of touching freed
// memory.
#include "platform/ddraw.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace platform::ddraw {

// Every call runs under it, and so does showing a frame: the cursor thread's
// blits and the main thread's uploads never see half a picture.
std::recursive_mutex& device_mutex();
using Guard = std::lock_guard<std::recursive_mutex>;

enum class Kind { device, surface, clipper, palette };

class Object {
public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  DWORD add_ref();
  DWORD release();
  bool dead() const { return dead_; }
  // "surface 3": its kind and its number among the objects made.
  const std::string& label() const { return label_; }
  // Counts a call on a released object; its answer.
  HRESULT refused() const;

protected:
  explicit Object(Kind kind);
  // Gives up what the object holds; once, at the last release, under the lock.
  virtual void retire() = 0;

private:
  Kind kind_;
  DWORD refs_ = 1;
  bool dead_ = false;
  std::string label_;
};

// Whether calls are being recorded; when so, one record per call.
bool logging();
void log_call(const Object& object, const char* method, std::string arguments, HRESULT result);

// Fault points "ddraw.<method>", and "ddraw.<method>:<tag>" for each tag
// given (surfaces tag their calls with their capability names). Every point
// counts the call; the first armed one gives the code.
HRESULT injected(const char* method);
HRESULT injected(const char* method, DWORD caps);
HRESULT injected_tagged(const char* method, const char* tag);

// Names of the capability bits set, "PRIMARYSURFACE|FLIP".
std::string caps_names(DWORD caps);
std::string rect_text(const RECT* rect);
std::string hex(DWORD value);

} // namespace platform::ddraw
