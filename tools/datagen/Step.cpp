/*
 * Static StepRegistrar objects append to one list; steps() returns a copy sorted by order then
 * name and throws on a repeated name.
 */
#include "datagen/Step.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace datagen {

namespace {

std::vector<Step>& registered() {
  // Function-local, so registrars running during any file's static initialisation find it already
  // built.
  static std::vector<Step> list;
  return list;
}

} // namespace

StepRegistrar::StepRegistrar(int order, const char* name, void (*run)(DataSet&)) {
  registered().push_back(Step{order, name, run});
}

std::vector<Step> steps() {
  std::vector<Step> list = registered();
  std::sort(list.begin(), list.end(), [](const Step& a, const Step& b) {
    return a.order != b.order ? a.order < b.order : std::strcmp(a.name, b.name) < 0;
  });
  for (std::size_t k = 1; k < list.size(); ++k)
    if (std::strcmp(list[k - 1].name, list[k].name) == 0)
      throw std::runtime_error(std::string("two generator steps named ") + list[k].name);
  return list;
}

} // namespace datagen
