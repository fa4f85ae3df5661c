#pragma once
// XML documents as the program reads them: windows-1251 with the declaration,
// attributes in the order they were set, values escaped.
#include <memory>
#include <string>
#include <vector>

namespace datagen {

class XmlElement {
public:
  explicit XmlElement(std::string name) : mName(std::move(name)) {}

  const std::string& name() const { return mName; }
  // The child on a '/'-separated path below this element, made (in order) when
  // absent: at("main/play") is <main><play/></main>.
  XmlElement& at(const std::string& path);
  // Always a new child, even when one of that name exists.
  XmlElement& add(const std::string& name);
  // Sets or replaces an attribute; the first setting fixes its place. Values
  // are UTF-8 here and windows-1251 in the file.
  XmlElement& set(const std::string& attribute, const std::string& value);
  XmlElement& set(const std::string& attribute, int value);
  // Two or more numbers separated by blanks ("x y", "r g b a").
  XmlElement& set(const std::string& attribute, std::initializer_list<int> values);
  XmlElement& text(const std::string& value);

  const std::string* attribute(const std::string& name) const;
  const XmlElement* find(const std::string& path) const;
  const std::vector<std::unique_ptr<XmlElement>>& children() const { return mChildren; }
  const std::vector<std::pair<std::string, std::string>>& attributes() const { return mAttributes; }
  const std::string& text_value() const { return mText; }

  // The whole document, declaration first, in windows-1251.
  std::string document() const;

private:
  void write(std::string& out, int depth) const;

  std::string mName;
  std::string mText;
  std::vector<std::pair<std::string, std::string>> mAttributes;
  std::vector<std::unique_ptr<XmlElement>> mChildren;
};

// Attribute and text escaping (& < > ").
std::string xml_escape(const std::string& value);

} // namespace datagen
