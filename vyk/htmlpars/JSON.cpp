/*
 * Cuts JSON text into tokens, reads object members from them, and escapes strings for writing. The
 * caller pulls: the parser asks the tokenizer for a token, and the class of the token's first code
 * unit picks the reader. The readers share one cursor and one Token that each read overwrites, so
 * whatever is needed later has to be taken out before the next read. Errors found here are thrown
 * as EHtJSONParserException. InitializeMarkup has to fill the character table before the first
 * token is read.
 */
#include "vyk/htmlpars/JSON.h"

#include <string>

#include "vyk/htdictionary.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

namespace {

// The table has 256 entries, so larger code units must not index it.
THtJSONTokenType ClassOf(char16_t c) { return c <= 0xFF ? HtJSONCharClassTable[c] : jtUnknown; }

// Digits and '-' start a number but continue an identifier, so a-1 is one token. U+0080 to U+00FF
// end an identifier, while units above them continue it.
bool IsIdentTail(char16_t c) {
  return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') ||
         c > 0xFF;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

[[noreturn]] void Raise(std::string_view Message) { throw EHtJSONParserException(Message); }

String Decimal(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

}  // namespace

// --- tokenizer ---

THtJSONTokenizer::THtJSONTokenizer(const String& Text) : Parser(std::make_unique<TStringParser>(Text)) {
  Parser->RaiseException = true;
  // A text of blanks alone is at its end from here on, so the first NextToken answers false and
  // sets Eof.
  Parser->SkipBlanks();
}

THtJSONTokenizer::~THtJSONTokenizer() = default;

int32_t THtJSONTokenizer::Offset() const { return Parser->Pos() - 1; }

int32_t THtJSONTokenizer::Remaining() const { return static_cast<int32_t>(Parser->Text().size()) - Offset(); }

bool THtJSONTokenizer::NextToken() {
  if (Parser->Empty()) {
    Eof = true;
    return false;
  }
  Token.StartPos = Offset();
  bool result = true;
  const char16_t c = Parser->Current();
  const THtJSONTokenType cls = ClassOf(c);
  switch (cls) {
    case jtUnknown:
      ReadIdent();
      // ReadIdent has just set jtIdent or jtValue. Putting jtUnknown back makes NextNameValue
      // refuse the word: True, with its capital, raises "Value expected".
      Token.CType = jtUnknown;
      break;
    case jtIdent:
      ReadIdent();
      break;
    case jtString:
      ReadString();
      break;
    case jtSpace:
      Token.CType = jtSpace;
      Parser->Skip(1);
      Parser->SkipBlanks();
      // Blanks at the very end answer false here, which also stops the loop in NextNSToken.
      result = !Parser->Empty();
      break;
    case jtFloat: {
      Token.CType = jtInt;
      // Kept so that the number's text can be copied as written once the cursor has moved past it.
      const char16_t* start = Parser->PTail();
      if (!Parser->ReadIntOrFloat(Token.IntValue, Token.ExtValue)) Token.CType = jtFloat;
      Token.Text.assign(start, Parser->PTail());
      break;
    }
    default:  // ',' ':' '[' ']' '{' '}'
      Token.CType = cls;
      Parser->Skip(1);
      break;
  }
  Token.EndPos = Offset();
  return result;
}

bool THtJSONTokenizer::NextNSToken() {
  bool result;
  do result = NextToken();
  while (result && Token.CType == jtSpace);
  return result;
}

void THtJSONTokenizer::NextRequiredToken() {
  if (!NextNSToken()) Raise("Token expected");
}

void THtJSONTokenizer::ReadIdent() {
  const char16_t* start = Parser->PTail();
  const int32_t remaining = Remaining();
  // The first unit is taken unchecked, so even an unknown character moves the cursor on and a
  // caller's loop cannot stall.
  int32_t n = 1;
  while (n < remaining && IsIdentTail(start[n])) ++n;
  Token.Text.assign(start, static_cast<size_t>(n));
  Parser->Skip(n);
  // The whole word is compared, case included: null is a jtValue, nullable a jtIdent.
  Token.CType = Token.Text == u"true" || Token.Text == u"false" || Token.Text == u"null" ? jtValue : jtIdent;
}

void THtJSONTokenizer::ReadString() {
  const char16_t quote = Parser->Current();
  Parser->Skip(1);
  Token.Text.clear();
  // Runs between escapes are copied whole.
  const char16_t* run = Parser->PTail();
  int32_t runLength = 0;
  for (;;) {
    // Tested before run[runLength] is read, which keeps the access inside the text.
    if (runLength >= Remaining()) Raise("Unterminated string");
    const char16_t c = run[runLength];
    if (c < 0x20)
      throw EHtJSONParserException(u"Unescaped control symbol #" + Decimal(c) + u" in " +
                                   String(run, static_cast<size_t>(runLength)));
    if (c == quote) {
      Token.Text.append(run, static_cast<size_t>(runLength));
      Parser->Skip(runLength + 1);
      break;
    }
    // The run so far is stored, then the cursor passes it and the backslash, where ReadEscape
    // expects it. For a\nb, "a" is appended, ReadEscape adds U+000A, and a new run starts at b.
    if (c == u'\\') {
      Token.Text.append(run, static_cast<size_t>(runLength));
      Parser->Skip(runLength + 1);
      ReadEscape();
      run = Parser->PTail();
      runLength = 0;
      continue;
    }
    ++runLength;
  }
  Token.CType = jtString;
}

void THtJSONTokenizer::ReadEscape() {
  if (Parser->Empty()) Raise("Unterminated string");
  const char16_t c = Parser->Current();
  const auto badEscape = [this] {
    throw EHtJSONParserException(u"Incorrect unicode escape at line " + Decimal(Parser->Line()));
  };
  char16_t decoded = 0;
  switch (c) {
    case u'"':
    case u'/':
    case u'\\':
      decoded = c;
      break;
    case u'b':
      decoded = 0x08;
      break;
    case u'f':
      decoded = 0x0C;
      break;
    case u'n':
      decoded = 0x0A;
      break;
    case u'r':
      decoded = 0x0D;
      break;
    case u't':
      decoded = 0x09;
      break;
    case u'u': {
      const char16_t* digits = Parser->PTail() + 1;
      const int32_t available = Remaining() - 1;
      int32_t value = 0;
      for (int32_t i = 0; i < 4; ++i) {
        const int d = i < available ? HexDigit(digits[i]) : -1;
        if (d < 0) badEscape();
        value = value * 16 + d;
      }
      // Each escape gives one UTF-16 unit, so a character beyond U+FFFF takes two escapes in a
      // row.
      Token.Text += static_cast<char16_t>(value);
      Parser->Skip(5);
      return;
    }
    case u'x': {
      // The x and two digits must remain. For \x4A the digits give 4 and 10, so 16 * 4 + 10 = 74,
      // the letter J.
      if (Remaining() < 3) Raise("Unterminated string");
      // Deliberately unchecked: any two code units are taken as hex digits.
      const auto digit = [](char16_t d) {
        if (d >= u'A' && d <= u'Z') d = static_cast<char16_t>(d + 32);
        return d < u'a' ? static_cast<int32_t>(d) - 48 : static_cast<int32_t>(d) - 87;
      };
      const char16_t* digits = Parser->PTail() + 1;
      Token.Text += static_cast<char16_t>(16 * digit(digits[0]) + digit(digits[1]));
      Parser->Skip(3);
      return;
    }
    // Any other letter raises, \' included, even in a string in single quotes.
    default:
      badEscape();
  }
  Token.Text += decoded;
  Parser->Skip(1);
}

void THtJSONTokenizer::ReadComment() {
  // Both positions are set here because NextToken, which sets them for the other readers, is not
  // involved.
  Token.StartPos = Offset();
  Parser->Skip(2);
  const char16_t* start = Parser->PTail();
  int32_t n = 0;
  const int32_t remaining = Remaining();
  while (n < remaining && start[n] != u'\r') ++n;
  Token.Text.assign(start, static_cast<size_t>(n));
  Parser->Skip(n);
  if (!Parser->Empty() && Parser->Current() == u'\r') Parser->Skip(1);
  if (!Parser->Empty() && Parser->Current() == u'\n') Parser->Skip(1);
  Token.CType = jtComment;
  Token.EndPos = Offset();
}

// --- parser ---

THtJSONParser::THtJSONParser(const String& JSON) : Names(std::make_unique<THtStringList>(256, true)) {
  if (!JSON.empty()) Tokenizer = std::make_unique<THtJSONTokenizer>(JSON);
}

THtJSONParser::~THtJSONParser() = default;

THtJSONTokenType THtJSONParser::NextNameValue() {
  // Needs a tokenizer, so a text that was not empty, with the member's name already read as the
  // current token. The reference follows every later read.
  THtJSONToken& token = Tokenizer->Token;
  if (token.CType != jtIdent && token.CType != jtString) Raise("Name expected");
  TObject* stored = nullptr;
  // The name is stored before the next read replaces token.Text.
  if (Names->TryGetValue(token.Text, stored))
    Name = static_cast<THtNameObjectPair*>(stored)->Name();
  else
    Name = Names->AddObject(token.Text, nullptr)->Name();
  if (!Tokenizer->NextNSToken() || token.CType != jtColon) Raise("Name expected");
  if (!Tokenizer->NextNSToken()) Raise("Value expected");
  switch (token.CType) {
    case jtIdent:
    case jtString:
    case jtValue:
      // Strings, bare words and true, false or null share this answer; Token.CType still tells
      // "true" from true.
      return jtIdent;
    case jtObjectStart:
    case jtArrayStart:
    case jtInt:
    case jtFloat:
      return token.CType;
    default:
      Raise("Value expected");
  }
}

String HtJSONEscape(const String& S) {
  size_t i = 0;
  for (; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D || c == u'"' || c == u'\\') break;
  }
  // Text with nothing to escape is returned without being rebuilt.
  if (i == S.size()) return S;
  String result(S, 0, i);
  // Each escape adds one unit, so eight fit before the string has to grow.
  result.reserve(S.size() + 8);
  for (; i < S.size(); ++i) {
    const char16_t c = S[i];
    switch (c) {
      case 0x08:
        result += u"\\b";
        break;
      case 0x09:
        result += u"\\t";
        break;
      case 0x0A:
        result += u"\\n";
        break;
      case 0x0D:
        result += u"\\r";
        break;
      case u'"':
        result += u"\\\"";
        break;
      case u'\\':
        result += u"\\\\";
        break;
      default:
        result += c;
    }
  }
  return result;
}

}  // namespace vyk
