#pragma once
// A named player and the properties it carries (its campaign player).
#include <cstddef>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Core/ProfileProperty.h"

namespace vorsk::zv::core {

class CampaignPlayer;

class Profile : public io::Object {
public:
  Profile() = default;
  explicit Profile(const std::string& name) : name_(name) {}

  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  // The longest name the name box takes, and every screen that shows a
  // name has room for.
  static constexpr std::size_t max_name_length = 12;

  bool has_campaign_player() const;
  void set_campaign_player(const boost::shared_ptr<ProfileProperty>& player);
  boost::shared_ptr<CampaignPlayer> campaign_player() const;

  // int32 0 (version), name, property count, then per property in key order
  // its key and the property as a shared pointer.
  virtual void write(io::OStream& out) const;
  virtual void read(io::IStream& in);

  void save(io::OStream& out) const final { write(out); }
  void load(io::IStream& in) final { read(in); }

  // The key the campaign player is kept under: its class's type name.
  static const std::string& campaign_player_key();

private:
  std::map<std::string, boost::shared_ptr<ProfileProperty>> properties_;
  std::string name_;
};

} // namespace vorsk::zv::core
