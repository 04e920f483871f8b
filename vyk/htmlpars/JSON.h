// Reading JSON: THtJSONTokenizer cuts the text into tokens, THtJSONParser reads
// object members and interns their names. The mapping onto node trees is
// THtXMLNode's (ReadJSON, WriteJSON). The dialect is wider than strict JSON in
// places (single quotes, bare names and values, \x escapes) and refuses others
// (control characters in strings, comments, trailing commas).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/JSONTokenType.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TStringParser;
class THtStringList;

class EHtJSONParserException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

struct THtJSONToken {
  THtJSONTokenType CType = jtUnknown;
  // Identifiers: their characters; strings: the content, escapes decoded; numbers:
  // as written. Punctuation leaves it unchanged.
  String Text;
  int64_t IntValue = 0;
  double ExtValue = 0;
  // 0-based cursor offsets before and after the token.
  int32_t StartPos = 0;
  int32_t EndPos = 0;
};

class THtJSONTokenizer : public TObject {
 public:
  // Steps over leading code units up to U+0020.
  explicit THtJSONTokenizer(const String& Text);
  ~THtJSONTokenizer() override;

  // Reads one token into Token; false at the end of the text (Token unchanged, Eof
  // set) and when a run of blanks reaches the end (Eof not set).
  bool NextToken();
  // NextToken until it answers false or reads a token that is not blank.
  bool NextNSToken();
  // NextNSToken; "Token expected" at the end.
  void NextRequiredToken();
  void ReadIdent();
  void ReadString();
  // A '//' comment up to the end of the line; NextToken never calls it.
  void ReadComment();

  std::unique_ptr<TStringParser> Parser;
  THtJSONToken Token;
  // A token was asked for at the end of the text; never cleared.
  bool Eof = false;

 private:
  // The escape after a '\' (the cursor on its letter), appended to Token.Text.
  void ReadEscape();
  int32_t Offset() const;
  // Code units from the cursor to the end of the text.
  int32_t Remaining() const;
};

class THtJSONParser : public TObject {
 public:
  // No tokenizer for an empty text.
  explicit THtJSONParser(const String& JSON);
  ~THtJSONParser() override;

  // Reads a member name, its ':' and the first token of its value; answers jtIdent
  // for a scalar that is not a number, else the value token's type.
  THtJSONTokenType NextNameValue();

  // Member names, so that equal names share one string.
  std::unique_ptr<THtStringList> Names;
  // The last member name read.
  String Name;
  std::unique_ptr<THtJSONTokenizer> Tokenizer;
  // Objects and arrays open.
  int32_t Level = 0;
};

// The deepest nesting of objects and arrays read; one more raises.
inline constexpr int32_t kHtJSONMaxLevel = 1024;

// S as the content of a JSON string: \b \t \n \r \" and \\ escaped, everything else
// as it is.
String HtJSONEscape(const String& S);

}  // namespace vyk
