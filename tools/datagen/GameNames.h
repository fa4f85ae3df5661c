#pragma once
// Names the program looks data up by, shared by the steps that write it.
#include <array>

namespace datagen {

struct MedalName {
  const char* name;  // the program's medal name, kind = index
  const char* title; // shown in the trophy room's tooltips
};

// Kinds 0–23 in order.
extern const std::array<MedalName, 24> kMedals;

// The ball colours 1–8 as the program spells them in ids.
extern const std::array<const char*, 8> kBallColors;

// The text table's bonus word; one letter image per letter.
extern const char* const kBonusWord;

} // namespace datagen
