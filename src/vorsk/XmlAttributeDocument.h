#pragma once
// A small XML file read whole into a flat, read-only table of its attributes,
// keyed like configuration keys: element path below the outermost element,
// "/@", attribute name ("level/sub-levels/@sub-level0-file"). The outermost
// element's own attributes keep its name ("root/@id").
#include <map>
#include <string>

namespace vorsk {

class XmlAttributeDocument {
public:
  XmlAttributeDocument();

  // False when the file cannot be opened (the table is then empty). A syntax
  // error ends the reading; what came before it stays.
  bool load(const std::string& path);
  // Why the last load returned false ("is a folder", "cannot be read: The
  // file does not exist."); empty after one that opened.
  const std::string& why_not_loaded() const { return why_not_loaded_; }

  std::string get_string(const std::string& key,
                         const std::string& default_value = std::string()) const;
  // Numbers read as configuration values do; a malformed one is reported and
  // thrown as std::domain_error naming the file, the attribute and the value
  // ("Cannot convert value to Int: <place>, value \"six\""). A missing key
  // gives the default.
  int get_int(const std::string& key, int default_value) const;
  unsigned int get_unsigned(const std::string& key, unsigned int default_value) const;
  float get_float(const std::string& key, float default_value) const;

  bool has(const std::string& key) const { return values_.count(key) != 0; }
  // The file last loaded (empty before a load).
  const std::string& path() const { return path_; }
  // Where a key's value stands, for messages: "<file>, section
  // sub-level/settings, attribute storage".
  std::string place(const std::string& key) const;
  // The tokenizer's complaint when the last load stopped at a syntax error;
  // empty when the file was read whole.
  const std::string& error() const { return error_; }
  const std::map<std::string, std::string>& values() const { return values_; }

private:
  template <class T>
  T get(const std::string& key, T default_value) const;

  std::map<std::string, std::string> values_;
  std::string path_;
  std::string why_not_loaded_;
  std::string error_;
};

} // namespace vorsk
