/*
 * Cuts PDF bytes into tokens one at a time and finds the landmarks a reader starts from: header,
 * last cross-reference offset and trailer. NextToken skips blanks, picks a reader by the class of
 * the next byte, and that reader fills a history entry and moves FCur past what it took. The class
 * table is shared by all tokenizers and has to be filled by InitPdfCharClasses before the first
 * token is read. The searches move the same FCur, so NextToken carries on from wherever they stop.
 * FindHeader sets FBase, from which FindStartXRef counts offsets, so it goes first.
 */
#include "vyk/htoffice/pdf/PDFTokenizer.h"

#include <algorithm>
#include <cstring>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace vyk {

namespace {

constexpr std::array<uint8_t, 256> AllBlank() {
  std::array<uint8_t, 256> table{};
  for (uint8_t& c : table) c = tkBlank;
  return table;
}

// Bytes that end a keyword, and (with NUL) a name: white space and the delimiters of
// ISO 32000-1, 7.2.2. Only their own table, not the class table, decides.
constexpr uint8_t kEndsKeyword = 1;
// NUL carries only this bit, so it ends a name but stays inside a keyword.
constexpr uint8_t kEndsName = 2;
constexpr std::array<uint8_t, 256> MakeEnds() {
  std::array<uint8_t, 256> table{};
  for (const char c : std::string_view("\t\n\f\r %()/<>[]{}")) table[static_cast<uint8_t>(c)] = kEndsKeyword | kEndsName;
  table[0] = kEndsName;
  return table;
}
constexpr std::array<uint8_t, 256> kEnds = MakeEnds();

// 0..15 for a hexadecimal digit of either case, 0xFF for any other byte.
constexpr std::array<uint8_t, 256> MakeHex() {
  std::array<uint8_t, 256> table{};
  // 0 is a digit's value, so "not a digit" needs a mark outside 0..15.
  for (uint8_t& c : table) c = 0xFF;
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 6; ++i) table['a' + i] = table['A' + i] = static_cast<uint8_t>(10 + i);
  return table;
}
constexpr std::array<uint8_t, 256> kHex = MakeHex();

// The first character goes in the lowest byte, the layout ReadKeyword builds, so both compare as
// plain numbers: "stre" gives 0x65727473.
constexpr uint32_t Pack4(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Integer digits stop once the value reaches this: further digits start the next token.
constexpr int64_t kMaxIntegerPart = (int64_t{1} << 48) - 1;
// Indexed by the count of decimals read, 0 to 6; counting more decimals in ReadNumberInto needs
// more entries here.
constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// Until InitPdfCharClasses has run, every byte is a blank and NextToken runs straight to the end
// of the data.
constinit std::array<uint8_t, 256> PdfCharClasses = AllBlank();

// Bytes not named here, such as ")", braces, control bytes and those above 127, stay blank and are
// skipped between tokens.
void InitPdfCharClasses() {
  PdfCharClasses = AllBlank();
  PdfCharClasses['%'] = tkComment;
  PdfCharClasses['('] = tkString;
  PdfCharClasses['['] = tkArrayStart;
  PdfCharClasses[']'] = tkArrayEnd;
  PdfCharClasses['/'] = tkName;
  for (const char c : std::string_view("+-.0123456789")) PdfCharClasses[static_cast<uint8_t>(c)] = tkNumber;
  PdfCharClasses['<'] = tkDictStart;
  PdfCharClasses['>'] = tkDictEnd;
  PdfCharClasses['\''] = tkKeyword;
  PdfCharClasses['"'] = tkKeyword;
  for (int c = 'A'; c <= 'Z'; ++c) PdfCharClasses[c] = tkLetter;
  for (int c = 'a'; c <= 'z'; ++c) PdfCharClasses[c] = tkLetter;
}

// TextEnd is the last byte itself, not one past it, hence the + 1; an empty text has TextEnd just
// before TextStart. The view points into the input and lives no longer than it.
std::string_view TPDFToken::Text() const {
  if (!TextStart || TextEnd < TextStart) return {};
  return {reinterpret_cast<const char*>(TextStart), static_cast<size_t>(TextEnd - TextStart + 1)};
}

TPDFTokenizer::TPDFTokenizer(std::shared_ptr<const THtBytes> Data) : FData(std::move(Data)), FHistory(1) {
  if (FData && !FData->empty()) {
    FStart = FData->data();
    FEnd = FStart + FData->size();
  }
  FCur = FReach = FStart;
  FEof = FStart == FEnd;
  FToken = &FHistory[0];
}

// Only points into the caller's bytes, which must outlive the tokenizer; the other constructor
// shares ownership instead.
TPDFTokenizer::TPDFTokenizer(std::span<const uint8_t> Data) : FHistory(1) {
  if (!Data.empty()) {
    FStart = Data.data();
    FEnd = FStart + Data.size();
  }
  FCur = FReach = FStart;
  FEof = FStart == FEnd;
  FToken = &FHistory[0];
}

// FReach keeps the farthest position left by a jump, so moving back does not lose it. A position
// past the end is held to the end.
void TPDFTokenizer::SetPosition(size_t Position) {
  FReach = std::max(FReach, FCur);
  FCur = FStart + std::min(Position, Size());
}

// Entries are reused and shifted, so a reference to a token must not be kept across the next call
// that adds one.
TPDFToken& TPDFTokenizer::NewEntry() {
  if (FCount >= kMaxHistory) {
    const int32_t keep = kMaxHistory / 2;
    // When full, the newer half moves to the front and the older half is forgotten. With a limit
    // of 8, entries 4..7 become 0..3 and the new token takes place 4.
    std::move(FHistory.begin() + (FCount - keep), FHistory.begin() + FCount, FHistory.begin());
    FCount = keep;
  }
  if (FCount >= static_cast<int32_t>(FHistory.size())) FHistory.emplace_back();
  FToken = &FHistory[static_cast<size_t>(FCount++)];
  return *FToken;
}

// 0 is the latest token, -1 the one before it. Positive indexes, and those older than the history
// holds, throw.
const TPDFToken& TPDFTokenizer::Token(int32_t Index) const {
  const int64_t at = int64_t{FCount} - 1 + Index;
  if (at < 0 || at >= FCount) throw EHtOfficeException(std::string_view("PDF token index is outside token history"));
  return FHistory[static_cast<size_t>(at)];
}

void TPDFTokenizer::SkipBlanks() {
  while (FCur < FEnd && PdfCharClasses[*FCur] == tkBlank) ++FCur;
}

// To the first CR or LF, then over one CR or LF and one LF more when it follows.
void TPDFTokenizer::SkipCommentLine() {
  const uint8_t* p = FCur;
  while (p < FEnd && *p != '\r' && *p != '\n') ++p;
  if (p < FEnd) ++p;
  if (p < FEnd && *p == '\n') ++p;
  FCur = p;
}

bool TPDFTokenizer::NextToken() {
  SkipBlanks();
  // Only one comment is dropped here; a second one straight after it comes back as a tkComment
  // token.
  if (FCur < FEnd && *FCur == '%') {
    SkipCommentLine();
    SkipBlanks();
  }
  // No entry is added at the end, so FToken still shows the last token read.
  if (FCur >= FEnd) {
    FEof = true;
    return false;
  }
  TPDFToken& t = NewEntry();
  const uint8_t c = *FCur;
  t.Kind = PdfCharClasses[c];
  // The entry may hold an older token, so each field is reset before a reader fills its own.
  t.Packed = 0;
  t.Bytes.clear();
  t.Name.clear();
  t.TextStart = t.TextEnd = nullptr;
  t.IntValue = 0;
  t.FloatValue = 0;
  switch (t.Kind) {
    case tkComment:
      ReadComment(t);
      break;
    case tkString:
      ++FCur;
      ReadLiteralString(t);
      break;
    case tkName:
      ++FCur;
      ReadName(t);
      break;
    case tkNumber:
      ReadNumberInto(t);
      break;
    case tkDictStart:
      if (FEnd - FCur > 1 && FCur[1] == '<') {
        FCur += 2;
      } else {
        ++FCur;
        t.Kind = tkHexString;
        ReadHexString(t);
      }
      break;
    case tkDictEnd:
      // A lone ">" reads as an empty string.
      if (FEnd - FCur > 1 && FCur[1] == '>') {
        FCur += 2;
      } else {
        ++FCur;
        t.Kind = tkString;
      }
      break;
    case tkLetter:
      ReadKeyword(t);
      break;
    default:
      t.Packed = c;
      ++FCur;
      break;
  }
  return true;
}

// False means the end of the data or a failed token; ErrorText stays empty at the end. A failed
// token's partly filled entry remains in the history.
bool TPDFTokenizer::TryNextToken(std::string& ErrorText) {
  ErrorText.clear();
  try {
    return NextToken();
  } catch (const platform::Exception& e) {
    if (IsFatalException(e)) throw;
    ErrorText = DescribeException(e);
    return false;
  }
}

void TPDFTokenizer::ReadComment(TPDFToken& T) {
  const uint8_t* p = ++FCur;
  while (p < FEnd && *p != '\r' && *p != '\n') ++p;
  // The text runs from after the "%" to before the line end, which is stepped over but not
  // included.
  T.TextStart = FCur;
  T.TextEnd = p - 1;
  if (p < FEnd) ++p;
  if (p < FEnd && *p == '\n') ++p;
  FCur = p;
}

// After "(": ISO 32000-1, 7.3.4.2, within a window of kLiteralWindow input bytes.
void TPDFTokenizer::ReadLiteralString(TPDFToken& T) {
  const uint8_t* p = FCur;
  // An unclosed string stops at the window's end instead of taking in the rest of the data.
  const uint8_t* limit = static_cast<size_t>(FEnd - p) > kLiteralWindow ? p + kLiteralWindow : FEnd;
  const uint8_t* run = p;
  // The string is assembled in the token's own bytes (their room stays with the token).
  THtBytes& out = T.Bytes;
  out.clear();
  // Nested parentheses stay in the text and only move this count: "a(b)c)" gives "a(b)c".
  int64_t depth = 0;
  while (p < limit) {
    const uint8_t c = *p;
    if (c == ')') {
      // A closing parenthesis at a line end closes the string even when opening ones
      // are unmatched.
      if (depth == 0 || (FEnd - p > 1 && p[1] == '\n')) break;
      --depth;
      ++p;
      continue;
    }
    if (c == '(') {
      ++depth;
      ++p;
      continue;
    }
    if (c != '\\') {
      ++p;
      continue;
    }
    // Plain bytes are copied in runs: everything since the last escape goes out before the
    // backslash, which is left out.
    out.insert(out.end(), run, p);
    ++p;
    run = p;
    if (p >= limit) break;
    const uint8_t e = *p;
    switch (e) {
      case 'n':
        out.push_back('\n');
        ++p;
        break;
      case 'r':
        out.push_back('\r');
        ++p;
        break;
      case 't':
        out.push_back('\t');
        ++p;
        break;
      case 'b':
        out.push_back('\b');
        ++p;
        break;
      case 'f':
        out.push_back('\f');
        ++p;
        break;
      case '(':
      case ')':
      case '\\':
        out.push_back(e);
        ++p;
        break;
      // A backslash before a line end joins the lines: neither it nor the CR, LF or CR LF reaches
      // the string.
      case '\r':
        ++p;
        if (p < limit && *p == '\n') ++p;
        break;
      case '\n':
        ++p;
        break;
      default:
        if (e >= '0' && e <= '7') {
          unsigned value = 0;
          // One to three octal digits, cut to a byte: "\101" gives 65, "\777" is 511 and gives
          // 255.
          for (int i = 0; i < 3 && p < limit && *p >= '0' && *p <= '7'; ++i) value = value * 8 + (*p++ - '0');
          out.push_back(static_cast<uint8_t>(value & 0xFF));
        }
        // Any other byte stays as ordinary text; only the backslash is dropped.
        break;
    }
    run = p;
  }
  out.insert(out.end(), run, p);
  // Over the ")" or the byte at the window's end.
  FCur = p < FEnd ? p + 1 : FEnd;
}

// After "<": pairs of hexadecimal digits, leniently (ISO 32000-1, 7.3.4.3).
void TPDFTokenizer::ReadHexString(TPDFToken& T) {
  const uint8_t* p = FCur;
  for (;;) {
    // Before a pair any non-digit is skipped, and Packed = 1 records that something was. "48 6F>"
    // gives 48 6F with Packed 1.
    while (p < FEnd && kHex[*p] == 0xFF && *p != '>') {
      ++p;
      T.Packed = 1;
    }
    if (p >= FEnd) break;
    if (*p == '>') {
      ++p;
      break;
    }
    const uint8_t high = kHex[*p++];
    // Inside a pair only blanks and control bytes are skipped; another non-digit ends the string
    // below. "486>" gives 48 60.
    while (p < FEnd && *p < '!') {
      ++p;
      T.Packed = 1;
    }
    if (p >= FEnd) {
      T.Bytes.push_back(static_cast<uint8_t>(high << 4));
      break;
    }
    if (kHex[*p] == 0xFF) {
      // Normally the ">": the last digit is a high half; the byte is stepped over.
      T.Bytes.push_back(static_cast<uint8_t>(high << 4));
      ++p;
      break;
    }
    T.Bytes.push_back(static_cast<uint8_t>(high << 4 | kHex[*p++]));
  }
  FCur = p;
}

// After "/": "#" and two hexadecimal digits give one byte (ISO 32000-1, 7.3.5).
void TPDFTokenizer::ReadName(TPDFToken& T) {
  const uint8_t* p = FCur;
  const uint8_t* run = p;
  while (p < FEnd && !(kEnds[*p] & kEndsName)) {
    if (*p != '#') {
      ++p;
      continue;
    }
    T.Name.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    if (FEnd - p < 3 || kHex[p[1]] == 0xFF || kHex[p[2]] == 0xFF) {
      // Past the "#", so that a caller that goes on is not held at the same place.
      FCur = p + 1;
      throw EHtOfficeFileCorrupted(std::string_view("Incorrect Hex string"));
    }
    // "A#42" gives "AB"; the decoded byte is not tested as a delimiter, so a name can hold blanks
    // or slashes.
    T.Name.push_back(static_cast<char>(kHex[p[1]] << 4 | kHex[p[2]]));
    p += 3;
    run = p;
  }
  T.Name.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
  FCur = p;
}

// Reads right at FCur without skipping blanks and overwrites the current token, adding an entry
// only when there is none.
void TPDFTokenizer::ReadNumber() {
  if (FCount == 0) NewEntry();
  FToken->Bytes.clear();
  FToken->TextStart = FToken->TextEnd = nullptr;
  FToken->Packed = 0;
  ReadNumberInto(*FToken);
}

// No exponent form; only the first six decimals count; a sign or point alone is 0.
void TPDFTokenizer::ReadNumberInto(TPDFToken& T) {
  T.Kind = tkNumber;
  const uint8_t* p = FCur;
  bool negative = false;
  // One sign is taken at most: "--5" reads as 0 and then, as the next token, -5.
  if (p < FEnd && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The last digit is added while the value is below 2^48 - 1, so it ends under 2.9e15, which
  // int64_t and double both hold exactly.
  int64_t whole = 0;
  while (p < FEnd && IsDigit(*p) && whole < kMaxIntegerPart) whole = whole * 10 + (*p++ - '0');
  T.IntValue = negative ? -whole : whole;
  if (p < FEnd && *p == '.') {
    ++p;
    int64_t fraction = 0;
    int counted = 0;
    for (; p < FEnd && IsDigit(*p); ++p)
      if (counted < 6) {
        fraction = fraction * 10 + (*p - '0');
        ++counted;
      }
    // The sign is applied last, so "-.5" gives -0.5 although its IntValue is 0. "-1.25" is 1 + 25
    // / 100, then negated.
    const double value = static_cast<double>(whole) + static_cast<double>(fraction) / kPowersOfTen[counted];
    T.FloatValue = negative ? -value : value;
  } else {
    T.FloatValue = static_cast<double>(T.IntValue);
  }
  FCur = p;
}

void TPDFTokenizer::ReadKeyword(TPDFToken& T) {
  const uint8_t* p = FCur;
  while (p < FEnd && !(kEnds[*p] & kEndsKeyword)) ++p;
  const size_t length = static_cast<size_t>(p - FCur);
  T.TextStart = FCur;
  T.TextEnd = p - 1;
  uint32_t packed = 0;
  // Shorter words leave the upper bytes zero: "BT" packs to 0x5442.
  for (size_t i = 0; i < std::min<size_t>(length, 4); ++i) packed |= uint32_t{FCur[i]} << (8 * i);
  T.Packed = packed;
  T.Kind = tkKeyword;
  // R and obj stand alone; the others are known by their first four bytes.
  if (length == 1 && packed == 'R') {
    T.Kind = tkRef;
  } else if (length == 3 && packed == (uint32_t{'o'} | uint32_t{'b'} << 8 | uint32_t{'j'} << 16)) {
    T.Kind = tkObj;
  } else if (length >= 4) {
    // Only the first four bytes decide, so "endobj" and "endstream" part at "endo" and "ends", and
    // longer words with these beginnings get the same kind.
    switch (packed) {
      case Pack4("stre"):
        T.Kind = tkStream;
        break;
      case Pack4("true"):
        T.Kind = tkTrue;
        break;
      case Pack4("null"):
        T.Kind = tkNull;
        break;
      case Pack4("endo"):
        T.Kind = tkEndObj;
        break;
      case Pack4("ends"):
        T.Kind = tkEndStream;
        break;
      case Pack4("fals"):
        T.Kind = tkFalse;
        break;
      default:
        break;
    }
  }
  FCur = p;
}

// A match may start at FCur itself; without one FCur stays put.
bool TPDFTokenizer::SearchForward(std::string_view Text) {
  if (Text.empty() || FCur >= FEnd) return false;
  const void* found = memmem(FCur, static_cast<size_t>(FEnd - FCur), Text.data(), Text.size());
  if (!found) return false;
  FCur = static_cast<const uint8_t*>(found);
  return true;
}

bool TPDFTokenizer::SearchBackward(std::string_view Text) {
  if (Text.empty() || Size() < Text.size()) return false;
  // Starts no later than the last place where the text still fits, so the comparison below cannot
  // read past the end. A match at FCur itself counts.
  const uint8_t* p = std::min(FCur, FEnd - Text.size());
  const uint8_t first = static_cast<uint8_t>(Text[0]);
  for (;;) {
    const void* hit = memrchr(FStart, first, static_cast<size_t>(p - FStart) + 1);
    if (!hit) return false;
    p = static_cast<const uint8_t*>(hit);
    if (std::memcmp(p, Text.data(), Text.size()) == 0) {
      FCur = p;
      return true;
    }
    if (p == FStart) return false;
    --p;
  }
}

bool TPDFTokenizer::FindHeader() {
  if (SearchForward("%PDF-")) {
    FBase = Position();
    // Steps over the "%", or NextToken would skip the header as a comment; the version text, such
    // as "PDF-1.7", becomes the current token.
    ++FCur;
    NextToken();
    return true;
  }
  FBase = Position();
  return false;
}

bool TPDFTokenizer::FindStartXRef() {
  FCur = FEnd;
  if (!SearchBackward("%%EOF") || !SearchBackward("startxref")) return false;
  // Past the nine letters of "startxref", to the number after it.
  FCur += 9;
  int64_t offset = -1;
  if (NextToken() && FToken->Kind == tkNumber) offset = FToken->IntValue;
  // Without a number this is -1, and an offset from 2^31 up to 2^32 - 1 turns negative; both go to
  // the search below.
  FXRefOffset = static_cast<int32_t>(static_cast<uint32_t>(offset));
  if (FXRefOffset >= 0 && static_cast<uint64_t>(FXRefOffset) + FBase < Size()) {
    // Offsets count from the header: with FBase 10, offset 100 is position 110.
    FCur = FStart + FBase + static_cast<size_t>(FXRefOffset);
    return true;
  }
  // The offset points outside the file: the last "xref" before the last startxref.
  FCur = FEnd;
  // The second search starts at the "s" of "startxref", so it cannot match the "xref" inside that
  // same word.
  if (!SearchBackward("startxref") || !SearchBackward("xref")) return false;
  FXRefOffset = static_cast<int32_t>(static_cast<int64_t>(Position()) - static_cast<int64_t>(FBase));
  return true;
}

bool TPDFTokenizer::FindLastTrailer() {
  // FCur moves even when nothing is found, so a caller that needs its old position must save it.
  FCur = Size() > 10 ? FEnd - 10 : FStart;
  return SearchBackward("trailer");
}

// Does not use the class table: a tab or NUL stops it, though NextToken would skip them.
void TPDFTokenizer::SkipLineBlanks() {
  while (FCur < FEnd && (*FCur == '\n' || *FCur == '\r' || *FCur == ' ')) ++FCur;
}

// Last is included: equal pointers give one character.
std::string TPDFTokenizer::BytesToString(const uint8_t* First, const uint8_t* Last) {
  if (!First || !Last || Last < First) return {};
  return {reinterpret_cast<const char*>(First), static_cast<size_t>(Last - First + 1)};
}

}  // namespace vyk
