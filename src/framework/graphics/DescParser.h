#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/graphics/DataElement.h"

namespace Kit {

// The font descriptor language without its commands: cuts a file into
// commands and each command into a tree of values, resolves quotes and define
// names, and reports errors through Error. A concrete parser executes the
// commands and adds the defines.
class DescParser {
public:
  enum { CMDSEP_SEMICOLON = 1 };

  // Deeper lists are refused, so a hostile file cannot exhaust the stack.
  static constexpr int32_t kMaxListDepth = 256;
  // Values resolved in one go, define copies counted.
  static constexpr int64_t kMaxValueElements = 1 << 16;

  DescParser() = default;
  DescParser(const DescParser&) = delete;
  DescParser& operator=(const DescParser&) = delete;
  // Deletes every define value.
  virtual ~DescParser();

  // Keeps the text; always false, so a failing step can report and fail at once.
  virtual bool Error(const std::string& text);
  // The value stays the parser's.
  virtual DataElement* FindDefine(const std::string& name);
  // Element 0 is the command name.
  virtual bool HandleCommand(ListDataElement* params) = 0;

  // True when the file opened and every command succeeded; stops at the first
  // failing command. A file that cannot be opened reports nothing.
  bool LoadDescriptor(const std::string& fileName);
  bool HandleCommand(const std::string& command);
  // position may be null (start at 0); nested lists share it.
  bool SplitToList(const std::string& text, ListDataElement* list, bool expectListEnd,
                   int32_t* position);
  static std::string StripQuotes(const std::string& token);
  // Quotes stripped, numbers kept, define names replaced by copies of their
  // values; a word naming no define is an error unless mUndefinedWordsAreText.
  // Copies of more than kMaxValueElements values, or nesting deeper than
  // kMaxListDepth, are refused.
  bool GetValues(ListDataElement* source, ListDataElement* values);
  static std::string DataToString(const DataElement* element);

  int32_t mCmdSep = CMDSEP_SEMICOLON;
  std::string mError;
  int32_t mCurrentLineNum = 0; // where the command being handled begins
  std::string mCurrentLine;    // the command being handled
  std::map<std::string, DataElement*> mDefineMap; // upper-case names; values owned
  // Lets a concrete parser take a bare word that names no define as its own
  // text, so that lists of characters can be written without quotes.
  bool mUndefinedWordsAreText = false;

private:
  bool ResolveValues(ListDataElement* source, ListDataElement* values, int32_t depth);

  int32_t mListDepth = 0;
  int32_t mValueDepth = 0;        // nesting of GetValues
  int64_t mValueElements = 0;     // values made by the outermost GetValues so far
};

} // namespace Kit
