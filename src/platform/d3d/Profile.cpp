// Device profiles: the catalogue, applying one, and the system folder.
#include "platform/d3d/Device.h"

#include "platform/ddraw/Objects.h"
#include "platform/environment.h"
#include "platform/headless/ddraw_control.h"
#include "platform/headless/desktop_control.h"
#include "platform/headless/modules_control.h"
#include "platform/posix/open_regular.h"
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace platform::d3d {

namespace {

using headless::D3DProfile;

// once guards initialisation from the environment. desktop_changed and probe_removed remember what
// an earlier apply did, so a later one undoes only that.
struct State {
  std::once_flag once;
  D3DProfile profile;
  bool desktop_changed = false;
  bool probe_removed = false; // by a profile; a module absent by other means stays so
  std::string system_folder; // empty: the executable's folder
};

State& state() {
  static State s;
  return s;
}

// With no slash in the path, the folder is ".".
std::string executable_folder() {
  const std::string exe = process::executable_path();
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string executable_name() {
  const std::string exe = process::executable_path();
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

// A driver file of its own with a write time in the middle of that year.
bool write_driver_file(const std::string& name, int year, std::string* folder) {
  *folder = process::temp_directory() + "gorvath-driver-" + std::to_string(::getpid()) + "-" +
            std::to_string(year);
  ::mkdir(folder->c_str(), 0700);
  const std::string path = *folder + "/" + name;
  // Creates the file empty, then gives it its own write time.
  std::FILE* f = files::fopen_regular(path, "wb");
  if (!f) return false;
  std::fclose(f);
  std::tm when{};
  when.tm_year = year - 1900;
  // tm_mon counts from zero, so 5 is the sixth month; timegm reads the fields as UTC.
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 12;
  const std::time_t t = ::timegm(&when);
  ::utimbuf times{t, t};
  return ::utime(path.c_str(), &times) == 0;
}

// An unknown name still gets a profile with default fields and that name. Each catalogued name
// sets one or two fields.
D3DProfile named(const std::string& name) {
  D3DProfile p;
  p.name = name;
  if (name == "texture-alpha-ignored") p.texture_alpha_ignored = true;
  if (name == "additive-broken") p.dest_one_as_zero = true;
  if (name == "alpha-add-broken") p.src_alpha_one_as_one = true;
  if (name == "alpha-modulate-ignored") p.alpha_modulate_ignored = true;
  if (name == "stray-alpha") p.stray_pixel_scene = 1;
  if (name == "stray-additive") p.stray_pixel_scene = 2;
  if (name == "stray-alpha-add") p.stray_pixel_scene = 3;
  if (name == "stray-alpha-modulated") p.stray_pixel_scene = 4;
  if (name == "left-clip-off") p.left_clip_off_by_one = true;
  if (name == "desktop-24") p.desktop_bits = 24;
  if (name == "desktop-8") p.desktop_bits = 8;
  if (name == "no-a8r8g8b8") p.formats = 2 | 4 | 8;
  if (name == "no-alpha-formats") p.formats = 4 | 8;
  if (name == "old-unknown-driver") {
    p.description = "Unknown 3D Device";
    p.driver = "olddrv.dll";
    p.driver_year = 2001;
  }
  if (name == "no-probe") p.probe = D3DProfile::Probe::absent;
  if (name == "probe-fails") p.probe = D3DProfile::Probe::failing;
  if (name == "no-identity") {
    p.probe = D3DProfile::Probe::absent;
    p.identifier_fails = true;
  }
  // 2 << 20 bytes is 2 MiB.
  if (name == "small-video-memory") p.video_memory = 2u << 20;
  if (name == "video-memory-fails") p.video_memory_fails = true;
  return p;
}

// The catalogue that d3d_profile_names lists and find_d3d_profile accepts.
const char* const k_names[] = {
    "default",          "texture-alpha-ignored", "additive-broken",      "alpha-add-broken",
    "alpha-modulate-ignored", "stray-alpha",     "stray-additive",       "stray-alpha-add",
    "stray-alpha-modulated", "left-clip-off",    "desktop-24",           "desktop-8",
    "no-a8r8g8b8",      "no-alpha-formats",      "old-unknown-driver",   "no-probe",
    "probe-fails",      "no-identity",           "small-video-memory",   "video-memory-fails",
};

constexpr const char* k_probe_module = "d3d8.dll";

// Depth 24 gets explicit 8-bit masks; any other depth gets zero masks.
desktop::Mode desktop_of_depth(int bits) {
  desktop::Mode m = desktop::current_mode();
  m.bits_per_pixel = bits;
  if (bits == 24) {
    m.red_mask = 0xFF0000;
    m.green_mask = 0xFF00;
    m.blue_mask = 0xFF;
  } else {
    m.red_mask = m.green_mask = m.blue_mask = 0;
  }
  return m;
}

void apply(const D3DProfile& profile) {
  State& s = state();
  s.profile = profile;
  if (profile.desktop_bits) {
    headless::set_desktop_mode(desktop_of_depth(profile.desktop_bits));
    s.desktop_changed = true;
  } else if (s.desktop_changed) {
    headless::reset_desktop_mode();
    s.desktop_changed = false;
  }
  // An empty driver becomes the executable's own name, which is used both in the identifier and as
  // the driver file's name.
  if (profile.driver.empty()) s.profile.driver = executable_name();
  // Cleared on every apply, including a folder set by set_system_directory. It is set again only
  // if a driver file was written.
  s.system_folder.clear();
  if (profile.driver_year) {
    std::string folder;
    if (write_driver_file(s.profile.driver, profile.driver_year, &folder)) {
      s.system_folder = folder;
    } else {
      process::debug_output("d3d: the profile's driver file cannot be written\n");
    }
  }
  ddraw::DDDEVICEIDENTIFIER2 id{};
  std::strncpy(id.szDriver, s.profile.driver.c_str(), sizeof id.szDriver - 1);
  std::strncpy(id.szDescription, s.profile.description.c_str(), sizeof id.szDescription - 1);
  id.guidDeviceIdentifier = s.profile.guid;
  headless::set_device_identifier(id);
  // A zero budget leaves the current one in place.
  if (profile.video_memory) headless::set_video_memory_budget(profile.video_memory);
  // The probe module is restored only if an earlier apply removed it.
  if (profile.probe == D3DProfile::Probe::absent) {
    headless::remove_module(k_probe_module);
    s.probe_removed = true;
  } else if (s.probe_removed) {
    headless::restore_module(k_probe_module);
    s.probe_removed = false;
  }
}

void initialise() {
  const char* asked = environment::value(environment::Variable::d3d_profile);
  D3DProfile p;
  // An unset or empty setting gives the default profile, and so does an unknown name, with a
  // message.
  if (asked && *asked && !headless::find_d3d_profile(asked, &p)) {
    process::debug_output(std::string("d3d: no profile \"") + asked +
                          "\"; the default one is used\n");
    p = D3DProfile{};
  }
  apply(p);
}

} // namespace

void ensure_profile() {
  State& s = state();
  std::call_once(s.once, initialise);
}

// The reference points into shared state, so a later apply changes what it shows.
const headless::D3DProfile& profile() {
  ensure_profile();
  return state().profile;
}

std::string system_directory() {
  ensure_profile();
  ddraw::Guard g(ddraw::device_mutex());
  const State& s = state();
  // Falls back to the executable's folder when no driver file or override is in force.
  return s.system_folder.empty() ? executable_folder() : s.system_folder;
}

} // namespace platform::d3d

namespace platform::headless {

std::vector<std::string> d3d_profile_names() {
  return std::vector<std::string>(std::begin(d3d::k_names), std::end(d3d::k_names));
}

bool find_d3d_profile(const std::string& name, D3DProfile* profile) {
  for (const char* n : d3d::k_names) {
    if (name == n) {
      *profile = d3d::named(name);
      return true;
    }
  }
  return false;
}

void apply_d3d_profile(const D3DProfile& profile) {
  // Initialising first ensures that a later first use cannot run initialise and overwrite the
  // profile applied here.
  d3d::ensure_profile();
  ddraw::Guard g(ddraw::device_mutex());
  d3d::apply(profile);
}

void reset_d3d_profile() {
  d3d::ensure_profile();
  ddraw::Guard g(ddraw::device_mutex());
  d3d::apply(D3DProfile{});
  // apply changes the budget only for a non-zero video_memory, so the reset sets it itself.
  set_video_memory_budget(256ull << 20);
}

const D3DProfile& d3d_profile() { return d3d::profile(); }

void set_system_directory(const std::string& folder) {
  d3d::ensure_profile();
  ddraw::Guard g(ddraw::device_mutex());
  // Stays in force until the next apply clears it.
  d3d::state().system_folder = folder;
}

} // namespace platform::headless
