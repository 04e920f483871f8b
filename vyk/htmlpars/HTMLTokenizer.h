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

// How the text after an element's start tag is read: raw script or style content,
// text with references decoded up to the element's end tag (title, textarea), text
// taken as written up to it (xmp, iframe, noembed, noframes), or text taken as written
// to the end of the text (plaintext, which no end tag ends). ASCII case is ignored;
// rtNone for every other tag.
enum THtRawText : uint8_t { rtNone, rtScript, rtStyle, rtEscapable, rtPlain, rtPlaintext };
THtRawText HtRawTextOf(std::u16string_view Tag);
// Where raw text that began at From ends: at the "</" of the first end tag of Tag
// (the name in any ASCII case, followed by a blank, '/' or '>'), else at the end.
size_t HtRawTextEnd(std::u16string_view Text, size_t From, std::u16string_view Tag);
// Where a script's text that began at From ends, as WHATWG HTML's script data states
// read it: at the "</" of the first "</script" followed by a blank, '/' or '>' that
// does not stand in a "<!--<script>" ... "</script>" run, else at the end.
size_t HtScriptDataEnd(std::u16string_view Text, size_t From);
// Whether a script body read to its end stands in such a run, where "</script>"
// after it would not end the script.
bool HtScriptBodyEndsDoubleEscaped(std::u16string_view Body);

// The body of a raw script as the tokenizer keeps it: trimmed, U+0000 as U+FFFD.
String HtScriptBodyText(std::u16string_view Raw);
// The body of a raw style as the tokenizer keeps it: as written, U+0000 as U+FFFD.
String HtStyleBodyText(std::u16string_view Raw);

class THtStringRec;

struct THTMLToken {
  THTMLTokenType CType = htUnknown;
  String Name;
  // The tag list's record the last tag name was read from; Name is its copy while
  // they are equal.
  const THtStringRec* NameRecord = nullptr;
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
  // Whether the last tag name read makes the next '>' start raw text.
  bool RawTextFollows() const { return !XMLMode && FLastRaw != rtNone; }
  // Forgets the last tag name, as a '/' in a tag does.
  void ClearLastTag() {
    LastTag.clear();
    FLastRaw = rtNone;
  }
  // The start tag just read ends where raw text begins that the next NextToken reads;
  // cancelling makes it read on as ordinary markup.
  bool RawTextPending() const { return FPendingRaw != rtNone; }
  void CancelRawText() { FPendingRaw = rtNone; }
  const String& PendingRawTag() const { return FPendingRawTag; }
  // Reads the rest of the text as raw text of the kind, to its end whatever end tags it
  // holds (the text of a fragment parsed inside such an element).
  void ReadRestAsRawText(THtRawText Kind) {
    FPendingRaw = Kind;
    FPendingRawTag.clear();
  }
  // Where the raw text read last began and ended (0-based offsets), -1 when the last
  // token was not raw text; cleared by the caller.
  int32_t RawTextStart = -1;
  int32_t RawTextEnd = -1;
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
  // Character data up to Limit (and, with StopAtLess, a '<'), references decoded, into
  // Out; the cursor ends where it stopped.
  template <bool StopAtLess>
  void ReadCharacterData(String& Out, const char16_t* Limit);
  // The raw text after a start tag of the pending kind; false, with nothing read, when
  // the end tag follows at once.
  bool ReadPendingRawText();
  // Appends the characters of the reference after a '&' (the cursor stands after it),
  // or the '&' alone when none stands there. In an attribute value a name without its
  // ';' that a letter, digit or '=' follows is no reference.
  void AppendEntity(String& S, bool InAttribute);
  int64_t ReadNumericEntity();
  void ReadComment();
  void ReadCData();
  void ReadDeclaration();
  void ReadProcessingInstruction();
  // The raw text of a script or style, up to its end tag (or the end).
  void ReadRaw(THTMLTokenType AType, std::u16string_view Tag);

  std::unique_ptr<TStringParser> FParser;
  // How the text after LastTag's start tag is read.
  THtRawText FLastRaw = rtNone;
  // Raw text to be read by the next NextToken, and the tag whose end tag ends it.
  THtRawText FPendingRaw = rtNone;
  String FPendingRawTag;
  // The tag names met last, in front of TagList.
  std::unique_ptr<THtNameCache> FTagNames;
};

}  // namespace vyk
