/*
 * Keeps a profile's properties in a map keyed by type name, with the campaign player stored under
 * its class's name. write emits the properties in key order. read replaces the map and stops at
 * the first property that does not read.
 */
#include "Core/Profile.h"

#include "Core/CampaignPlayer.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::core {

const std::string& Profile::campaign_player_key() {
  // The key is computed on the first call and shared by every Profile.
  static const std::string key = type_name<CampaignPlayer>();
  return key;
}

bool Profile::has_campaign_player() const { return properties_.count(campaign_player_key()) != 0; }

void Profile::set_campaign_player(const boost::shared_ptr<ProfileProperty>& player) {
  // Any ProfileProperty is accepted here; campaign_player returns null when the stored property is
  // not a CampaignPlayer.
  properties_[campaign_player_key()] = player;
}

boost::shared_ptr<CampaignPlayer> Profile::campaign_player() const {
  auto found = properties_.find(campaign_player_key());
  if (found == properties_.end()) return boost::shared_ptr<CampaignPlayer>();
  // The cast yields null when the stored property is of another class.
  return boost::dynamic_pointer_cast<CampaignPlayer>(found->second);
}

void Profile::write(io::OStream& out) const {
  const std::int32_t version = 0;
  const std::int32_t count = static_cast<std::int32_t>(properties_.size());
  out.write_int32(version);
  io::write_string(out, name_);
  out.write_int32(count);
  for (const auto& [key, property] : properties_) {
    io::write_string(out, key);
    io::write_shared(out, property);
  }
}

void Profile::read(io::IStream& in) {
  // The map is emptied first, so properties missing from the stream do not survive a read.
  properties_.clear();
  std::int32_t version = 0;
  io::read_int32(in, version);
  io::read_string(in, name_);
  std::int32_t count = 0;
  io::read_int32(in, count);
  for (std::int32_t i = 0; i < count && in.good(); ++i) {
    std::string key;
    io::read_string(in, key);
    boost::shared_ptr<ProfileProperty> property;
    io::read_shared(in, property);
    // A property that fails to read is dropped and reading stops, while the properties read before
    // it remain.
    if (!in.good()) break;
    properties_[key] = property;
  }
}

} // namespace vorsk::zv::core
