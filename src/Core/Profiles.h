#pragma once
// Every player profile, kept in one file: read when the list is made, written
// by save() and when the list goes.
#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/Profile.h"

namespace vorsk::zv::core {

class Profiles {
public:
  // Reads the file when there is one.
  explicit Profiles(const std::string& path);
  // Saves as try_save() does.
  ~Profiles();
  Profiles(const Profiles&) = delete;
  Profiles& operator=(const Profiles&) = delete;

  // A damaged file gives the profiles before the damage; the file itself is
  // first copied aside. A file that cannot be read, or copied aside, is held.
  // A name longer than Profile::max_name_length is cut to it (and logged).
  void load();
  // Creates the folders of the path; a failure raises and leaves the old file.
  // A held file is left as it is, and nothing is written.
  void save();
  // Saves; a failure is logged and given to the failure handler, never raised.
  void try_save();

  // Why the file is held for the rest of the run ("cannot be read: Access is
  // denied."); empty when it is not.
  const std::string& held() const { return held_; }
  // How the file read damaged when it was copied aside at load ("it does not
  // read whole"); empty when it read whole or is held.
  const std::string& damage() const { return damage_; }
  // Where it was copied aside then ("saves/profiles.dat.damaged.2").
  const std::string& kept_as() const { return kept_as_; }
  // Told why a save through try_save() failed, the one at the end too.
  void set_save_failure_handler(std::function<void(const std::string& why)> handler) {
    save_failure_handler_ = std::move(handler);
  }

  bool empty() const { return profiles_.empty(); }
  unsigned size() const { return static_cast<unsigned>(profiles_.size()); }
  bool contains(const std::string& name) const { return static_cast<bool>(find(name)); }
  // Empty past the end.
  boost::shared_ptr<Profile> at(unsigned index) const;
  boost::shared_ptr<Profile> find(const std::string& name) const;
  // Nothing happens when a profile of that name is there already.
  void add(const boost::shared_ptr<Profile>& profile);
  // The last profile takes the removed one's place.
  void remove_at(unsigned index);

  const std::string& path() const { return path_; }

private:
  void hold(const std::string& why);
  // Cuts a name longer than a name may be, as it is read.
  void fit_name(Profile& profile) const;

  std::vector<boost::shared_ptr<Profile>> profiles_;
  std::string path_;
  std::string held_;
  std::string damage_;
  std::string kept_as_;
  std::function<void(const std::string&)> save_failure_handler_;
};

} // namespace vorsk::zv::core
