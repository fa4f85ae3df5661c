/*
 * Multiplies the two path distances, roll_out_braking and all eight speed records by k, each
 * record through its own scale.
 */
#include "logic/WaySettings.h"

#include <initializer_list>

namespace vorsk::zv::logic {

void WaySettings::scale(float k) {
  path_roll_out *= k;
  path_for_next_sequence *= k;
  roll_out_braking *= k;
  for (SpeedRecord* r :
       {&speed_roll_out, &speed_roll_in, &speed_forward, &speed_backward, &speed_go_back,
        &speed_bonus_slowing, &speed_bonus_go_back, &speed_gorvath_region})
    r->scale(k);
}

} // namespace vorsk::zv::logic
