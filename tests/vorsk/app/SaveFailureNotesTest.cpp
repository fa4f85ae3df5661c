// What the player is told of failed saves: once for the same file failing the
// same way, once for a full disk, whichever file meets it.
#include <gtest/gtest.h>

#include <string>

#include "vorsk/app/SaveFailureNotes.h"

namespace {

// Matched as a substring, so the full-disk line applies whether or not a path in parentheses
// follows.
const std::string disk_full = "There is not enough space on the disk.";

TEST(SaveFailureNotes, TheSameFailureOfAFileAndAFullDiskAreToldOnceInARun) {
  // told says whether news returns text for this save, given the saves before it.
  const struct {
    const char* what;
    const char* path;
    std::string why;
    bool told;
  } saves[] = {
      {"players", "p.dat", "The path does not exist.", true},
      {"players", "p.dat", "The path does not exist.", false},
      {"players", "p.dat", "Access is denied.", true},
      {"statistics", "s.dat", "The path does not exist.", true},
      {"game", "autosave/A", disk_full + " ('autosave/A')", true},
      {"players", "p.dat", disk_full + " ('p.dat')", false},
      {"best results", "r.bin", disk_full, false},
      {"statistics", "s.dat", "Access is denied.", true},
  };
  // One notes object keeps what has been told across the whole sequence.
  vorsk::app::SaveFailureNotes notes;
  for (const auto& s : saves) {
    SCOPED_TRACE(std::string(s.path) + ": " + s.why);
    // An empty result means there is nothing new to tell.
    const std::string text = notes.news(s.what, s.path, s.why);
    if (!s.told) {
      EXPECT_EQ(text, "");
      continue;
    }
    // Text that is told starts with the failure itself.
    EXPECT_EQ(text.find(std::string("The ") + s.what + " could not be saved to \"" + s.path + "\": " + s.why), 0u)
        << text;
    const bool full = s.why.find(disk_full) != std::string::npos;
    // Only full-disk failures add the line saying that nothing can be saved.
    EXPECT_EQ(text.find("Nothing can be saved while the disk is full.") != std::string::npos, full) << text;
  }
}

} // namespace
