/*
 * Names the program's own environment variables from one table kept in the order of Variable.
 * Callers walk it through begin and end or look one up by its enum value. Values come from the
 * live environment on each call, and an empty value counts as unset.
 */
#include "platform/environment.h"

#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace platform::environment {

namespace {

// test_only marks the controls only tests set; just the backend and the registry file are false.
constexpr Entry k_entries[] = {
    {Variable::platform, "GORVATH_PLATFORM", false},
    {Variable::registry, "GORVATH_REGISTRY", false},
    {Variable::input_script, "GORVATH_INPUT_SCRIPT", true},
    {Variable::message_boxes, "GORVATH_MESSAGE_BOXES", true},
    {Variable::frame_digests, "GORVATH_FRAME_DIGESTS", true},
    {Variable::absent_modules, "GORVATH_ABSENT_MODULES", true},
    {Variable::bad_spot, "GORVATH_BAD_SPOT", true},
    {Variable::d3d_profile, "GORVATH_3D_PROFILE", true},
    {Variable::read_only_folder, "GORVATH_READ_ONLY_FOLDER", true},
    {Variable::debug_output, "GORVATH_DEBUG_OUTPUT", true},
    {Variable::folder_lock_gate, "GORVATH_FOLDER_LOCK_GATE", true},
    {Variable::desktop_depth, "GORVATH_DESKTOP_DEPTH", true},
    {Variable::lookup_log, "GORVATH_LOOKUP_LOG", true},
    {Variable::faults, "GORVATH_FAULTS", true},
};

// name() finds an entry by its place.
constexpr bool in_order() {
  // Each entry's Variable, taken as a number, must equal its index, so a missing or swapped row
  // fails the build.
  for (std::size_t i = 0; i < std::size(k_entries); ++i)
    if (static_cast<std::size_t>(k_entries[i].variable) != i) return false;
  return true;
}
static_assert(in_order(), "entries in the order of Variable");

} // namespace

const Entry* begin() { return std::begin(k_entries); }
const Entry* end() { return std::end(k_entries); }

// Indexes the table directly, which holds only because the static_assert above pins each row to
// its enum value.
const char* name(Variable variable) { return k_entries[static_cast<int>(variable)].name; }

const char* value(Variable variable) {
  const char* text = std::getenv(name(variable));
  // An empty value is returned as null, so setting a variable to nothing is the same as unsetting
  // it.
  return text != nullptr && *text != '\0' ? text : nullptr;
}

} // namespace platform::environment
