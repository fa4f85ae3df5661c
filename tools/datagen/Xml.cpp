/*
 * Builds an in-memory XML tree of named elements and serialises it. Each element owns its children
 * through unique_ptr and keeps its attributes in the order they were first set. at creates any
 * missing elements along a slash path, add always appends, and set replaces or appends an
 * attribute; find and attribute only read. document writes the windows-1251 declaration, then
 * write recurses depth-first with a two-space indent per level, passing each value through
 * to_cp1251 before escaping.
 */
#include "datagen/Xml.h"

#include "datagen/Cp1251.h"

namespace datagen {

// Escaping works byte by byte, so multi-byte characters pass through unchanged. Apostrophes are
// left as they are, since attribute values are always written inside double quotes.
std::string xml_escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

XmlElement& XmlElement::at(const std::string& path) {
  XmlElement* e = this;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts are skipped, so leading, trailing or doubled slashes change nothing, and an
    // empty path returns this element.
    if (part.empty()) continue;
    XmlElement* next = nullptr;
    for (auto& child : e->mChildren)
      if (child->mName == part) next = child.get();
    e = next ? next : &e->add(part);
  }
  return *e;
}

XmlElement& XmlElement::add(const std::string& name) {
  mChildren.push_back(std::make_unique<XmlElement>(name));
  return *mChildren.back();
}

XmlElement& XmlElement::set(const std::string& attribute, const std::string& value) {
  for (auto& a : mAttributes)
    if (a.first == attribute) {
      a.second = value;
      return *this;
    }
  mAttributes.emplace_back(attribute, value);
  return *this;
}

XmlElement& XmlElement::set(const std::string& attribute, int value) {
  return set(attribute, std::to_string(value));
}

XmlElement& XmlElement::set(const std::string& attribute, std::initializer_list<int> values) {
  std::string text;
  // Values are joined with single spaces, so {3, 4} gives "3 4" and an empty list gives an empty
  // value.
  for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return set(attribute, text);
}

XmlElement& XmlElement::text(const std::string& value) {
  mText = value;
  return *this;
}

const std::string* XmlElement::attribute(const std::string& name) const {
  for (const auto& a : mAttributes)
    if (a.first == name) return &a.second;
  return nullptr;
}

const XmlElement* XmlElement::find(const std::string& path) const {
  const XmlElement* e = this;
  std::size_t start = 0;
  while (e && start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const XmlElement* next = nullptr;
    for (const auto& child : e->mChildren)
      if (child->mName == part) next = child.get();
    // The first missing part makes e null, which ends the loop and returns nullptr; empty parts
    // and duplicate names follow the same rules as at.
    e = next;
  }
  return e;
}

void XmlElement::write(std::string& out, int depth) const {
  const std::string indent(std::size_t(depth) * 2, ' ');
  out += indent + "<" + mName;
  for (const auto& a : mAttributes) out += " " + a.first + "=\"" + xml_escape(to_cp1251(a.second)) + "\"";
  // An element with neither children nor text closes itself. Text follows the opening tag
  // directly, and the closing tag is indented only when children came before it.
  if (mChildren.empty() && mText.empty()) {
    out += "/>\n";
    return;
  }
  out += ">";
  out += xml_escape(to_cp1251(mText));
  if (!mChildren.empty()) {
    out += "\n";
    for (const auto& child : mChildren) child->write(out, depth + 1);
    out += indent;
  }
  out += "</" + mName + ">\n";
}

std::string XmlElement::document() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
  write(out, 0);
  return out;
}

} // namespace datagen
