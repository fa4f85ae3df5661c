#pragma once
// The generator's parts register here, one DATAGEN_STEP per source file. The
// steps run sorted by (order, name), never in link order, so that the skin,
// texts and manifest they build come out the same whatever the build does.
#include <string>
#include <vector>

namespace datagen {

class DataSet;

struct Step {
  int order;          // lower first; fonts (100) come before the art that uses them
  const char* name;   // unique; shown by "datagen --list"
  void (*run)(DataSet&);
};

// Every registered step in running order.
std::vector<Step> steps();

struct StepRegistrar {
  StepRegistrar(int order, const char* name, void (*run)(DataSet&));
};

// Orders in use: 100 fonts, 200 texts, 300 skin and configuration,
// 400 menu art, 500 game art, 600 sounds and music, 700 levels.
#define DATAGEN_STEP(order, name, function) \
  static const ::datagen::StepRegistrar datagen_step_registrar_##function(order, name, function)

} // namespace datagen
