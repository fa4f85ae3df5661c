#pragma once
// The log's thresholds file (load_log_settings reads the one beside the
// executable, once, at the first log entry of the process).
namespace vorsk {

// Reads a thresholds file by name (a bare name is looked for beside the
// executable). A file that cannot be opened changes nothing; a broken one
// changes nothing and is reported on the warning channel.
void load_log_settings_from(const char* name);

} // namespace vorsk
