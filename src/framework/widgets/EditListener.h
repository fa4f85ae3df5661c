#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// Hears Enter in an edit field and may veto keys, characters and texts.
class EditListener {
public:
  virtual ~EditListener() = default;

  virtual void EditTextEntered(int32_t /*id*/, const std::string& /*text*/) {}
  virtual bool AllowKey(int32_t /*id*/, int32_t /*key*/) { return true; }
  virtual bool AllowChar(int32_t /*id*/, char /*c*/) { return true; }
  // False undoes the edit that produced the text.
  virtual bool AllowText(int32_t /*id*/, const std::string& /*text*/) { return true; }
};

} // namespace Kit
