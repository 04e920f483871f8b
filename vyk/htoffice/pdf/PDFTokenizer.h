// TPDFTokenizer: cuts one byte array into PDF tokens (ISO 32000-1, 7.2 and 7.3) with a
// hand-written scanner over a 256-entry class table, finds the file's landmarks (the
// header, the last startxref, the last trailer) by byte searches, and keeps the tokens
// read since its last reset as a history, so that a caller can look back at an
// operator's operands. It reads leniently: damage never stops it, except a bad "#"
// escape in a name. It knows nothing of objects.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vyk {

using THtBytes = std::vector<uint8_t>;

// The kind of a token, by value; the byte classes of the table share the numbers of
// the kinds they start.
enum TPDFTokenKind : uint8_t {
  tkComment = 0,
  tkString = 1,
  tkHexString = 2,
  tkArrayStart = 3,
  tkArrayEnd = 4,
  tkName = 5,
  tkNumber = 6,
  tkDictStart = 7,
  tkDictEnd = 8,
  tkStream = 9,
  tkEndStream = 10,
  tkNull = 11,
  // A byte skipped between tokens (a class of the table, never a token's kind).
  tkBlank = 12,
  tkObj = 14,
  tkEndObj = 15,
  tkRef = 16,
  tkTrue = 17,
  tkFalse = 18,
  // Any other keyword, and the one-byte operators ' and ".
  tkKeyword = 19,
  // A letter (a class of the table): the start of a keyword.
  tkLetter = 20,
};

// Fills the class table; the office module's start-up calls it once. Until then every
// byte reads as a blank, so a tokenizer finds no token at all.
void InitPdfCharClasses();
// The table, one class per byte value.
extern std::array<uint8_t, 256> PdfCharClasses;

struct TPDFToken {
  uint8_t Kind = tkBlank;
  // A keyword's first four bytes, first byte lowest; a one-byte token's byte; for a hex
  // string 1 when blanks or other bytes were met inside it.
  uint32_t Packed = 0;
  // The first and the last byte of a comment's or keyword's text (the last one before
  // the first for an empty comment); null for other kinds.
  const uint8_t* TextStart = nullptr;
  const uint8_t* TextEnd = nullptr;
  // A number's value; 0 for other kinds.
  int64_t IntValue = 0;
  double FloatValue = 0;
  // A literal or hex string's bytes.
  THtBytes Bytes;
  // A name's text without the slash, one character per byte.
  std::string Name;

  std::string_view Text() const;
  bool IsNumber() const { return Kind == tkNumber; }
};

class TPDFTokenizer {
 public:
  // A literal string is read over at most this many bytes of input.
  static constexpr size_t kLiteralWindow = 65535;
  // Documents are hostile: a history that callers never reset drops its older half
  // when it reaches this many tokens, so memory stays bounded. Nothing looks further
  // back than a few hundred tokens.
  static constexpr int32_t kMaxHistory = 1 << 18;

  // Shares the bytes; reading starts at the first one.
  explicit TPDFTokenizer(std::shared_ptr<const THtBytes> Data);
  // Borrows the bytes, which the caller keeps alive and unchanged while the tokenizer lives.
  explicit TPDFTokenizer(std::span<const uint8_t> Data);
  TPDFTokenizer(const TPDFTokenizer&) = delete;
  TPDFTokenizer& operator=(const TPDFTokenizer&) = delete;

  // Reads one token into a new history entry, which becomes the current token; false
  // (and FEof set, nothing added) at the end of the data. Raises EHtOfficeFileCorrupted
  // "Incorrect Hex string" for a name with a bad "#" escape.
  bool NextToken();
  // NextToken with a non-fatal failure caught: false and ErrorText = the exception's
  // class, ": " and its message. Fatal exceptions pass on. ErrorText is empty otherwise.
  bool TryNextToken(std::string& ErrorText);
  // The history entry FCount - 1 + Index: 0 is the current token, -1 the one before.
  // Raises EHtOfficeException "PDF token index is outside token history" outside it.
  const TPDFToken& Token(int32_t Index = 0) const;
  // The current token, also after the history was reset (the last one read). A
  // reference to an entry holds only until the next read: the history may move.
  TPDFToken& Current() { return *FToken; }
  const TPDFToken& Current() const { return *FToken; }
  // The callers empty the history before each object or content operator.
  void ResetHistory() { FCount = 0; }
  int32_t Count() const { return FCount; }

  // "%PDF-" from the current position: found, FBase is there and the version keyword
  // after it is read; else FBase is the current position.
  bool FindHeader();
  // The offset of the last startxref (or of the last "xref" bytes when that offset is
  // outside the file) in FXRefOffset, with the read position on it.
  bool FindStartXRef();
  // The last "trailer" bytes, from 10 bytes before the end; the read position on them.
  bool FindLastTrailer();
  // Text as bytes; the first match leaves the read position on it, else it stays.
  bool SearchForward(std::string_view Text);
  bool SearchBackward(std::string_view Text);
  // Over LF, CR and space (not tab or form feed).
  void SkipLineBlanks();
  // The number reader of NextToken at the read position, into the current token (a
  // first history entry is made when the history is empty).
  void ReadNumber();
  // One character per byte of First..Last (both included), no code-page conversion.
  static std::string BytesToString(const uint8_t* First, const uint8_t* Last);

  // Read position, counted from the first byte of the data (not from FBase); moving it
  // is clamped to the data.
  size_t Position() const { return static_cast<size_t>(FCur - FStart); }
  void SetPosition(size_t Position);
  size_t Size() const { return static_cast<size_t>(FEnd - FStart); }
  const uint8_t* Data() const { return FStart; }
  const uint8_t* Cursor() const { return FCur; }
  std::span<const uint8_t> Bytes() const { return {FStart, Size()}; }

  // The position of the header: offsets in the file count from here.
  size_t FBase = 0;
  // The cross-reference offset found by FindStartXRef.
  int32_t FXRefOffset = 0;
  // The indirect object being read, number and generation, stamped on its strings.
  uint32_t FObjNum = 0;
  uint32_t FGenNum = 0;
  // Set when a read found no further token; callers that move the position back clear it.
  bool FEof = false;
  // How deep the object reader is nested right now (its guard counts here).
  int32_t FNesting = 0;
  // The data stay while the objects read from them live (a document's whole input):
  // streams may then drop their decoded bytes and read the raw ones again.
  bool FDataOutlivesObjects = false;
  // Where the data's first byte stands in the document's input (a window read from a
  // file starts inside it).
  size_t FInputOffset = 0;
  // The data are a window: the input goes on after their last byte. A reader that finds
  // it needs bytes past the window sets FWantsMore and, when it knows, FWantedSize.
  bool FPartial = false;
  // The size of that whole input, when the data are a window of it.
  size_t FInputSize = 0;
  bool FWantsMore = false;
  size_t FWantedSize = 0;
  // The furthest read position so far, counted from the first byte of the data: what a
  // read can have looked at ends within two bytes of it.
  size_t Reach() const { return static_cast<size_t>(std::max(FReach, FCur) - FStart); }

 private:
  TPDFToken& NewEntry();
  void SkipBlanks();
  void SkipCommentLine();
  void ReadComment(TPDFToken& T);
  void ReadLiteralString(TPDFToken& T);
  void ReadHexString(TPDFToken& T);
  void ReadName(TPDFToken& T);
  void ReadNumberInto(TPDFToken& T);
  void ReadKeyword(TPDFToken& T);

  std::shared_ptr<const THtBytes> FData;
  const uint8_t* FStart = nullptr;
  const uint8_t* FCur = nullptr;
  const uint8_t* FEnd = nullptr;
  // The furthest position the read position was moved back from.
  const uint8_t* FReach = nullptr;
  // Never empty: before the first read its one entry is a blank token.
  std::vector<TPDFToken> FHistory;
  int32_t FCount = 0;
  TPDFToken* FToken = nullptr;
};

}  // namespace vyk
