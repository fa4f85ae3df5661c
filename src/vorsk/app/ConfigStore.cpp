#include "vorsk/app/ConfigStore.h"

#include "framework/xml/XMLParser.h"
#include "platform/files.h"
#include "vorsk/Exception.h"
#include "vorsk/Failure.h"
#include "vorsk/Log.h"
#include "vorsk/app/ConfigValue.h"

#include <algorithm>
#include <cstring>

namespace vorsk::app {

namespace {

// The key is cut at its last '@'; the character before it (a '/') belongs to
// neither part. Keys without a section or an attribute name are not keys.
bool split_key(const std::string& key, std::string& section, std::string& attribute) {
  std::size_t at = key.rfind('@');
  if (at == std::string::npos || at < 2 || at + 1 == key.size()) return false;
  section.assign(key, 0, at - 1);
  attribute.assign(key, at + 1, std::string::npos);
  return true;
}

// Names are written as they are, so only names that read back as the same
// name can be written; others would break every section after them.
bool is_writable_name(const std::string& name) {
  if (name.empty() || name[0] == '?' || name[0] == '!') return false;
  for (unsigned char c : name)
    if (c <= 0x20 || std::strchr("<>\"=/&", c)) return false;
  return true;
}

bool is_writable_path(const std::string& path) {
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    if (!is_writable_name(path.substr(start, slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

struct Escape {
  char character;
  const char* replacement;
};

// What the reader decodes back. A line feed is written as an entity so that a
// CR before it survives the reader's text mode; a Ctrl-Z would end the reading
// of the file there, so it is left out.
const Escape kEscapes[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\n', "&cr;"}, {'\x1A', ""},
};

void append_escaped(std::string& out, const std::string& value) {
  // The value ends at its first zero byte.
  for (char c : std::string(value.c_str())) {
    const Escape* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                        [c](const Escape& e) { return e.character == c; });
    if (escape != std::end(kEscapes))
      out += escape->replacement;
    else
      out.push_back(c);
  }
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

std::string render(const ConfigStore::Sections& sections) {
  const char* eol = "\r\n";
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  out += eol;
  out += "<root>";
  out += eol;
  // A section below another ("a/b") goes inside attribute-less container
  // elements, which the reader passes over; every section itself is written as
  // one self-closing element, so its last value keeps the "/>" it relies on.
  std::vector<std::string> open;
  auto close_to = [&](std::size_t depth) {
    while (open.size() > depth) {
      out += std::string(2 * open.size(), ' ') + "</" + open.back() + ">" + eol;
      open.pop_back();
    }
  };
  for (const auto& [path, entries] : sections) {
    if (!is_writable_path(path)) continue;
    std::vector<const ConfigStore::Entry*> writable;
    for (const ConfigStore::Entry& entry : entries)
      if (is_writable_name(entry.first)) writable.push_back(&entry);
    if (writable.empty()) continue;

    std::vector<std::string> parts = components(path);
    std::size_t common = 0;
    while (common < open.size() && common + 1 < parts.size() && open[common] == parts[common])
      ++common;
    close_to(common);
    while (open.size() + 1 < parts.size()) {
      open.push_back(parts[open.size()]);
      out += std::string(2 * open.size(), ' ') + "<" + open.back() + ">" + eol;
    }
    std::string indent(2 * parts.size(), ' ');
    // One element keeps only the last of a repeated name, so a repeat starts
    // another element of the same path: reading it back appends to the same
    // list and the first value still wins.
    std::size_t begin = 0;
    while (begin < writable.size()) {
      std::size_t end = begin + 1;
      while (end < writable.size() && std::none_of(writable.begin() + begin, writable.begin() + end,
                                                   [&](const ConfigStore::Entry* e) {
                                                     return e->first == writable[end]->first;
                                                   }))
        ++end;
      out += indent + "<" + parts.back() + eol;
      for (std::size_t i = begin; i < end; ++i) {
        out += indent + "  " + writable[i]->first + "=\"";
        append_escaped(out, writable[i]->second.text());
        out += "\"";
        if (i + 1 == end) out += "/>";
        out += eol;
      }
      begin = end;
    }
  }
  close_to(0);
  out += "</root>";
  out += eol;
  return out;
}

// Written beside the target and put in its place, so a crash or a power cut
// mid-write leaves the old file whole. False with the system's reason for the
// first call that failed.
bool write_replacing(const std::string& path, const std::string& bytes, std::string* why) {
  namespace files = platform::files;
  // Taken at once: the calls after a failure set the thread's last error anew.
  auto fail = [why] {
    *why = SystemErrorInfo().text();
    return false;
  };
  const std::string temporary = files::temporary_beside(path);
  files::Handle h = files::create_file(temporary.c_str(), files::access_write, 0,
                                       files::create_always, files::attribute_normal);
  if (h == files::invalid_handle) return fail();
  std::uint32_t written = 0;
  bool ok =
      files::write_file(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written) ||
      fail();
  if (!files::close_handle(h) && ok) ok = fail();
  if (ok && !files::replace_file(temporary.c_str(), path.c_str())) ok = fail();
  if (!ok) files::delete_file(temporary.c_str());
  return ok;
}

} // namespace

ConfigStore& ConfigStore::instance() {
  static ConfigStore store;
  return store;
}

ConfigStore::ConfigStore() = default;

void ConfigStore::register_value(BasicConfigValue* value) { values_.push_back(value); }

void ConfigStore::unregister_value(BasicConfigValue* value) {
  values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

void ConfigStore::refresh_values() {
  // By index: a refresh that registers another value must not invalidate the walk.
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i]->refresh();
}

ConfigStore::Entry* ConfigStore::find(const std::string& key) {
  return const_cast<Entry*>(static_cast<const ConfigStore*>(this)->find(key));
}

const ConfigStore::Entry* ConfigStore::find(const std::string& key) const {
  std::string section, attribute;
  if (!split_key(key, section, attribute)) return nullptr;
  auto it = sections_.find(section);
  if (it == sections_.end()) return nullptr;
  for (const Entry& entry : it->second)
    if (entry.first == attribute) return &entry;
  return nullptr;
}

void ConfigStore::add(const std::string& key, const ConfigAttribute& value) {
  std::string section, attribute;
  if (!split_key(key, section, attribute))
    throw_logic_error(
        FailureLocation{"vorsk/app/ConfigStore", __LINE__, "vorsk::app::ConfigStore::add"},
        "Invalid configuration key '" + key + "'");
  sections_[section].emplace_back(attribute, value);
}

void ConfigStore::warn_unusable(const std::string& key, const std::string& text,
                                const std::string& why, const std::string& used) const {
  std::string section, attribute;
  split_key(key, section, attribute);
  channels::warning().entry() << "Configuration file " << file_path_ << ", section " << section
                              << ", attribute " << attribute << ": \"" << text << "\" " << why
                              << "; " << used << " is used" << std::endl;
}

bool ConfigStore::load_file(const std::string& path) {
  sections_.clear();
  file_path_ = path;
  Kit::XMLParser parser;
  if (!parser.OpenFile(path)) return false;
  Kit::XMLElement element;
  while (parser.NextElement(&element)) {
    if (element.kind != Kit::XMLElement::KindStart || element.attributes.empty()) continue;
    // The root's own name is dropped from the path of everything inside it.
    std::string full = element.section + "/" + element.value;
    std::string section = full.substr(full.find('/') + 1);
    std::vector<Entry>& list = sections_[section];
    for (const auto& [name, value] : element.attributes)
      list.emplace_back(name, ConfigAttribute(value));
  }
  return true;
}

bool ConfigStore::save_file(const std::string& path, std::string* why) const {
  std::string reason;
  const bool written = write_replacing(path, render(sections_), &reason);
  if (why != nullptr) *why = written ? std::string() : reason;
  return written;
}

} // namespace vorsk::app
