// TStringParser: a cursor over one UTF-16 string with readers for words, parameters,
// delimited runs, lines and numbers. A "blank" is any code unit up to U+0020.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A set of 8-bit characters for ReadtoChars.
class THtCharSet {
 public:
  constexpr THtCharSet() = default;
  constexpr THtCharSet(std::string_view chars) {
    for (char c : chars) Include(static_cast<unsigned char>(c));
  }
  constexpr void Include(unsigned c) { FBits[(c >> 6) & 3] |= uint64_t(1) << (c & 63); }
  constexpr bool Contains(char16_t c) const { return c < 256 && ((FBits[c >> 6] >> (c & 63)) & 1); }

 private:
  uint64_t FBits[4] = {0, 0, 0, 0};
};

// The parser as the other modules' readers see it.
class IStringParser {
 public:
  virtual ~IStringParser() = default;
  virtual char16_t GetCurrent() const = 0;
  virtual void Init(const String& A) = 0;
  virtual void ReadWord(String& s, bool DoSkipBlanks = true) = 0;
  virtual bool ReadParam(String& s) = 0;
  virtual void ReadtoChar(char16_t c, String& s, bool DoSkipBlanks = true) = 0;
  virtual void ReadtoWordBreak(String& s) = 0;
  virtual void ReadtoChars(const THtCharSet& Chars, String& s1) = 0;
  virtual bool Empty() const = 0;
  virtual void Skip(int32_t n) = 0;
  virtual void Skipto(char16_t c) = 0;
  virtual void ReadLn(String& s) = 0;
  virtual int32_t ReadInt() = 0;
  virtual int32_t ReadInt1() = 0;
  virtual int64_t ReadHex() = 0;
  virtual double ReadNum() = 0;
  virtual double ReadNumEx() = 0;
  virtual int32_t Pos() const = 0;
  virtual void SkipBlanks() = 0;
  virtual void SkipEndBlanks() = 0;
  virtual String Tail() const = 0;
  virtual const char16_t* PTail() const = 0;
  virtual int32_t CharPos(char16_t c) const = 0;
  virtual char16_t Next() = 0;
};

class TStringParser final : public IStringParser {
 public:
  TStringParser() { Init(String()); }
  explicit TStringParser(const String& A) { Init(A); }
  TStringParser(const TStringParser&) = delete;
  TStringParser& operator=(const TStringParser&) = delete;

  // Strict number reading: malformed numbers raise EConvertError "Incorrect number".
  bool RaiseException = false;

  // The whole text, borrowed or owned.
  std::u16string_view Text() const { return std::u16string_view(FStart, static_cast<size_t>(pend - FStart)); }

  void Init(const String& A) override;
  // Reads A without a copy: A must outlive the reading (and is never changed by it).
  void Borrow(const String& A);
  // Reads A, taking its buffer over.
  void Adopt(String&& A);
  char16_t GetCurrent() const override { return *p; }
  char16_t Current() const { return *p; }
  bool Empty() const override { return p >= pend; }
  bool First() const { return p == Start(); }
  char16_t Next() override {
    if (p < pend) ++p;
    return *p;
  }
  // Moves the cursor back one code unit, never before the start (the HTML parser
  // reads a '<' again that ended a tag).
  void Back() {
    if (p > Start()) --p;
  }
  int32_t Pos() const override { return static_cast<int32_t>(p - Start()) + 1; }
  int32_t Line() const;
  const char16_t* PTail() const override { return p; }
  // The end of the text, and a cursor set from a pointer into it (clamped to the end).
  const char16_t* PEnd() const { return pend; }
  void MoveTo(const char16_t* Q) { p = Q < pend ? Q : pend; }
  String Tail() const override { return String(p, pend); }
  int32_t CharPos(char16_t c) const override;
  void Skip(int32_t n) override {
    if (n <= 0) return;
    p = n < pend - p ? p + n : pend;
  }
  void Skipto(char16_t c) override;
  void SkipBlanks() override {
    while (p < pend && *p <= u' ') ++p;
  }
  void SkipEndBlanks() override;
  // Whether the text at the cursor begins with s (given in lower case), reading
  // ASCII capitals of the text as lower case.
  bool StartsWith(std::u16string_view s) const;

  void ReadWord(String& s, bool DoSkipBlanks = true) override;
  bool ReadParam(String& s) override;
  void ReadtoChar(char16_t c, String& s, bool DoSkipBlanks = true) override;
  void ReadtoChars(const THtCharSet& Chars, String& s1) override;
  void ReadLn(String& s) override;
  void ReadtoWordBreak(String& s) override;
  void ReadOperand(String& s, bool& Quoted, bool& Attribute);

  int32_t ReadInt() override;
  int32_t ReadInt1() override;
  int64_t ReadHex() override;
  int64_t ReadBin();
  double ReadNum() override;
  double ReadNumEx() override;
  // True for an integer (in IntValue), false for a float (in ExtValue).
  bool ReadIntOrFloat(int64_t& IntValue, double& ExtValue);

 private:
  const char16_t* Start() const { return FStart; }
  // Points the cursor at the start of Text (a String, so that a zero follows its end).
  void Reset(const String& Text);
  // Steps over blanks, then one ',' and the blanks after it.
  void SkipListSeparator();
  [[noreturn]] void Fail() const;
  // Steps over an optional "+" and then an optional "-"; true after a "-". Reads
  // the terminating zero at the end at most.
  bool TakeSign();
  // A '.' fraction at the cursor (first seven digits count).
  double ReadFraction();

  // The owned text; empty while a borrowed one is read.
  String s;
  char16_t fNull = 0;
  const char16_t* FStart = &fNull;
  const char16_t* p = &fNull;
  const char16_t* pend = &fNull;
};

}  // namespace vyk
