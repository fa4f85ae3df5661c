/*
 * Checks how ConfigAttribute converts text: reading bool, int, unsigned and float, writing values
 * back as text, and logging a failed conversion. Each reading case goes through convert, which
 * turns the outcome into one string, so each table row is a single EXPECT_EQ. The string is empty
 * for the expected value and holds the thrown domain_error's message otherwise. Reading is strict:
 * surrounding spaces, other spellings, out-of-range numbers, infinities and NaN all throw. The
 * last test switches to a decimal-comma locale to show that numbers are still read and written
 * with a point.
 */
#include "vorsk/app/ConfigAttribute.h"

#include "../LogTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

using vorsk::app::ConfigAttribute;

namespace {

// The conversion's failure text, or "" when it converted to `expected`.
template <class T>
std::string convert(const char* text, T expected) {
  try {
    // as<T> signals unreadable text with std::domain_error; any other exception escapes and fails
    // the test.
    T value = ConfigAttribute(text).as<T>();
    if (value == expected) return "";
    // A distinct message keeps a wrong value from passing as either a success or a known error.
    return "converted to another value";
  } catch (const std::domain_error& e) {
    return e.what();
  }
}

TEST(ConfigAttribute, ReadsBool) {
  const char* bad = "Cannot convert value to bool";
  struct Case {
    const char* text;
    bool value;
    const char* error;
  };
  // Only these four exact spellings are accepted; "True", " 1" and "2" all fail rather than being
  // read as true.
  const Case cases[] = {
      {"true", true, ""},  {"1", true, ""},      {"false", false, ""},
      {"0", false, ""},    {"True", false, bad}, {" 1", false, bad},
      {"yes", false, bad}, {"", false, bad},     {"2", false, bad},
  };
  for (const Case& c : cases) EXPECT_EQ(convert<bool>(c.text, c.value), c.error) << c.text;
}

TEST(ConfigAttribute, ReadsIntegers) {
  const char* bad = "Cannot convert value to Int";
  struct Case {
    const char* text;
    int value;
    const char* error;
  };
  // "2147483647" is the largest int and passes while "2147483648" fails, so overflow throws
  // instead of wrapping.
  const Case cases[] = {
      {"12", 12, ""},  {"-7", -7, ""},         {"+3", 3, ""},   {"2147483647", 2147483647, ""},
      {"12 ", 0, bad}, {"0x10", 0, bad},       {"", 0, bad},    {"-", 0, bad},
      {"+-1", 0, bad}, {"2147483648", 0, bad}, {"1.5", 0, bad},
  };
  for (const Case& c : cases) EXPECT_EQ(convert<int>(c.text, c.value), c.error) << c.text;

  const char* badU = "Cannot convert value to UInt";
  struct CaseU {
    const char* text;
    unsigned value;
    const char* error;
  };
  // Any minus sign fails for unsigned, even "-0", though a leading plus is accepted.
  const CaseU unsignedCases[] = {
      {"12", 12u, ""}, {"4294967295", 4294967295u, ""},
      {"+4", 4u, ""},  {"-", 0, badU},
      {"-5", 0, badU}, {"-0", 0, badU},
      {"", 0, badU},   {"4294967296", 0, badU},
  };
  for (const CaseU& c : unsignedCases)
    EXPECT_EQ(convert<unsigned>(c.text, c.value), c.error) << c.text;
}

TEST(ConfigAttribute, ReadsFloat) {
  const char* bad = "Cannot convert value to float";
  struct Case {
    const char* text;
    float value;
    const char* error;
  };
  // "1e999" overflows float and is rejected like "inf" and "-nan"; hexadecimal floats are refused
  // too.
  const Case cases[] = {
      {"0.032", 0.032f, ""},    {"1e3", 1000.f, ""}, {"-2.5", -2.5f, ""}, {".5", 0.5f, ""},
      {"+1.25E-1", 0.125f, ""}, {"abc", 0, bad},     {"1,5", 0, bad},     {"inf", 0, bad},
      {"-nan", 0, bad},         {" 1", 0, bad},      {"1e999", 0, bad},   {"", 0, bad},
      {"0x1p3", 0, bad},
  };
  for (const Case& c : cases) EXPECT_EQ(convert<float>(c.text, c.value), c.error) << c.text;
}

TEST(ConfigAttribute, FailureIsReportedWithItsLocation) {
  std::string before = testsupport::default_log_text();
  EXPECT_THROW(ConfigAttribute("x").as<float>(), std::domain_error);
  // Only what this throw logged is examined, by cutting off the log text that was there before.
  std::string log = testsupport::default_log_text().substr(before.size());
  EXPECT_NE(log.find("[exception] error: std::domain_error"), std::string::npos) << log;
  EXPECT_NE(log.find("vorsk/app/ConfigAttribute("), std::string::npos) << log;
  EXPECT_NE(log.find("vorsk::app::ConfigAttribute::operator float"), std::string::npos) << log;
  EXPECT_NE(log.find("Cannot convert value to float"), std::string::npos) << log;
}

TEST(ConfigAttribute, TextForms) {
  struct Case {
    ConfigAttribute attribute;
    const char* text;
  };
  // Default-constructing and then assigning exercises the assignment for each value type, const
  // char* included.
  auto make = [](auto value) {
    ConfigAttribute a;
    a = value;
    return a;
  };
  const Case cases[] = {
      {make(true), "true"},
      {make(false), "false"},
      {make(-12), "-12"},
      {make(4000000000u), "4000000000"},
      {make(0.032f), "0.032"},
      {make(20.f), "20"},
      {make(3.1415927f), "3.141593"},
      {make(1e-5f), "1e-05"},
      {make(123456789.f), "1.234568e+08"},
      {make(std::string("a b")), "a b"},
      {make("lit"), "lit"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.attribute.text(), c.text);
}

// A player whose system writes "0,5" still gets a configuration file that
// reads back the same everywhere.
TEST(ConfigAttribute, NumbersIgnoreTheUsersLocale) {
  // Copied into a string because the pointer setlocale returns can be overwritten by the next
  // call.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  ConfigAttribute a;
  a = 0.5f;
  std::string text = a.text();
  float back = ConfigAttribute("0.25").as<float>();
  std::string comma_error = convert("0,25", 0.25f);
  // The locale is restored before the checks, so later tests run in the original locale even if a
  // check fails.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "0.5");
  EXPECT_EQ(back, 0.25f);
  EXPECT_EQ(comma_error, "Cannot convert value to float");
}

} // namespace
