/*
 * Turns descriptor text into commands and each command into a tree of values. LoadDescriptor reads
 * the whole file, drops comments and cuts the rest at semicolons outside quotes; each command goes
 * to HandleCommand, which tokenizes it with SplitToList and passes the tree to the concrete
 * parser's HandleCommand. That parser can then call GetValues to turn raw tokens into values,
 * replacing define names by copies from mDefineMap. mListDepth and mValueElements are shared by
 * the recursive calls and bound how deep and how large one tree may grow.
 */
#include "framework/graphics/DescParser.h"

#include <algorithm>
#include <memory>

#include "framework/app/StringUtils.h"
#include "platform/crt.h"

namespace Kit {

DescParser::~DescParser() {
  for (auto& define : mDefineMap) delete define.second;
}

bool DescParser::Error(const std::string& text) {
  mError = text;
  return false;
}

DataElement* DescParser::FindDefine(const std::string& name) {
  // Names are stored upper-case, so "Red" and "RED" find the same define.
  auto found = mDefineMap.find(Upper(name));
  return found == mDefineMap.end() ? nullptr : found->second;
}

bool DescParser::LoadDescriptor(const std::string& fileName) {
  std::string bytes;
  if (!platform::crt::read_text_file(fileName, bytes)) return false;
  // Cleared only after the file opened, so a failed open leaves any earlier error text in place.
  mError.clear();

  int32_t lineCounter = 0;
  std::size_t next = 0;
  bool ok = true;
  bool ended = false;
  while (ok && !ended) {
    // Quote, escape and comment state restart for each command; a quote left open runs on past
    // newlines to the next semicolon outside quotes or to the end of the file.
    bool atLineStart = true, singleQuoted = false, doubleQuoted = false;
    bool escaped = false, inComment = false;
    mCurrentLine.clear();
    auto append = [&](char c) {
      // A command's line number is that of its first kept character; lineCounter has already
      // counted the newlines before it, so a command starting on the third line gets 3.
      if (mCurrentLine.empty()) mCurrentLineNum = lineCounter + 1;
      mCurrentLine += c;
    };
    for (;;) {
      if (next >= bytes.size()) {
        ended = true;
        break;
      }
      const char c = bytes[next++];
      // Carriage returns are dropped everywhere, even inside quotes, so CRLF files parse like LF
      // ones.
      if (c == '\r') continue;
      if (c == '\n') ++lineCounter;
      // Leading blanks and empty lines are skipped; a '#' as the first non-blank character of a
      // line, or of a command after a semicolon, starts a comment running to the newline.
      if (atLineStart) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        atLineStart = false;
        if (c == '#') inComment = true;
      }
      if (c == '\n') {
        atLineStart = true;
        // The newline ending a comment is swallowed too, while other newlines are kept as
        // separators for the tokenizer.
        if (inComment) {
          inComment = false;
          continue;
        }
      } else if (inComment) {
        continue;
      }
      if (escaped) {
        // Held back for the tokenizer, which resolves escapes.
        escaped = false;
        append('\\');
        append(c);
        continue;
      }
      const bool quoted = singleQuoted || doubleQuoted;
      // Backslash escapes only inside quotes here, so an escaped quote cannot toggle the quote
      // state: in 'it\'s; x' the semicolon stays inside the quotes and does not end the command.
      if (quoted && c == '\\') {
        escaped = true;
        continue;
      }
      if (c == '\'' && !doubleQuoted) {
        singleQuoted = !singleQuoted;
      } else if (c == '"' && !singleQuoted) {
        doubleQuoted = !doubleQuoted;
      } else if (c == ';' && !quoted && (mCmdSep & CMDSEP_SEMICOLON)) {
        break;
      }
      append(c);
    }
    // Blank or comment-only stretches give an empty command and are not handed on; the first
    // failing command stops the loop.
    if (!mCurrentLine.empty()) ok = HandleCommand(mCurrentLine);
  }
  mCurrentLine.clear();
  mCurrentLineNum = 0;
  return ok;
}

bool DescParser::HandleCommand(const std::string& command) {
  ListDataElement params;
  if (!SplitToList(command, &params, false, nullptr)) return false;
  // Text of only separators, such as " , ", yields no tokens and counts as nothing to do.
  if (params.mElementVector.empty()) return true;
  if (params.mElementVector[0]->mIsList) return Error("Missing Command");
  return HandleCommand(&params);
}

bool DescParser::SplitToList(const std::string& text, ListDataElement* list, bool expectListEnd,
                             int32_t* position) {
  int32_t start = 0;
  // Without a position the scan uses a local counter from 0; a nested call shares the caller's
  // counter, so on return the outer scan resumes just past the child's ')'.
  int32_t& pos = position ? *position : start;
  bool singleQuoted = false, doubleQuoted = false, escaped = false;
  SingleDataElement* token = nullptr;

  auto add = [&](char c) {
    if (!token) {
      token = new SingleDataElement();
      list->mElementVector.push_back(token);
    }
    token->mString += c;
  };

  while (pos >= 0 && static_cast<std::size_t>(pos) < text.size()) {
    const char c = text[pos++];
    // An escaped character is taken literally and the backslash dropped, in or out of quotes.
    if (escaped) {
      escaped = false;
      add(c);
      continue;
    }
    // Opening and closing quote characters are both kept in the token, so GetValues can tell
    // quoted text from words; a single quote inside double quotes is plain text, and the reverse
    // likewise.
    if (c == '\'') {
      if (!doubleQuoted) singleQuoted = !singleQuoted;
      if (singleQuoted || doubleQuoted) {
        add(c);
        continue;
      }
    } else if (c == '"') {
      if (singleQuoted) {
        add(c);
        continue;
      }
      doubleQuoted = !doubleQuoted;
      if (doubleQuoted) {
        add(c);
        continue;
      }
    } else if (c == '\\') {
      escaped = true;
      continue;
    } else if (singleQuoted || doubleQuoted) {
      add(c);
      continue;
    }

    // A ')' ends a nested call; at the top level it is an error.
    if (c == ')') {
      if (expectListEnd) return true;
      return Error("Unexpected List End");
    }
    if (c == '(') {
      // A '(' straight after token text, as in "a(b)", is refused, as is nesting past
      // kMaxListDepth.
      if (token || mListDepth >= kMaxListDepth) return Error("Unexpected List Start");
      auto* child = new ListDataElement();
      list->mElementVector.push_back(child);
      ++mListDepth;
      const bool childOk = SplitToList(text, child, true, &pos);
      --mListDepth;
      if (!childOk) return false;
      continue;
    }
    // Blanks, newlines and commas end the token; runs of them make no empty tokens.
    if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
      token = nullptr;
      continue;
    }
    add(c);
  }

  // These checks are reached only when no ')' ended the call, so an open quote or list at the end
  // of the text fails.
  if (singleQuoted) return Error("Unterminated Single Quotes");
  if (doubleQuoted) return Error("Unterminated Double Quotes");
  if (expectListEnd) return Error("Unterminated List");
  return true;
}

// A quote character right after another is kept and any other is dropped: 'it''s' becomes it's.
std::string DescParser::StripQuotes(const std::string& token) {
  if (token.empty() || (token[0] != '\'' && token[0] != '"')) return token;
  const char quote = token[0];
  std::string out;
  bool previousWasQuote = false;
  for (char c : token) {
    if (c == quote) {
      if (previousWasQuote) out += c;
      previousWasQuote = true;
    } else {
      out += c;
      previousWasQuote = false;
    }
  }
  return out;
}

namespace {

// Number of values in a tree and how deep its lists nest.
void Measure(const DataElement* element, int32_t depth, int64_t& count, int32_t& deepest) {
  ++count;
  if (!element->mIsList) return;
  deepest = std::max(deepest, depth + 1);
  for (const DataElement* child : static_cast<const ListDataElement*>(element)->mElementVector)
    Measure(child, depth + 1, count, deepest);
}

} // namespace

bool DescParser::GetValues(ListDataElement* source, ListDataElement* values) {
  // Only the outermost call resets the count, so a nested call adds to the same kMaxValueElements
  // budget.
  if (mValueDepth == 0) mValueElements = 0;
  ++mValueDepth;
  const bool ok = ResolveValues(source, values, 0);
  --mValueDepth;
  return ok;
}

bool DescParser::ResolveValues(ListDataElement* source, ListDataElement* values,
                               int32_t depth) {
  for (DataElement* element : source->mElementVector) {
    if (element->mIsList) {
      auto* child = new ListDataElement();
      values->mElementVector.push_back(child);
      if (!ResolveValues(static_cast<ListDataElement*>(element), child, depth + 1)) return false;
      continue;
    }
    const std::string& text = static_cast<SingleDataElement*>(element)->mString;
    // Empty tokens yield no value.
    if (text.empty()) continue;
    const char first = text[0];
    // A token is classed by its first character: a quote makes it text, a sign or digit keeps it
    // as written ("-3x" included), and anything else names a define.
    if (first == '\'' || first == '"') {
      values->mElementVector.push_back(new SingleDataElement(StripQuotes(text)));
    } else if (first == '+' || first == '-' || (first >= '0' && first <= '9')) {
      values->mElementVector.push_back(new SingleDataElement(text));
    } else {
      DataElement* define = FindDefine(text);
      if (!define && mUndefinedWordsAreText) {
        values->mElementVector.push_back(new SingleDataElement(text));
        continue;
      }
      if (!define) return Error("Unable to Dereference \"" + text + "\"");
      // Defines made of defines could otherwise grow or nest without end.
      int32_t deepest = 0;
      // Measure counts the define itself and every value inside it, with depth taken from the
      // current nesting: a list of three words used two lists deep adds 4 to the count and reaches
      // depth 3.
      Measure(define, depth, mValueElements, deepest);
      if (mValueElements > kMaxValueElements || deepest > kMaxListDepth)
        return Error("Value Too Large");
      // The copy belongs to values; the define stays in mDefineMap.
      values->mElementVector.push_back(define->Duplicate());
    }
  }
  return true;
}

std::string DescParser::DataToString(const DataElement* element) {
  // Lists are written as "(a, b, (c))"; words appear exactly as stored.
  if (!element->mIsList) return static_cast<const SingleDataElement*>(element)->mString;
  std::string out = "(";
  const auto& elements = static_cast<const ListDataElement*>(element)->mElementVector;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) out += ", ";
    out += DataToString(elements[i]);
  }
  return out + ")";
}

} // namespace Kit
