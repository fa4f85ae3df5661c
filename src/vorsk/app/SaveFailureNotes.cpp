/*
 * Builds the message for a failed save, or returns empty when the same path and reason, or any
 * full-disk reason, was already reported.
 */
#include "vorsk/app/SaveFailureNotes.h"

#include "platform/files.h"

namespace vorsk::app {

std::string SaveFailureNotes::news(const std::string& what, const std::string& path,
                                   const std::string& why) {
  // The full-disk text is formatted once per run and then searched for inside each reason.
  static const std::string disk_full = platform::files::format_message(platform::files::error_disk_full);
  const bool full = why.find(disk_full) != std::string::npos;
  if ((full && disk_full_told_) || !told_.insert({path, why}).second) return std::string();
  std::string text = "The " + what + " could not be saved to \"" + path + "\": " + why;
  if (full) {
    disk_full_told_ = true;
    text += " Nothing can be saved while the disk is full.";
  }
  return text;
}

} // namespace vorsk::app
