/*
 * Keeps best-result tables in memory and mirrors them in one binary file. The constructor
 * registers the result classes, makes the folders and loads. load() reads through read_tables()
 * and, when that read fails, either holds the file or copies it aside, recording the outcome in
 * held_, damage_ and kept_as_. add() inserts and trims an entry, then rewrites the whole file
 * through save(), which writes nothing while held_ is set. The file holds an int32 version and an
 * int32 table count, then for each table its key, an int32 entry count and the entries.
 */
#include "Core/ResultsManager.h"

#include <exception>

#include "Core/CoreClasses.h"
#include "vorsk/DamagedCopy.h"
#include "vorsk/FStream.h"
#include "vorsk/FileSystem.h"
#include "vorsk/Log.h"
#include "vorsk/Ptr.h"

namespace vorsk::zv::core {

namespace {

LogChannel& results_log() {
  static LogChannel channel("Core.ResultsManager", log_flag_error);
  return channel;
}

// Two entries are equivalent when neither result ranks above the other. add() uses this to find a
// place, so an older entry with the same result can answer for the new one.
bool equivalent(const ResultEntry& a, const ResultEntry& b) { return !a.less(b) && !b.less(a); }

} // namespace

void ResultEntry::write(io::OStream& out) const {
  const std::int32_t version = 0;
  out.write_int32(version);
  io::write_string(out, name_);
  io::write_shared(out, result_);
}

// The version is read only to step past it; its value changes nothing.
void ResultEntry::read(io::IStream& in) {
  std::int32_t version = 0;
  io::read_int32(in, version);
  io::read_string(in, name_);
  io::read_shared(in, result_);
}

ResultsManager::ResultsManager(const std::string& path, int capacity)
    : path_(path), capacity_(capacity) {
  // Registration comes before load() so that read_shared can rebuild the stored results;
  // read_tables treats a result it cannot rebuild as damage.
  register_core_classes();
  make_directories(path_);
  load();
}

void ResultsManager::hold(const std::string& why) {
  // An empty reason holds nothing, so load() can pass on directly what the hold helpers return,
  // which is empty when the file was not held.
  if (why.empty()) return;
  held_ = why;
  results_log().entry() << "Best results file " << path_ << " " << why
                        << " It is left as it is for this run." << std::endl;
}

bool ResultsManager::load() {
  held_.clear();
  damage_.clear();
  kept_as_.clear();
  // No file, or a folder in its place, leaves the tables as they are and the file unheld; the next
  // save creates it.
  if (!file_exists(path_) || is_directory(path_)) return false;
  // The next add would write over whatever could not be read.
  const std::string unreadable = hold_if_unreadable(path_);
  if (!unreadable.empty()) {
    hold(unreadable);
    return false;
  }
  if (read_tables()) return true;
  const std::string damage = "it does not read whole";
  std::string kept;
  hold(hold_unless_kept_aside(path_, damage, &kept));
  // The damage text and the copy's name are kept only when the copy aside worked; otherwise the
  // reason sits in held_ alone.
  if (held_.empty()) {
    damage_ = damage;
    kept_as_ = kept;
  }
  return false;
}

bool ResultsManager::read_tables() {
  // The table being read when the file turns out damaged keeps the entries
  // read before the damage.
  std::string key;
  Table table;
  // key and table live outside the try so that the catch can still store the table that was being
  // read.
  auto keep_partial = [&] {
    if (!table.empty()) tables_[key] = table;
  };
  try {
    io::IFStream in(path_, std::ios_base::in, io::Stream::badbit);
    if (!in.is_open()) return false;
    // Exceptions are set only after the open, so an open that fails gives false rather than a
    // throw; from here on any short read throws and lands in the catch.
    in.exceptions(io::Stream::badbit | io::Stream::failbit);
    std::int32_t version = 0;
    io::read_int32(in, version);
    // The tables are cleared only after the version has read, so a file cut off before it leaves
    // the tables as they were.
    tables_.clear();
    std::int32_t table_count = 0;
    // A count of zero or below reads as no tables, and the read succeeds.
    io::read_int32(in, table_count);
    for (std::int32_t t = 0; t < table_count; ++t) {
      io::read_string(in, key);
      table.clear();
      std::int32_t entry_count = 0;
      io::read_int32(in, entry_count);
      for (std::int32_t e = 0; e < entry_count; ++e) {
        ResultEntry entry;
        entry.read(in);
        // A result of a class nobody registered comes back as nothing: the
        // file is not one this program can use.
        if (!in.good() || !entry.result()) {
          keep_partial();
          return false;
        }
        table.insert(entry);
      }
      tables_[key] = table;
      // The table is emptied here so that a failure on the next key does not store this finished
      // table again through keep_partial.
      table.clear();
    }
    return true;
  } catch (const std::exception&) {
    keep_partial();
    return false;
  }
}

bool ResultsManager::save() {
  if (!held_.empty()) {
    results_log().entry() << "Best results not saved: " << path_ << " " << held_ << std::endl;
    return false;
  }
  std::string why;
  try {
    io::OFStream out;
    io::open_ofstream_with_dirs(out, path_, std::ios_base::out | std::ios_base::trunc,
                                io::Stream::default_exceptions);
    if (!out.is_open()) out.open(path_); // raises the failure to open
    const std::int32_t version = 0;
    const std::int32_t table_count = static_cast<std::int32_t>(tables_.size());
    out.write_int32(version);
    out.write_int32(table_count);
    for (const auto& [key, table] : tables_) {
      io::write_string(out, key);
      const std::int32_t entry_count = static_cast<std::int32_t>(table.size());
      out.write_int32(entry_count);
      for (const ResultEntry& entry : table) entry.write(out);
    }
    out.close();
    // A stream that ends not good without throwing leaves why empty, so the log line stops at the
    // path and the handler gets an empty text.
    if (out.good()) return true;
  } catch (const std::exception& e) {
    why = e.what();
  }
  results_log().entry() << "Cannot save the best results to " << path_
                        << (why.empty() ? "" : ": ") << why << std::endl;
  if (save_failure_handler_) save_failure_handler_(why);
  return false;
}

int ResultsManager::add(const std::string& key, const ResultEntry& entry) {
  // An entry without a result is neither stored nor saved, and its place is 0.
  if (!entry.result()) return 0;
  Table& table = tables_[key];
  table.insert(entry);
  // A negative capacity counts as 0. The last entry is the worst, and among equal results it is
  // the latest to arrive. Example: with capacity 2 holding 500 and 300, adding 100 leaves 500 and
  // 300, and add() returns 0.
  while (table.size() > static_cast<std::size_t>(capacity_ < 0 ? 0 : capacity_))
    table.erase(std::prev(table.end()));
  // save() runs after each add, but its result is not checked; a failed save changes neither the
  // table nor the returned place.
  save();
  int place = 1;
  // Example: with 500, 300 and 300 in the table, a new 300 returns 2, the place of the first equal
  // result rather than the new entry's own.
  for (const ResultEntry& e : table) {
    if (equivalent(e, entry)) return place;
    ++place;
  }
  return 0;
}

std::vector<ResultEntry> ResultsManager::results(const std::string& key, std::size_t n) const {
  std::vector<ResultEntry> out;
  // find() is used rather than operator[], so asking for an unknown key adds no empty table to the
  // file.
  auto found = tables_.find(key);
  if (found == tables_.end()) return out;
  for (const ResultEntry& e : found->second) {
    if (out.size() >= n) break;
    out.push_back(e);
  }
  return out;
}

// Only the memory is emptied; the file changes at the next save().
void ResultsManager::clear() { tables_.clear(); }

} // namespace vorsk::zv::core
