#pragma once
// One configuration value held as text (single-byte, never converted), with
// its typed readings. A text that does not read as the asked type is reported
// and thrown as std::domain_error. Numbers use the "C" locale whatever the
// user's locale is.
#include <string>

namespace vorsk::app {

class ConfigAttribute {
public:
  ConfigAttribute() = default;
  explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

  // Exactly "true"/"1" or "false"/"0".
  explicit operator bool() const;
  // Optional sign, decimal digits, nothing else (no blanks).
  explicit operator int() const;
  // Decimal digits, optionally after '+'.
  explicit operator unsigned int() const;
  // Decimal, optional sign and exponent; no infinities or NaNs.
  explicit operator float() const;
  explicit operator std::string() const { return text_; }

  template <class T>
  T as() const {
    return static_cast<T>(*this);
  }

  // The same readings without a failure: false, and out untouched, where the
  // conversion above would fail.
  bool read(bool& out) const;
  bool read(int& out) const;
  bool read(unsigned int& out) const;
  bool read(float& out) const;
  bool read(std::string& out) const;

  // Plain text forms: "true"/"false", decimal, floats with 7 significant digits.
  ConfigAttribute& operator=(bool value);
  ConfigAttribute& operator=(int value);
  ConfigAttribute& operator=(unsigned int value);
  ConfigAttribute& operator=(float value);
  ConfigAttribute& operator=(const std::string& value);
  ConfigAttribute& operator=(const char* value);

  // The text forms the store writes when it replaces an existing value.
  static std::string to_text(int value);
  static std::string to_text(unsigned int value);
  static std::string to_text(float value);

  friend bool operator==(const ConfigAttribute& a, const ConfigAttribute& b) {
    return a.text_ == b.text_;
  }
  friend bool operator!=(const ConfigAttribute& a, const ConfigAttribute& b) { return !(a == b); }

private:
  std::string text_;
};

} // namespace vorsk::app
