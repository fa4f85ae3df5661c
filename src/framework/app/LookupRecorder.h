#pragma once
// What a run looked up in the data set and whether it was there: skin
// attributes, texts, resources and sound files, each key once with its count.
// Off unless turned on (a test or an end-to-end run), and then cheap enough
// for every lookup; shared by all threads.
#include <string>
#include <vector>

namespace Kit {

class LookupRecorder {
public:
  enum class Kind { SkinAttr, Text, Image, Font, Sound, File };

  struct Entry {
    Kind kind;
    std::string key;
    bool found;         // the last lookup's answer
    unsigned count;     // lookups of the key
  };

  static void SetEnabled(bool on);
  static bool Enabled();
  // Nothing happens while disabled.
  static void Record(Kind kind, const std::string& key, bool found);
  // Every key looked up, by kind then key.
  static std::vector<Entry> Entries();
  // The entries whose last lookup missed.
  static std::vector<Entry> Misses();
  static void Clear();
  // The audit list's names: "skin-attr", "text", "image", "font", "sound", "file".
  static const char* KindName(Kind kind);
};

} // namespace Kit
