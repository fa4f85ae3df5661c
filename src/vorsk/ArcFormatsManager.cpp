/*
 * Turns a file name into a binary read buffer, either by opening a plain file or by asking a
 * registered archive format for one of its members. Names are folded to lower case and normalized
 * both when entries are added and when they are looked up, so the two forms match. Until any
 * format or entry is registered, open goes straight to the file system; after that, only
 * registered names open.
 */
#include "vorsk/ArcFormatsManager.h"

#include <list>
#include <locale>
#include <map>
#include <string>

#include "vorsk/FileBuf.h"
#include "vorsk/PathText.h"
#include "vorsk/Profiler.h"

namespace vorsk {

namespace {
const char open_scope[] = "ArcFormatsManager::open";
const char impl_find_scope[] = "ArcFormatsManager::Impl_::find";
const char impl_open_scope[] = "ArcFormatsManager::Impl_::open";

constexpr std::ios_base::openmode read_binary = std::ios_base::in | std::ios_base::binary;
} // namespace

class ArcFormatsManager::Impl_ {
public:
  using Entries = std::map<InternedName, Entry>;

  Entries::const_iterator find(const char* name) const {
    ProfileScope scope(impl_find_scope, false, true);
    // Uses the same folding as add_entry, so a lookup with different case or separators still
    // finds the entry.
    std::string key = to_lower(name ? name : "", locale);
    normalize_path(key);
    return entries.find(InternedName(key));
  }

  std::unique_ptr<std::streambuf> open(Entries::const_iterator entry) const {
    ProfileScope scope(impl_open_scope, false, true);
    const Entry& e = entry->second;
    if (e.kind == plain_file) {
      // Handed back whether it opened or not: the stream reports the failure.
      return std::make_unique<io::FileBuf>(entry->first.str(), read_binary);
    }
    if (e.kind == archive_member) {
      auto format = formats_by_key.find(e.archive_key);
      // An entry whose archive key has no format opens nothing.
      if (format == formats_by_key.end()) return nullptr;
      return format->second->open(e.archive_key, e.first, e.second);
    }
    return nullptr;
  }

  // The list owns the formats, and formats_by_key points into it.
  std::list<std::unique_ptr<ArcFormat>> formats;
  std::map<InternedName, ArcFormat*> formats_by_key;
  Entries entries;
  std::locale locale;
  int registered = 0;
};

ArcFormatsManager& ArcFormatsManager::instance() {
  static ArcFormatsManager manager;
  return manager;
}

ArcFormatsManager::ArcFormatsManager() : impl_(std::make_unique<Impl_>()) {}

ArcFormatsManager::~ArcFormatsManager() = default;

std::unique_ptr<std::streambuf> ArcFormatsManager::open(const char* name) {
  ProfileScope scope(open_scope, false, true);
  // The count covers formats as well as entries, so adding just a format already means that
  // unlisted names fail.
  if (impl_->registered > 0) {
    const auto entry = impl_->find(name);
    if (entry == impl_->entries.end()) return nullptr;
    return impl_->open(entry);
  }
  auto buffer = std::make_unique<io::FileBuf>(name ? name : "", read_binary);
  // Unlike a registered plain file, an unopened buffer here is turned into null.
  if (!buffer->is_open()) return nullptr;
  return buffer;
}

void ArcFormatsManager::add_format(const InternedName& archive_key,
                                   std::unique_ptr<ArcFormat> format) {
  if (!format) return;
  // A second format under the same key takes over lookups, while the earlier one stays owned.
  impl_->formats_by_key[archive_key] = format.get();
  impl_->formats.push_back(std::move(format));
  ++impl_->registered;
}

void ArcFormatsManager::add_entry(const char* name, const Entry& entry) {
  std::string key = to_lower(name ? name : "", impl_->locale);
  normalize_path(key);
  // Adding a name again overwrites its entry.
  impl_->entries[InternedName(key)] = entry;
  ++impl_->registered;
}

} // namespace vorsk
