#pragma once
// Every player profile, kept in one file: read when the list is made, written
// by save() and when the list goes.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/Profile.h"

namespace vorsk::zv::core {

class Profiles {
public:
  // Reads the file when there is one.
  explicit Profiles(const std::string& path);
  // Saves; a failure is logged, never thrown.
  ~Profiles();
  Profiles(const Profiles&) = delete;
  Profiles& operator=(const Profiles&) = delete;

  // A damaged file gives the profiles before the damage; the file itself is
  // first copied aside.
  void load();
  // Creates the folders of the path; a failure raises and leaves the old file.
  void save();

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
  std::vector<boost::shared_ptr<Profile>> profiles_;
  std::string path_;
};

} // namespace vorsk::zv::core
