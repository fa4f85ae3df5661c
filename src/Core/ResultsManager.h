#pragma once
// Tables of best results under key texts, best first, at most `capacity`
// entries each, all kept in one file rewritten after every new result.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Core/LevelResult.h"

namespace vorsk::zv::core {

class ResultEntry {
public:
  ResultEntry() = default;
  ResultEntry(const std::string& name, const boost::shared_ptr<LevelResultI>& result)
      : name_(name), result_(result) {}
  virtual ~ResultEntry() = default;

  const std::string& name() const { return name_; }
  const boost::shared_ptr<LevelResultI>& result() const { return result_; }

  // This result is worse than the other's.
  bool less(const ResultEntry& other) const { return result_->less(*other.result_); }

  // int32 0 (version), name, the result as a shared pointer.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

private:
  std::string name_;
  boost::shared_ptr<LevelResultI> result_;
};

class ResultsManager {
public:
  // Best first; entries with equal results keep their order of arrival.
  struct BestFirst {
    bool operator()(const ResultEntry& a, const ResultEntry& b) const { return b.less(a); }
  };
  using Table = std::multiset<ResultEntry, BestFirst>;

  // Creates the folders of the path and reads the file when there is one.
  ResultsManager(const std::string& path, int capacity);
  virtual ~ResultsManager() = default;

  // False when there is no file or it does not read whole; the tables then
  // hold what was read before the damage, and the damaged file is copied
  // aside (path + ".damaged", or a numbered name when that is taken). A file
  // that cannot be read, or not copied aside, is held: never written over in
  // this run.
  bool load();
  // False when the file could not be written or is held; the old file then
  // stays. A file that could not be written is logged and the failure handler
  // told why.
  bool save();
  void set_save_failure_handler(std::function<void(const std::string& why)> handler) {
    save_failure_handler_ = std::move(handler);
  }

  // Puts the entry in the key's table, trims it to the capacity and saves.
  // Returns the 1-based place of the first entry with an equal result, 0
  // when the entry did not stay in the table.
  int add(const std::string& key, const ResultEntry& entry);
  std::vector<ResultEntry> results(const std::string& key, std::size_t n) const;
  void clear();

  const std::string& path() const { return path_; }
  int capacity() const { return capacity_; }
  // Why the file is held ("cannot be read: ..."); empty when it is not.
  const std::string& held() const { return held_; }
  // How the file read damaged when it was copied aside at load; empty when
  // it read whole or is held.
  const std::string& damage() const { return damage_; }
  // Where it was copied aside then ("saves/results.bin.damaged.2").
  const std::string& kept_as() const { return kept_as_; }

private:
  bool read_tables();
  void hold(const std::string& why);

  std::string path_;
  int capacity_;
  std::map<std::string, Table> tables_;
  std::string held_;
  std::string damage_;
  std::string kept_as_;
  std::function<void(const std::string&)> save_failure_handler_;
};

} // namespace vorsk::zv::core
