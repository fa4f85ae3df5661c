/*
 * Keeps the keys as a tree under a hidden top node whose children are the roots, each child and
 * value indexed by its folded name while keeping the spelling it was made with. find walks the
 * tree and make walks it making what is missing. The public calls note each key made and each
 * value set or deleted in changed_keys_ and changed_values_, which apply_changes_to replays on
 * another store and forget_changes clears. to_text writes the tree depth first after a header
 * line, and read_text parses it back through Line, refusing the whole text at its first damaged
 * line.
 */
#include "platform/registry_store.h"

#include "platform/codepage.h"

#include <cstring>
#include <vector>

namespace platform::registry {

namespace {

struct Root {
  Key key;
  const char* name;
};

const Root k_roots[] = {
    {hkey_classes_root, "HKEY_CLASSES_ROOT"},
    {hkey_current_user, "HKEY_CURRENT_USER"},
    {hkey_local_machine, "HKEY_LOCAL_MACHINE"},
    {hkey_users, "HKEY_USERS"},
};

// Both sides are folded, so "hkey_current_user" counts as a root; a path holding a backslash never
// matches.
bool is_root(const std::string& path) {
  const std::string f = fold(path);
  for (const Root& r : k_roots) {
    if (f == fold(r.name)) return true;
  }
  return false;
}

const char k_header[] = "gorvath registry 1";
const char k_hex[] = "0123456789ABCDEF";

// Quoted, with '%' followed by two hex digits for every byte that is not
// printable ASCII, and for '"' and '%' themselves.
void put_quoted(std::string& out, const std::string& bytes) {
  out += '"';
  for (unsigned char c : bytes) {
    // For example, byte 0xE9 becomes "%E9", '"' becomes "%22" and '%' becomes "%25"; a backslash
    // (0x5C) stays as it is.
    if (c < 0x20 || c > 0x7E || c == '"' || c == '%') {
      out += '%';
      out += k_hex[c >> 4];
      out += k_hex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
}

// Two uppercase digits per byte, high nibble first: the DWORD 1, held as bytes 01 00 00 00,
// becomes "01000000".
void put_hex(std::string& out, const std::string& bytes) {
  for (unsigned char c : bytes) {
    out += k_hex[c >> 4];
    out += k_hex[c & 15];
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line of the text form, read left to right.
class Line {
public:
  explicit Line(const std::string& text) : text_(text) {}

  // On a match the position moves past the word, and a single blank or the end must follow, so
  // "keyx" is not the word "key".
  bool word(const char* expected) {
    const std::size_t n = std::strlen(expected);
    if (text_.compare(pos_, n, expected) != 0) return false;
    pos_ += n;
    return blank_or_end();
  }

  bool quoted(std::string* out, std::size_t limit) {
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    ++pos_;
    out->clear();
    while (pos_ < text_.size() && text_[pos_] != '"') {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      // Bytes outside printable ASCII are always escaped by put_quoted, so a raw one marks the
      // line damaged. A raw '%' always starts an escape, and a raw '"' ends the string.
      if (c < 0x20 || c > 0x7E) return false;
      if (c == '%') {
        // The second digit sits at pos_ + 2, which must lie inside the text; the closing quote is
        // checked after the loop.
        if (pos_ + 2 >= text_.size()) return false;
        const int hi = hex_digit(text_[pos_ + 1]), lo = hex_digit(text_[pos_ + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += char(hi * 16 + lo);
        pos_ += 3;
      } else {
        *out += char(c);
        ++pos_;
      }
      // Checked after each decoded byte, so exactly limit bytes pass and limit + 1 fail.
      if (out->size() > limit) return false;
    }
    if (pos_ >= text_.size()) return false;
    ++pos_;
    return blank_or_end();
  }

  // The 64-bit sum catches overflow at the digit that causes it: "4294967296" fails on its last
  // digit. No digits at all also fails.
  bool number(std::uint32_t* out) {
    std::uint64_t n = 0;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      n = n * 10 + std::uint64_t(text_[pos_] - '0');
      if (n > 0xFFFFFFFFu) return false;
      ++pos_;
    }
    *out = std::uint32_t(n);
    return pos_ > start && blank_or_end();
  }

  // Hex digits in pairs, or a quoted string.
  bool data(std::string* out, std::size_t limit) {
    if (pos_ < text_.size() && text_[pos_] == '"') return quoted(out, limit);
    out->clear();
    const std::size_t start = pos_;
    // Needs two characters left, so an odd digit count such as "ABC" stops with 'C' unread and
    // fails in blank_or_end. Zero pairs fail too, which is why write quotes empty data.
    while (pos_ + 1 < text_.size() && hex_digit(text_[pos_]) >= 0) {
      const int lo = hex_digit(text_[pos_ + 1]);
      if (lo < 0) return false;
      *out += char(hex_digit(text_[pos_]) * 16 + lo);
      pos_ += 2;
      if (out->size() > limit) return false;
    }
    return pos_ > start && blank_or_end();
  }

  bool at_end() const { return pos_ == text_.size(); }

private:
  // Items are separated by one blank.
  bool blank_or_end() {
    if (pos_ == text_.size()) return true;
    if (text_[pos_] != ' ') return false;
    ++pos_;
    // A blank must be followed by something, so a line ending in a blank is damaged.
    return pos_ < text_.size();
  }

  // Only a reference is held: the text must outlive the Line.
  const std::string& text_;
  std::size_t pos_ = 0;
};

} // namespace

// Byte by byte, so the folded string keeps the length of the original.
std::string fold(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = char(codepage::to_lower(static_cast<unsigned char>(c)));
  return out;
}

// "HKEY_CURRENT_USER\Software\" fails with error_bad_pathname on its empty last element, as do an
// empty path and a leading backslash.
Status check_full_path(const std::string& path) {
  if (path.size() > max_key_path) return error_invalid_parameter;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string element = path.substr(start, end - start);
    if (element.empty()) return error_bad_pathname;
    if (element.size() > max_key_name) return error_invalid_parameter;
    if (first && !is_root(element)) return error_bad_pathname;
    first = false;
    if (end == path.size()) return error_success;
    start = end + 1;
  }
}

const char* root_name(Key root) {
  for (const Root& r : k_roots) {
    if (r.key == root) return r.name;
  }
  return "";
}

namespace {

// The elements of a path, in order.
std::vector<std::string> elements(const std::string& path) {
  // "A\B" gives {"A", "B"}, and an empty path gives one empty element.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

} // namespace

// A root is a child of top_ only once something has been made under it, so a bare root may be
// missing here; has_key covers that case.
const Store::Node* Store::find(const std::string& path) const {
  const Node* n = &top_;
  for (const std::string& e : elements(path)) {
    auto it = n->children.find(fold(e));
    if (it == n->children.end()) return nullptr;
    n = &it->second;
  }
  return n;
}

Store::Node* Store::make(const std::string& path, bool* created) {
  Node* n = &top_;
  bool first = true;
  for (const std::string& e : elements(path)) {
    // emplace leaves an existing node alone, so a key keeps the spelling it was first made with.
    auto result = n->children.emplace(fold(e), Node{e, {}, {}});
    // Roots are not counted, so creating a bare root reports nothing new and records no change.
    if (result.second && !first) *created = true;
    first = false;
    n = &result.first->second;
  }
  return n;
}

bool Store::has_key(const std::string& path) const {
  return find(path) || (path.find('\\') == std::string::npos && is_root(path));
}

bool Store::create_key(const std::string& path) {
  bool created = false;
  make(path, &created);
  // Keyed by folded path, so later spellings of the same path keep the first entry.
  if (created) changed_keys_.emplace(fold(path), path);
  return created;
}

const Value* Store::find_value(const std::string& path, const std::string& name) const {
  const Node* n = find(path);
  if (!n) return nullptr;
  auto it = n->values.find(fold(name));
  return it == n->values.end() ? nullptr : &it->second;
}

bool Store::set(Node* n, const std::string& name, std::uint32_t type, const std::string& data) {
  // A new value keeps the given spelling. An existing one keeps its own, and only its type and
  // data change.
  auto result = n->values.emplace(fold(name), Value{name, type, data});
  if (result.second) return true;
  Value& v = result.first->second;
  // An unchanged value reports false, so nothing is recorded and no write follows.
  if (v.type == type && v.data == data) return false;
  v.type = type;
  v.data = data;
  return true;
}

bool Store::set_value(const std::string& path, const std::string& name, std::uint32_t type,
                      const std::string& data) {
  // The key must already exist, so setting a value never creates keys; make here only gives a bare
  // root its node.
  if (!has_key(path)) return false;
  bool created = false;
  if (!set(make(path, &created), name, type, data)) return false;
  // The last change of a value replaces any earlier one, so a delete followed by a set leaves only
  // the set.
  changed_values_[{fold(path), fold(name)}] = Change{path, name, false, type, data};
  return true;
}

bool Store::delete_value(const std::string& path, const std::string& name) {
  Node* n = const_cast<Node*>(find(path));
  if (!n || n->values.erase(fold(name)) == 0) return false;
  // A deletion is recorded only when the value existed here.
  changed_values_[{fold(path), fold(name)}] = Change{path, name, true, reg_none, std::string()};
  return true;
}

void Store::apply_changes_to(Store* other) const {
  bool created = false;
  // Keys go first, so their spelling from this store wins over the make calls that follow for
  // values.
  for (const auto& key : changed_keys_) other->make(key.second, &created);
  for (const auto& named : changed_values_) {
    const Change& c = named.second;
    if (c.deleted) {
      // A deletion whose key is missing in the other store does nothing there.
      if (Node* n = const_cast<Node*>(other->find(c.path))) n->values.erase(fold(c.name));
    } else {
      // The key may be gone from the other store: the value brings it back.
      set(other->make(c.path, &created), c.name, c.type, c.data);
    }
  }
}

void Store::forget_changes() {
  changed_keys_.clear();
  changed_values_.clear();
}

// A key line for every key that has values or no keys below it: reading the
// line makes the keys above it again.
void Store::write(const Node& n, const std::string& path, std::string& out) {
  // A root with no values is written only through its descendants. For HKEY_CURRENT_USER\A\B with
  // a value in B alone, only B's key line appears, and reading it makes A again.
  if (!n.values.empty() || (n.children.empty() && path.find('\\') != std::string::npos)) {
    out += "key ";
    put_quoted(out, path);
    out += '\n';
  }
  for (const auto& named : n.values) {
    const Value& v = named.second;
    out += "value ";
    put_quoted(out, v.name);
    out += ' ';
    out += std::to_string(v.type);
    out += ' ';
    // Strings and empty data go quoted, since data() cannot read zero hex pairs.
    if (v.type == reg_sz || v.data.empty())
      put_quoted(out, v.data);
    else
      put_hex(out, v.data);
    out += '\n';
  }
  // Children follow in folded-name order, and their paths are built from the stored spellings.
  for (const auto& child : n.children) write(child.second, path + '\\' + child.second.name, out);
}

std::string Store::to_text() const {
  std::string out = k_header;
  out += '\n';
  for (const auto& root : top_.children) write(root.second, root.second.name, out);
  return out;
}

bool Store::read_text(const std::string& text, std::string* reason) {
  // Clearing the changes keeps what was read from counting as this process's own changes.
  top_ = Node();
  forget_changes();
  std::size_t pos = 0;
  int number = 0;
  Node* current = nullptr;
  // Empties the store again, so nothing read before the damaged line stays; lines are counted from
  // 1.
  auto fail = [&](const std::string& why) {
    top_ = Node();
    if (reason) *reason = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(pos, end - pos);
    // On a last line with no line feed this moves past the end and ends the loop.
    pos = end + 1;
    ++number;
    // A carriage return before the line feed is dropped, so CRLF line ends read too.
    if (!content.empty() && content.back() == '\r') content.pop_back();
    if (number == 1) {
      if (content != k_header) return fail("not a registry file");
      continue;
    }
    if (content.empty()) continue;
    Line line(content);
    if (line.word("key")) {
      std::string path;
      if (!line.quoted(&path, max_key_path) || !line.at_end()) return fail("a key line is damaged");
      if (check_full_path(path) != error_success) return fail("a key's path is not valid");
      bool created = false;
      // The value lines that follow belong to this key.
      current = make(path, &created);
    } else if (line.word("value")) {
      std::string name, data;
      std::uint32_t type = 0;
      if (!current) return fail("a value comes before any key");
      if (!line.quoted(&name, max_value_name) || !line.number(&type) ||
          !line.data(&data, max_value_size) || !line.at_end())
        return fail("a value line is damaged");
      // Names that differ only in case, such as "Volume" and "VOLUME", count as the same name and
      // damage the file.
      if (current->values.count(fold(name))) return fail("a value is given twice");
      set(current, name, type, data);
    } else {
      return fail("unknown line");
    }
  }
  // An empty text has no header line.
  if (number == 0) return fail("not a registry file");
  // Every line ends with a line feed: a file cut short shows.
  if (text.back() != '\n') return fail("cut short");
  return true;
}

} // namespace platform::registry
