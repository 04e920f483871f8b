#include "vyk/htfonts/PSTokenizer.h"

#include <cmath>

#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Integer parts (and exponents) stop taking digits past this value.
constexpr int32_t kIntegerPartLimit = 214748364;
// Fraction digits after the first seven are read and ignored.
constexpr int kFractionDigits = 7;
// Larger positive exponents leave the value unchanged.
constexpr int32_t kMaxExponent = 38;

bool IsDigit(int C) { return C >= '0' && C <= '9'; }
bool IsLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsHexDigit(int C) { return IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

bool IsDelimiter(int C) {
  switch (C) {
    case '\t': case '\n': case '\f': case '\r': case ' ': case '%': case '(': case ')':
    case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Digits as in an integer part: stops after a digit that takes the value past the limit.
int32_t ReadDigits(const uint8_t* Data, size_t& Cursor, size_t End) {
  int32_t value = 0;
  while (Cursor < End && IsDigit(Data[Cursor])) {
    value = value * 10 + (Data[Cursor++] - '0');
    if (value > kIntegerPartLimit) break;
  }
  return value;
}

// The number at Cursor; shared by the tokenizer and cvi/cvr.
double ScanNumber(const uint8_t* Data, size_t& Cursor, size_t End) {
  if (Cursor >= End) return 0;
  bool negative = false;
  if (Data[Cursor] == '+') {
    ++Cursor;
  } else if (Data[Cursor] == '-') {
    negative = true;
    ++Cursor;
  }
  double value = ReadDigits(Data, Cursor, End);
  if (Cursor < End && Data[Cursor] == '.') {
    ++Cursor;
    double scale = 0.1;
    for (int n = 0; Cursor < End && IsDigit(Data[Cursor]); ++n, ++Cursor) {
      if (n < kFractionDigits) {
        value += (Data[Cursor] - '0') * scale;
        scale /= 10;
      }
    }
  }
  if (Cursor + 1 < End && (Data[Cursor] == 'e' || Data[Cursor] == 'E') &&
      (Data[Cursor + 1] == '+' || Data[Cursor + 1] == '-' || IsDigit(Data[Cursor + 1]))) {
    ++Cursor;
    bool negativeExponent = false;
    if (Data[Cursor] == '+' || Data[Cursor] == '-') negativeExponent = Data[Cursor++] == '-';
    const int32_t exponent = ReadDigits(Data, Cursor, End);
    if (negativeExponent)
      value *= std::pow(10.0, -double(exponent));
    else if (exponent < kMaxExponent)
      value *= std::pow(10.0, double(exponent));
  }
  return negative ? -value : value;
}

}  // namespace

int32_t HexDigitValue(int32_t Character) {
  if (Character >= '0' && Character <= '9') return Character - '0';
  if (Character >= 'A' && Character <= 'F') return Character - 'A' + 10;
  if (Character >= 'a' && Character <= 'f') return Character - 'a' + 10;
  return Character;
}

TPSTokenizer::TPSTokenizer(const uint8_t* AData, size_t ASize) : Data(AData), DataEnd(ASize) {}

double TPSTokenizer::ParseNumber(const std::vector<uint8_t>& Bytes) {
  size_t cursor = 0;
  return ScanNumber(Bytes.data(), cursor, Bytes.size());
}

bool TPSTokenizer::NextToken(bool SkipLineEnds) {
  while (Cursor < DataEnd &&
         (Data[Cursor] == ' ' || (SkipLineEnds && (Data[Cursor] == '\r' || Data[Cursor] == '\n'))))
    ++Cursor;
  if (Cursor >= DataEnd) {
    EndOfData = true;
    return false;
  }
  Tokens.emplace_back();
  TPSToken& t = Tokens.back();
  Token = &t;
  const int c = Data[Cursor];
  switch (c) {
    case '\t': t.Kind = ptTab; ++Cursor; break;
    case '\n': t.Kind = ptLineEnd; ++Cursor; break;
    case '\r':
      t.Kind = ptLineEnd;
      ++Cursor;
      if (Peek() == '\n') ++Cursor;
      break;
    case '"': case '\'':
      t.Kind = ptName;
      t.Text.assign(1, char(c));
      ++Cursor;
      break;
    case '%': ReadComment(t); break;
    case '(': ReadString(t); break;
    case '-':
      if (Peek(1) == '|') {
        t.Kind = ptName;
        t.Text = "-|";
        Cursor += 2;
      } else {
        ReadNumber(t);
      }
      break;
    case '/': ReadName(t); break;
    case '<':
      if (Peek(1) == '<') {
        t.Kind = ptDictStart;
        Cursor += 2;
      } else {
        ReadHexString(t);
      }
      break;
    case '>':
      if (Peek(1) == '>') {
        t.Kind = ptDictEnd;
        Cursor += 2;
      } else {
        t.Kind = ptString;
        ++Cursor;
      }
      break;
    case '[': t.Kind = ptArrayStart; ++Cursor; break;
    case ']': t.Kind = ptArrayEnd; ++Cursor; break;
    case '{': t.Kind = ptProcStart; ++Cursor; break;
    case '}': t.Kind = ptProcEnd; ++Cursor; break;
    case '|':
      t.Kind = ptName;
      if (Peek(1) == '-') {
        t.Text = "|-";
        Cursor += 2;
      } else {
        t.Text = "|";
        ++Cursor;
      }
      break;
    default:
      if (c == '.' || IsDigit(c))
        ReadNumber(t);
      else if (IsLetter(c))
        ReadWord(t);
      else
        ++Cursor;  // starts no token: skipped alone
      break;
  }
  return true;
}

void TPSTokenizer::ReadNumber(TPSToken& T) {
  T.Kind = ptNumber;
  const size_t start = Cursor;
  T.Number = ScanNumber(Data, Cursor, DataEnd);
  const double rounded = HtRoundHalfEven(T.Number);
  LastInteger = rounded >= 9.2e18 ? INT64_MAX : rounded <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(rounded);
  T.Text.assign(reinterpret_cast<const char*>(Data + start), Cursor - start);
}

void TPSTokenizer::ReadWord(TPSToken& T) {
  const size_t start = Cursor;
  while (Cursor < DataEnd && !IsDelimiter(Data[Cursor])) ++Cursor;
  T.Text.assign(reinterpret_cast<const char*>(Data + start), Cursor - start);
  struct TWord {
    const char* Text;
    uint8_t Kind;
  };
  static constexpr TWord kWords[] = {{"stream", ptStream}, {"endstream", ptEndStream}, {"null", ptNull},
                                     {"obj", ptObj},       {"endobj", ptEndObj},       {"R", ptR},
                                     {"true", ptTrue},     {"false", ptFalse}};
  T.Kind = ptName;
  for (const TWord& w : kWords)
    if (T.Text == w.Text) T.Kind = w.Kind;
  if (T.Kind != ptTrue && T.Kind != ptFalse && T.Kind != ptName) T.Text.clear();
}

void TPSTokenizer::ReadName(TPSToken& T) {
  T.Kind = ptLiteralName;
  ++Cursor;
  while (Cursor < DataEnd && !IsDelimiter(Data[Cursor])) {
    const uint8_t c = Data[Cursor];
    // #xx stands for the character with that code; a # without two hex digits stays.
    if (c == '#' && IsHexDigit(Peek(1)) && IsHexDigit(Peek(2))) {
      T.Text.push_back(char(HexDigitValue(Peek(1)) * 16 + HexDigitValue(Peek(2))));
      Cursor += 3;
      continue;
    }
    T.Text.push_back(char(c));
    ++Cursor;
  }
}

void TPSTokenizer::ReadString(TPSToken& T) {
  T.Kind = ptString;
  ++Cursor;
  int depth = 0;
  while (Cursor < DataEnd) {
    const uint8_t c = Data[Cursor++];
    if (c == ')') {
      if (depth == 0) return;
      --depth;
      T.Data.push_back(c);
    } else if (c == '(') {
      ++depth;
      T.Data.push_back(c);
    } else if (c == '\\') {
      if (Cursor >= DataEnd) return;
      const uint8_t e = Data[Cursor++];
      switch (e) {
        case '\r':
          if (Peek() == '\n') ++Cursor;
          break;
        case 'b': T.Data.push_back(8); break;
        case 'f': T.Data.push_back(12); break;
        case 'n': T.Data.push_back(10); break;
        case 'r': T.Data.push_back(13); break;
        case 't': T.Data.push_back(9); break;
        default:
          if (IsDigit(e)) {
            // Up to three digits read as octal; 8 and 9 count with their value.
            uint32_t v = e - '0';
            for (int n = 1; n < 3 && IsDigit(Peek()); ++n) v = v * 8 + (Data[Cursor++] - '0');
            T.Data.push_back(uint8_t(v));
          } else {
            T.Data.push_back(e);  // also ( ) and the backslash itself
          }
          break;
      }
    } else {
      T.Data.push_back(c);
    }
  }
}

void TPSTokenizer::ReadHexString(TPSToken& T) {
  T.Kind = ptHexString;
  ++Cursor;
  while (Cursor < DataEnd) {
    const uint8_t c = Data[Cursor++];
    if (c == '>') return;
    if (!IsHexDigit(c)) continue;
    // The second digit may follow after characters that are not digits; a > there
    // ends the string with the first digit's byte.
    while (Cursor < DataEnd && !IsHexDigit(Data[Cursor]) && Data[Cursor] != '>') ++Cursor;
    if (Cursor >= DataEnd || Data[Cursor] == '>') {
      T.Data.push_back(uint8_t(HexDigitValue(c) * 16));
      if (Cursor < DataEnd) ++Cursor;
      return;
    }
    T.Data.push_back(uint8_t(HexDigitValue(c) * 16 + HexDigitValue(Data[Cursor++])));
  }
}

void TPSTokenizer::ReadComment(TPSToken& T) {
  T.Kind = ptComment;
  const size_t start = ++Cursor;
  while (Cursor < DataEnd && Data[Cursor] != '\r' && Data[Cursor] != '\n') ++Cursor;
  T.Text.assign(reinterpret_cast<const char*>(Data + start), Cursor - start);
  if (Cursor < DataEnd) {
    ++Cursor;
    if (Peek() == '\n') ++Cursor;
  }
}

}  // namespace vyk
