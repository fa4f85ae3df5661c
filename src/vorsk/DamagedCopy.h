#pragma once
// A file that did not read whole is copied aside before the program writes
// over it, so that what could not be read is not lost. One that cannot be
// read at all, or cannot be copied aside whole, is held: left as it is for the
// rest of the run.
#include <string>

namespace vorsk {

// Copies the file beside itself under the first name free for it (path +
// ".damaged", then ".damaged.2" ...): an earlier copy is never written over.
// When the copy set aside last holds the same bytes, no other is made; the
// file itself under that name (a link to it, say) is no copy. True
// with the copy's path in `kept`; false when no whole copy could be made (the
// file did not read to the end, say), with the reason in `why` and no part of
// a copy left.
bool keep_damaged_copy(const std::string& path, std::string* why = nullptr,
                       std::string* kept = nullptr);

// Before reading an existing file: empty when it opens, else why it must be
// held ("cannot be read: Access is denied.").
std::string hold_if_unreadable(const std::string& path);

// After a file read damaged (`damage` says how): empty once it is copied
// aside, the copy's path in `kept`; else why it must be held, left as it is
// for the rest of the run.
std::string hold_unless_kept_aside(const std::string& path, const std::string& damage,
                                   std::string* kept = nullptr);

} // namespace vorsk
