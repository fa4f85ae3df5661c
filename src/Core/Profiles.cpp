#include "Core/Profiles.h"

#include <exception>

#include "Core/CoreClasses.h"
#include "vorsk/ArcStream.h"
#include "vorsk/DamagedCopy.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::core {

namespace {

LogChannel& profiles_log() {
  static LogChannel channel("Core.Profiles", log_flag_error);
  return channel;
}

} // namespace

Profiles::Profiles(const std::string& path) : path_(path) {
  register_core_classes();
  load();
}

Profiles::~Profiles() {
  // Telling a failure needs memory too, which may be what ran out.
  try {
    try_save();
  } catch (...) {
  }
}

void Profiles::try_save() {
  std::string why;
  try {
    save();
    return;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
  }
  profiles_log().entry() << "Cannot save profiles to " << path_ << (why.empty() ? "" : ": ") << why
                         << std::endl;
  if (!save_failure_handler_) return;
  try {
    save_failure_handler_(why);
  } catch (...) {
  }
}

void Profiles::hold(const std::string& why) {
  if (why.empty()) return;
  held_ = why;
  profiles_log().entry() << "Profiles file " << path_ << " " << why
                         << " It is left as it is for this run." << std::endl;
}

void Profiles::load() {
  held_.clear();
  damage_.clear();
  kept_as_.clear();
  // A folder in the file's place holds nothing to lose: the save says why it
  // cannot write.
  if (!file_exists(path_) || is_directory(path_)) return;
  // Whatever the file holds stays there: the next save would write over it.
  const std::string unreadable = hold_if_unreadable(path_);
  if (!unreadable.empty()) {
    hold(unreadable);
    return;
  }
  std::string damage = "it does not read whole";
  try {
    io::IArcStream in(path_.c_str());
    std::int32_t version = 0;
    io::read_int32(in, version);
    profiles_.clear();
    std::int64_t count = io::read_length(in, true);
    for (std::int64_t i = 0; i < count && in.good(); ++i) {
      boost::shared_ptr<Profile> profile;
      io::read_shared(in, profile);
      if (!in.good()) break;
      if (!profile) continue;
      fit_name(*profile);
      profiles_.push_back(profile);
    }
    if (in.good()) return;
  } catch (const std::exception& e) {
    damage = e.what();
    profiles_log().entry() << "Profiles file " << path_ << " is damaged: " << e.what() << std::endl;
  }
  // The next save would write over whatever could not be read.
  std::string kept;
  hold(hold_unless_kept_aside(path_, damage, &kept));
  if (!held_.empty()) return;
  damage_ = damage;
  kept_as_ = kept;
}

void Profiles::fit_name(Profile& profile) const {
  const std::string& read = profile.name();
  const std::size_t most = Profile::max_name_length;
  if (read.size() <= most) return;
  // A name the name box could not have made (a file from elsewhere, or
  // damage) is cut to the box's length: the screens that show a name have
  // room for no more. A cut name another player has gets a number.
  std::string name = read.substr(0, most);
  for (unsigned n = 2; contains(name); ++n) {
    const std::string tag = "~" + std::to_string(n);
    name = read.substr(0, most - tag.size()) + tag;
  }
  profiles_log().entry() << "Profiles file " << path_ << ": a name of " << read.size()
                         << " characters is longer than the " << most << " a name may have; \""
                         << name << "\" is used" << std::endl;
  profile.set_name(name);
}

void Profiles::save() {
  if (!held_.empty()) {
    profiles_log().entry() << "Profiles not saved: " << path_ << " " << held_ << std::endl;
    return;
  }
  io::OFStream out;
  io::open_ofstream_with_dirs(out, path_, std::ios_base::out | std::ios_base::trunc,
                              io::Stream::default_exceptions);
  if (!out.is_open()) out.open(path_); // raises the failure to open
  const std::int32_t version = 0;
  const std::int32_t count = static_cast<std::int32_t>(profiles_.size());
  out.write_int32(version);
  out.write_int32(count);
  for (const auto& profile : profiles_) io::write_shared(out, profile);
  out.close();
}

boost::shared_ptr<Profile> Profiles::at(unsigned index) const {
  return index < profiles_.size() ? profiles_[index] : boost::shared_ptr<Profile>();
}

boost::shared_ptr<Profile> Profiles::find(const std::string& name) const {
  for (const auto& profile : profiles_)
    if (profile && profile->name() == name) return profile;
  return boost::shared_ptr<Profile>();
}

void Profiles::add(const boost::shared_ptr<Profile>& profile) {
  if (!profile || contains(profile->name())) return;
  profiles_.push_back(profile);
}

void Profiles::remove_at(unsigned index) {
  if (index >= profiles_.size()) return;
  profiles_[index] = profiles_.back();
  profiles_.pop_back();
}

} // namespace vorsk::zv::core
