// THTMLTokenizer: cuts HTML or XML text into tokens for the pull parser. It never
// builds nodes; it only knows whether it stands inside a tag and the last tag name.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/TokenType.h"

namespace vyk {

using platform::String;

class TStringParser;
class THtObjectDictionary;
class THtNameCache;

// Raised by the tokenizer and the parser when reading XML.
class EHtmlParserException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Character classes of the tokenizer: [0] is the row used outside a tag, [1] the row
// used inside one. Code units above 255 have class 0. Filled at markup start-up.
enum THtCharClass : uint8_t { ccOther, ccName, ccBlank, ccQuote, ccLess, ccGreater, ccSlash, ccEq };
extern uint8_t HtCharClassTable[2][256];
void HtFillCharClassTable();

// The body of a raw script as the tokenizer keeps it: trimmed, and without the
// "<!--" ... "-->" that hid it from old browsers.
std::u16string_view HtTrimScriptText(std::u16string_view Raw);
// The body of a raw style as the tokenizer keeps it: without its "<!--" and "-->".
String HtTrimStyleText(std::u16string_view Raw);

struct THTMLToken {
  THTMLTokenType CType = htUnknown;
  String Name;
  int32_t StartPos = 0;  // 0-based offsets of the cursor before and after the token
  int32_t EndPos = 0;
};

// A text read in place: the String must outlive the reader and stay unchanged.
struct THtBorrowedText {
  const String& Text;
};

class THTMLTokenizer {
 public:
  THTMLTokenizer(const String& AText, bool ACaseSensitive);
  THTMLTokenizer(String&& AText, bool ACaseSensitive);
  THTMLTokenizer(THtBorrowedText AText, bool ACaseSensitive);
  ~THTMLTokenizer();
  THTMLTokenizer(const THTMLTokenizer&) = delete;
  THTMLTokenizer& operator=(const THTMLTokenizer&) = delete;

  // Reads one token into Token. False at the end of the text, and also when a run of
  // blanks reaches the end. AllowString false steps over quotes met inside a tag.
  bool NextToken(bool AllowString);

  TStringParser& Parser() { return *FParser; }
  // Reads the quoted string at the cursor into Out, references decoded, as a string
  // token's text is read; the cursor ends after the closing quote (or at the end).
  void ReadQuotedTo(String& Out);
  // Whether the last tag name read makes the next '>' start a raw script or style.
  bool RawTextFollows() const;
  // Outside a tag, on '<' or "</" followed by an ASCII letter: reads the tokens
  // NextToken reads there ('<', '/' and the name), leaving the name as the current
  // token, and tells whether it was an end tag. False, with nothing read, otherwise.
  bool ReadPlainTagStart(bool& EndTag);

  String LastTag;
  bool InTag = false;
  bool CaseSensitive = false;
  THTMLToken Token;
  bool AtEnd = false;
  bool XMLMode = false;
  bool BrowserMode = false;
  // The parser's tag-name dictionary of THtStringRec objects; not owned, may be null.
  THtObjectDictionary* TagList = nullptr;

 private:
  // The code unit I places after the cursor, 0 at and past the end.
  char16_t Peek(int32_t I) const;
  int32_t Offset() const;
  void ReadIdent();
  void ReadTagName();
  void ReadString();
  void ReadText(bool LeadingLess);
  // The code point of the reference after a '&' (the cursor stands after it).
  int64_t ReadEntity();
  int64_t ReadNumericEntity();
  void AppendEntity(String& S);
  void ReadComment();
  void ReadCData();
  void ReadDeclaration();
  void ReadProcessingInstruction();
  void ReadRaw(THTMLTokenType AType, std::u16string_view EndTag);

  std::unique_ptr<TStringParser> FParser;
  // The tag names met last, in front of TagList.
  std::unique_ptr<THtNameCache> FTagNames;
};

}  // namespace vyk
