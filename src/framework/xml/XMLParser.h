#pragma once
// A small, forgiving XML reader. It builds no tree: every call hands back the
// next start tag, end tag, text run or processing instruction of a file as a
// flat record, with the slash-joined path of the elements open around it.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Kit {

class XMLElement {
public:
  enum Kind {
    KindNone = 0,
    KindStart = 1,
    KindEnd = 2,
    KindText = 3,
    KindInstruction = 4,
    KindComment = 5,
  };

  int kind = KindNone;
  // Start: the parent's path. End: still ends with the element's own name.
  // Text: the path of the element holding the text.
  std::string section;
  // Tag name, text, or the target of an instruction.
  std::string value;
  // The rest of a processing instruction.
  std::string instruction;
  // Names compare byte by byte; a repeated name keeps its last value.
  std::map<std::string, std::string> attributes;
};

class XMLParser {
public:
  XMLParser();
  virtual ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  bool OpenFile(const std::string& path);
  // False at a clean end of input or at an error; ask HasFailed which.
  bool NextElement(XMLElement* element);

  bool HasFailed() const { return mFailed; }
  // After the last element: the input ended with elements still open (a file
  // cut short between two tags). No failure: what was read stands.
  bool EndedOpen() const { return mEndedOpen; }
  // What is wrong with the file, with its name and line: the failure, or the
  // elements left open at its end; empty when nothing is.
  std::string DescribeProblem() const;
  std::string GetErrorText() const { return mErrorText; }
  std::string GetFileName() const { return mFileName; }
  int GetCurrentLineNum() const { return mLineNum; }

private:
  int ReadChar();
  void PushBack(char c) { mPushBack.push_back(c); }
  bool Fail(const std::string& text);
  void CloseFile();

  std::string mFileName;
  std::string mErrorText;
  int mLineNum = 0;
  // The open file's text, read whole in text mode (CR LF as LF, Ctrl-Z ends).
  std::string mText;
  std::size_t mTextPos = 0;
  bool mFileOpen = false;
  bool mFailed = false;
  bool mEndedOpen = false;
  bool mAllowComments = false;
  // Read from the back: the last character pushed is the first read again.
  std::vector<char> mPushBack;
  std::string mSection;
};

// Replaces &lt; &amp; &gt; &quot; &apos; &nbsp; (a space) and &cr; (a line
// feed); any other name becomes '&'. An '&' with no later ';' stays as it is.
std::string XMLDecodeEntities(const std::string& text);

} // namespace Kit
