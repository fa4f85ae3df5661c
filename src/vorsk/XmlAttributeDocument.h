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

  std::string get_string(const std::string& key,
                         const std::string& default_value = std::string()) const;
  // Numbers read as configuration values do; a malformed one is reported and
  // thrown as std::domain_error. A missing key gives the default.
  int get_int(const std::string& key, int default_value) const;
  unsigned int get_unsigned(const std::string& key, unsigned int default_value) const;
  float get_float(const std::string& key, float default_value) const;

  bool has(const std::string& key) const { return values_.count(key) != 0; }
  // The tokenizer's complaint when the last load stopped at a syntax error;
  // empty when the file was read whole.
  const std::string& error() const { return error_; }
  const std::map<std::string, std::string>& values() const { return values_; }

private:
  template <class T>
  T get(const std::string& key, T default_value) const;

  std::map<std::string, std::string> values_;
  std::string error_;
};

} // namespace vorsk
