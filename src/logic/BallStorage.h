#pragma once
// The store of real balls on the rim of the field that feeds the platform:
// two short feed ways from the contour's ends to its middle, and the lift way
// from below the field up to the same middle. The store's operations are the
// game's (GameStorage.cpp); the geometry is here.
#include <boost/shared_ptr.hpp>

namespace vorsk::zv::logic {

class Way;

struct StorageWays {
  boost::shared_ptr<Way> start_feed; // the contour's start to its middle
  boost::shared_ptr<Way> end_feed;   // the contour's end to its middle
  boost::shared_ptr<Way> lift;       // from below the field to the middle
};

// The lift way starts deep enough under the field to hold a column of twice
// the store's size.
StorageWays make_storage_ways(const Way& contour, int storage, float field_height);

} // namespace vorsk::zv::logic
