#pragma once
// The application's resource manager: the framework's, installed by App.
#include <cstdint>

#include "framework/app/ResourceManager.h"

namespace vorsk::app {

class ResourceManager : public Kit::ResourceManager {
public:
  explicit ResourceManager(Kit::AppBase* app);
  ~ResourceManager() override;

private:
  std::int32_t reserved_a_ = 0;
  std::int32_t reserved_b_ = 0;
};

} // namespace vorsk::app
