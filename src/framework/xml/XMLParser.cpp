/*
 * Reads a whole file into memory on OpenFile, then hands out one flat element per NextElement call
 * by pulling characters through ReadChar, which serves pushed-back characters before the file
 * text. NextElement sorts each character by the element kind seen so far and keeps mSection as the
 * slash-joined path of open elements: a start tag appends its name and an end tag must match and
 * remove the last segment. A self-closing tag pushes back its own "</name>", so the next call
 * returns the matching end tag. Errors go through Fail, and DescribeProblem formats them with file
 * and line.
 */
#include "framework/xml/XMLParser.h"

#include "platform/crt.h"

namespace Kit {

namespace {

// The C locale's white space.
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct EntityName {
  const char* name;
  char character;
};

const EntityName kEntities[] = {
    {"lt", '<'},    {"amp", '&'},  {"gt", '>'},  {"quot", '"'},
    {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'},
};

// Any other name gives a bare '&' and the name is dropped, so "&copy;" decodes to "&".
char DecodeEntity(const std::string& name) {
  for (const EntityName& e : kEntities)
    if (name == e.name) return e.character;
  return '&';
}

// n must be the length of tail, because compare reads exactly n characters of it.
bool EndsWith(const std::string& s, const char* tail, std::size_t n) {
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

// Each '&' takes everything up to the next ';' as its name, wherever that ';' lies: "a&lt;b" gives
// "a<b", and "AT&T; x" gives "AT& x".
std::string XMLDecodeEntities(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      std::size_t semi = text.find(';', i + 1);
      if (semi == std::string::npos) {
        // No ';' anywhere after: every '&' from here on stays as written.
        out.append(text, i, std::string::npos);
        break;
      }
      out.push_back(DecodeEntity(text.substr(i + 1, semi - i - 1)));
      i = semi + 1;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

// mFileName and mLineNum are left as they are, so DescribeProblem can still name the file and line
// after a close.
void XMLParser::CloseFile() {
  mText.clear();
  mText.shrink_to_fit();
  mTextPos = 0;
  mFileOpen = false;
}

bool XMLParser::OpenFile(const std::string& path) {
  CloseFile();
  std::string text;
  if (!platform::crt::read_text_file(path, text)) {
    // A line of 0, with the text emptied by CloseFile, makes DescribeProblem leave out the
    // file-and-line prefix for this error.
    mLineNum = 0;
    return Fail("Unable to open file " + path);
  }
  mText = std::move(text);
  mFileOpen = true;
  mFileName = path;
  mSection.clear();
  mErrorText.clear();
  mPushBack.clear();
  mLineNum = 1;
  mFailed = false;
  mEndedOpen = false;
  return true;
}

std::string XMLParser::DescribeProblem() const {
  std::string what;
  if (mFailed)
    what = mErrorText;
  else if (mEndedOpen)
    what = "the file ends with '" + mSection + "' still open";
  else
    return std::string();
  // This matches only the state a failed OpenFile leaves, where there is no line to point at.
  if (!mFileOpen && mText.empty() && mLineNum == 0) return what;
  return "'" + mFileName + "', line " + std::to_string(mLineNum) + ": " + what;
}

bool XMLParser::Fail(const std::string& text) {
  mFailed = true;
  mErrorText = text;
  return false;
}

// The unsigned char cast keeps bytes of 0x80 and above from being read as the -1 end marker.
int XMLParser::ReadChar() {
  int c;
  if (!mPushBack.empty()) {
    c = static_cast<unsigned char>(mPushBack.back());
    mPushBack.pop_back();
  } else if (mFileOpen && mTextPos < mText.size()) {
    c = static_cast<unsigned char>(mText[mTextPos++]);
  } else {
    return -1;
  }
  if (c == '\n') ++mLineNum;
  return c;
}

bool XMLParser::NextElement(XMLElement* element) {
  XMLElement& e = *element;
  for (;;) {
    // Each pass starts a fresh element and the loop repeats only when a skipped comment sends it
    // round again. e.section is taken before a start tag adds its own name.
    e.kind = XMLElement::KindNone;
    e.section = mSection;
    e.value.clear();
    e.instruction.clear();
    e.attributes.clear();

    std::string key, value, lastKey;
    bool spaceSeen = false, inQuotes = false, quoteClosed = false;
    bool readingAttributes = false, afterEquals = false;

    auto storePending = [&]() { e.attributes[XMLDecodeEntities(key)] = XMLDecodeEntities(value); };

    bool finished = false;
    while (!finished) {
      int read = ReadChar();
      if (read < 0) {
        // End of input is clean only between elements. If a text run or tag is still unfinished,
        // the call fails, so text after the last tag is an error.
        if (e.kind == XMLElement::KindNone) {
          mEndedOpen = !mSection.empty();
          return false;
        }
        return Fail("Unexpected End of File");
      }
      unsigned char c = static_cast<unsigned char>(read);

      // Comment bytes are kept raw, with no tag or quote handling, until they end in "-->".
      if (e.kind == XMLElement::KindComment) {
        e.instruction.push_back(char(c));
        if (c == '>' && EndsWith(e.instruction, "-->", 3)) {
          e.instruction.resize(e.instruction.size() - 3);
          finished = true;
        }
        continue;
      }

      if (e.kind == XMLElement::KindInstruction) {
        // The target goes to value until the first white space, and the rest goes to instruction.
        // For example, <?xml version="1.0"?> gives the value "xml" and the instruction `
        // version="1.0"`.
        std::string& to = (e.instruction.empty() && !IsSpace(c)) ? e.value : e.instruction;
        to.push_back(char(c));
        if (c == '>' && EndsWith(to, "?>", 2)) {
          to.resize(to.size() - 2);
          finished = true;
        }
        continue;
      }

      bool ordinary = false;
      if (c == '"') {
        inQuotes = !inQuotes;
        // quoteClosed lets an empty quoted value such as a="" still count as a value when the
        // attribute is stored.
        if (!inQuotes) quoteClosed = true;
        // Quotes are kept in text and dropped inside tags.
        ordinary = e.kind == XMLElement::KindNone || e.kind == XMLElement::KindText;
      } else if (inQuotes) {
        ordinary = true;
      } else if (c == '<') {
        // The '<' ends the text run and is pushed back, so the next call starts the tag with it.
        if (e.kind == XMLElement::KindText) {
          PushBack('<');
          finished = true;
        } else if (e.kind == XMLElement::KindNone) {
          e.kind = XMLElement::KindStart;
        } else {
          return Fail("Unexpected '<'");
        }
      } else if (c == '>') {
        if (e.kind == XMLElement::KindStart) {
          quoteClosed = false;
          bool selfClosing = false;
          // In <br />, the space starts attribute reading and the '/' becomes a lone key.
          if (key == "/") {
            // A slash standing apart after the attributes: a marker, not a name.
            selfClosing = true;
            key.clear();
            value.clear();
          } else if (!key.empty()) {
            lastKey = XMLDecodeEntities(key);
            e.attributes[lastKey] = XMLDecodeEntities(value);
            key.clear();
            value.clear();
          }
          // With no attribute pending, a trailing slash sits on the name, as in <br/> giving
          // "br/". Otherwise it sits on the last value, as in a="b"/ giving "b/".
          if (lastKey.empty()) {
            if (!e.value.empty() && e.value.back() == '/') {
              selfClosing = true;
              e.value.pop_back();
            }
          } else {
            std::string& last = e.attributes[lastKey];
            if (!last.empty() && last.back() == '/') {
              selfClosing = true;
              last.pop_back();
            }
          }
          if (selfClosing) {
            std::string end = "</" + e.value + ">";
            // The characters are pushed in reverse because ReadChar reads the pushback from its
            // back.
            for (auto it = end.rbegin(); it != end.rend(); ++it) PushBack(*it);
          }
          if (!mSection.empty()) mSection.push_back('/');
          mSection += e.value;
          finished = true;
        } else if (e.kind == XMLElement::KindEnd) {
          // For section "a/b", the end tag </b> must match "b", and the section becomes "a". With
          // no slash, the whole section is the open name.
          std::size_t slash = mSection.rfind('/');
          if (slash == std::string::npos && mSection.empty()) return Fail("Unexpected End");
          std::size_t from = slash == std::string::npos ? 0 : slash + 1;
          std::string open = mSection.substr(from);
          if (open != e.value)
            return Fail("End '" + e.value + "' Doesn't Match Start '" + open + "'");
          mSection.erase(slash == std::string::npos ? 0 : slash);
          finished = true;
        } else {
          return Fail("Unexpected '>'");
        }
      } else if (c == '/' && e.kind == XMLElement::KindStart && e.value.empty()) {
        e.kind = XMLElement::KindEnd;
      } else if (c == '?' && e.kind == XMLElement::KindStart && e.value.empty()) {
        e.kind = XMLElement::KindInstruction;
      } else if (IsSpace(c)) {
        if (!e.value.empty()) {
          spaceSeen = true;
          if (e.kind == XMLElement::KindStart && e.value == "!--") e.kind = XMLElement::KindComment;
        }
      } else if (c <= 0x20) {
        return Fail("Illegal Character");
      } else {
        ordinary = true;
      }
      if (!ordinary) continue;

      if (e.kind == XMLElement::KindNone) e.kind = XMLElement::KindText;
      if (e.kind == XMLElement::KindStart) {
        // A space and then a character end the pending attribute, unless the character is '=' or
        // comes after an '=' that has no value yet. This is why a = "b" parses the same as a="b".
        if (spaceSeen) {
          if (!readingAttributes) {
            readingAttributes = true;
            afterEquals = false;
          } else if ((afterEquals && (!value.empty() || quoteClosed)) ||
                     (!afterEquals && c != '=')) {
            storePending();
            key.clear();
            value.clear();
            lastKey.clear();
            afterEquals = false;
          }
          spaceSeen = false;
        }
        if (readingAttributes) {
          // An '=' inside quotes belongs to the value.
          if (c == '=' && !inQuotes) {
            afterEquals = true;
            quoteClosed = false;
          } else if (afterEquals) {
            value.push_back(char(c));
          } else {
            key.push_back(char(c));
          }
        } else {
          e.value.push_back(char(c));
        }
      } else {
        // Text and end tags: runs of white space become one space.
        if (spaceSeen) {
          e.value.push_back(' ');
          spaceSeen = false;
        }
        e.value.push_back(char(c));
      }
    }

    if (!key.empty()) storePending();
    e.value = XMLDecodeEntities(e.value);
    // A skipped comment loops back and returns the next element instead.
    if (e.kind == XMLElement::KindComment && !mAllowComments) continue;
    return true;
  }
}

} // namespace Kit
