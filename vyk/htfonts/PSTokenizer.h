// TPSTokenizer: cuts PostScript program text (Type 1 font programs, their decrypted
// eexec sections, PDF calculator functions) into tokens. The interpreter reads raw bytes
// from the same cursor (eexec, readstring), so the cursor is shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vyk {

// Token kinds.
enum TPSTokenKind : uint8_t {
  ptComment = 0,  // also a character that starts no token (skipped alone, no text)
  ptString = 1,   // ( ... ), also a lone >
  ptHexString = 2,
  ptArrayStart = 3,
  ptArrayEnd = 4,
  ptLiteralName = 5,
  ptNumber = 6,
  ptDictStart = 7,
  ptDictEnd = 8,
  ptStream = 9,
  ptEndStream = 10,
  ptNull = 11,
  ptTab = 12,
  ptLineEnd = 13,
  ptObj = 14,
  ptEndObj = 15,
  ptR = 16,
  ptTrue = 17,
  ptFalse = 18,
  ptName = 19,  // executable name
  ptProcStart = 20,
  ptProcEnd = 21,
};

struct TPSToken {
  uint8_t Kind = ptComment;
  std::string Text;           // names, words, comments, a number's characters
  std::vector<uint8_t> Data;  // string bytes
  double Number = 0;
};

// 0..15 for a hexadecimal digit; any other character comes back unchanged.
int32_t HexDigitValue(int32_t Character);

class TPSTokenizer {
 public:
  // The bytes are held by reference and must outlive the tokenizer.
  TPSTokenizer(const uint8_t* AData, size_t ASize);
  explicit TPSTokenizer(const std::vector<uint8_t>& AData) : TPSTokenizer(AData.data(), AData.size()) {}

  // Fills the next slot; false at the end of the data. SkipLineEnds skips CR and LF
  // with the spaces before a token (tabs and form feeds are never skipped).
  bool NextToken(bool SkipLineEnds);

  const uint8_t* Data;
  size_t Cursor = 0;  // read position
  size_t DataEnd;     // one past the last byte
  // Every token read so far, kept until the tokenizer is freed.
  std::deque<TPSToken> Tokens;
  int64_t LastInteger = 0;  // the last number read, rounded half to even
  bool EndOfData = false;
  TPSToken* Token = nullptr;  // the slot just filled

  // The number syntax of the tokenizer over a byte string (cvi, cvr).
  static double ParseNumber(const std::vector<uint8_t>& Bytes);

 private:
  int Peek(size_t Ahead = 0) const { return Cursor + Ahead < DataEnd ? Data[Cursor + Ahead] : -1; }
  void ReadNumber(TPSToken& T);
  void ReadName(TPSToken& T);
  void ReadWord(TPSToken& T);
  void ReadString(TPSToken& T);
  void ReadHexString(TPSToken& T);
  void ReadComment(TPSToken& T);
};

}  // namespace vyk
