#pragma once
// Formatting, number parsing, case, trimming and path helpers shared across
// the framework. Text is single-byte; case and white space follow the C locale.
#include <cstdarg>
#include <string>

namespace Kit {

std::string StrFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string VFormat(const char* format, va_list args);

// Decimal with an optional leading '-', or hexadecimal after a leading "0x".
// On failure `out` is 0.
bool StringToInt(const std::string& text, int* out);
// Optional '-', digits, optionally '.' and digits; no exponent. On failure `out` is 0.
bool StringToDouble(const std::string& text, double* out);
bool HexStringToInt(const std::string& text, unsigned int* out);
// The value of a hexadecimal digit, -1 for any other character.
int HexDigit(char c);

// Index of the first case-insensitive occurrence, or -1.
int StrFindNoCase(const std::string& text, const std::string& pattern);
std::string Upper(const std::string& text);
std::string Lower(const std::string& text);
std::string Trim(const std::string& text);
// Thousands separated by ','; a negative value gives "".
std::string CommaSeparate(int value);

// Paths accept both '\' and '/' as separators.
std::string GetFileName(const std::string& path, bool noExtension = false);
std::string GetFileDir(const std::string& path, bool withSlash = false);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path, bool backslash = true);
// Resolves a path found inside a file against that file's folder.
std::string GetFullPath(const std::string& relativePath, const std::string& directory);
// Creates every folder along the path; folders that exist already are fine.
void MkDir(const std::string& path);
// Deletes a folder with everything below it; false when anything stayed.
bool DeleteTree(const std::string& directory);

} // namespace Kit
