#pragma once
// Values for the "%name%" placeholders of user-visible texts. The placeholder,
// percent signs included, is the key; there is no other syntax.
#include <map>
#include <string>

#include "vorsk/InternedName.h"

namespace vorsk {

class TextParams {
public:
  void set(const char* placeholder, const char* value);
  void set_int(const char* placeholder, int value);
  void set_unsigned(const char* placeholder, unsigned int value);

  // Replaces every occurrence of each placeholder, placeholders taken in key
  // order. Text inserted for one placeholder is searched only by the ones
  // after it, so a value holding its own placeholder is not expanded again.
  void apply(std::string& text) const;

  const std::map<InternedName, std::string>& values() const { return values_; }

private:
  std::map<InternedName, std::string> values_;
};

} // namespace vorsk
