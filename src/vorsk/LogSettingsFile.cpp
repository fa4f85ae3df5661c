#include "vorsk/Log.h"

// Placeholder until the settings file reader arrives: without a file every
// message passes.
namespace vorsk {

void load_log_settings() {}

} // namespace vorsk
