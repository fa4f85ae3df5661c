/*
 * Passes the application to the framework's resource manager and adds no behaviour of its own.
 */
#include "vorsk/app/ResourceManager.h"

namespace vorsk::app {

ResourceManager::ResourceManager(Kit::AppBase* app) : Kit::ResourceManager(app) {
  (void)reserved_a_;
  (void)reserved_b_;
}

ResourceManager::~ResourceManager() = default;

} // namespace vorsk::app
