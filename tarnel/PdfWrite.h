// TPdfWrite: the one place where PDF syntax becomes bytes. Objects, content streams, the
// cross-reference table and the whole file are written through a writer, which gathers
// output in a block and hands it to its destination stream when the block is full and
// on Save. It writes the compact number forms of the writer, literal strings,
// names, hexadecimal and Unicode strings (ISO 32000-1, 7.3.4 and 7.3.5), and encrypts
// the strings of objects when the document has an encryption object.
//
// Positions are 64-bit: files past 2 and 4 GiB are written with their true offsets.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vyk/htutils/DateTime.h"

namespace platform {
class TStream;
}
namespace platform::text {
struct TGlyphPlacement;
}

namespace tarnel {

class TPdfCanvas;
class TPdfDocument;
class TPdfFontTrueType;

// A glyph's offset from its pen position, in 1/1000 em, y up.
struct TPdfGlyphOffset {
  int32_t du = 0, dv = 0;
};
// A glyph of a shaped run that is not drawn: zero width and no mark.
inline constexpr uint16_t kPdfGlyphInvisible = 1;

// The WinAnsi codes a font has seen in page content.
using TPdfWinAnsiSet = std::bitset<256>;

// The block a writer gathers output in: a small one for the many writers of content and
// object streams, a large one for the writer of a whole file, so that the file is
// written in a call per 64 kB rather than per 512 bytes.
enum class TPdfWriteBlock : uint8_t { Small, File };

class TPdfWrite {
 public:
  static constexpr size_t kBufferSize = 512;
  static constexpr size_t kFileBufferSize = 64 * 1024;

  // Destination may be null for a writer outside any document: the text is then in
  // the system's ANSI code page and never encrypted. Neither is owned.
  TPdfWrite(TPdfDocument* Destination, platform::TStream* DestStream,
            TPdfWriteBlock Block = TPdfWriteBlock::Small);
  TPdfWrite(const TPdfWrite&) = delete;
  TPdfWrite& operator=(const TPdfWrite&) = delete;

  // Hands the buffered bytes to the destination; raises what the destination raises.
  void Save();
  // The bytes handed on are hashed while hashing is on (off at first): a file's
  // identifier made from its content. Turning it on or off hands the buffered bytes on
  // first, so that they count by the state they were written in.
  void SetContentHashing(bool On);
  // 16 bytes from the bytes hashed so far.
  std::array<uint8_t, 16> ContentHash() const;
  // The destination position of the next byte.
  int64_t Position() const { return fDestStreamPosition + (B - fBlock); }
  // Everything written, for writers over their own memory streams (which start empty).
  std::string ToPDFString();

  TPdfDocument* Document() const { return fDoc; }
  uint32_t CodePage() const { return fCodePage; }

  // --- plain output ---
  // Inline: content streams are written a few bytes at a time, mostly operators.
  TPdfWrite& Add(char c) {
    if (B == BEnd) Save();
    *B++ = static_cast<uint8_t>(c);
    return *this;
  }
  TPdfWrite& Add(std::string_view Text) { return Add(Text.data(), Text.size()); }
  TPdfWrite& Add(const void* Text, size_t Len) {
    if (static_cast<size_t>(BEnd - B) < Len) return AddBeyondBlock(Text, Len);
    if (Len == 0) return *this;  // Text may then be null
    std::memcpy(B, Text, Len);
    B += Len;
    return *this;
  }
  // Two upper-case hexadecimal digits a byte, nothing around them.
  TPdfWrite& AddHex(std::string_view Bin);
  TPdfWrite& AddHex4(uint16_t aWordValue);
  // Count pixels PInc bytes apart, each as its bytes 2, 1, 0 (blue-green-red to RGB).
  TPdfWrite& AddRGB(const uint8_t* P, ptrdiff_t PInc, int32_t Count);
  // The ByteSize (1 to 8) low bytes of Value, most significant first. A value that
  // does not fit raises EPdfInvalidValue rather than losing its high bytes.
  TPdfWrite& AddIntegerBin(uint64_t Value, int ByteSize);
  // A 0x00BBGGRR colour (negative: a system colour) as three reals with blanks.
  TPdfWrite& AddColorStr(int32_t Color);
  TPdfWrite& AddIso8601(vyk::TDateTime DateTime);

  // --- numbers ---
  TPdfWrite& Add(int32_t Value);
  TPdfWrite& Add(int64_t Value);
  TPdfWrite& AddWithSpace(int32_t Value);
  // Zero-padded on the left to DigitCount (at most 15) digits, then a blank; negative
  // values as zeros. A value with more digits raises EPdfInvalidValue.
  TPdfWrite& Add(int64_t Value, int DigitCount);
  // Rounded to two decimals, halves away from zero, trailing zeros and a bare point
  // dropped: 12, 12.5, 0.1, 0 for 0.001. Values that are not numbers are written 0.
  TPdfWrite& Add(double Value);
  // "0 " below 0.01 in magnitude, else the form above and a blank.
  TPdfWrite& AddWithSpace(double Value);
  // Exactly Decimals (0 to 15) decimals, halves away from zero, then a blank.
  TPdfWrite& AddWithSpace(double Value, int Decimals);

  // --- strings and names ---
  // A literal string's content without its parentheses.
  TPdfWrite& AddEscape(std::string_view Text);
  // The same after encryption when the document encrypts.
  TPdfWrite& AddEscapeContent(std::string_view Text);
  // A name after its slash; a zero byte ends it.
  TPdfWrite& AddEscapeName(std::string_view Text);
  // Content-stream text in WinAnsi: a zero byte ends it, the no-break space is written
  // as a blank; every byte is marked in Used when given.
  TPdfWrite& AddEscapeText(std::string_view Text, TPdfWinAnsiSet* Used = nullptr);
  // Four upper-case hexadecimal digits a UTF-16 unit, high byte first.
  TPdfWrite& AddUnicodeHex(std::u16string_view Text);
  TPdfWrite& AddToUnicodeHex(std::string_view Text);
  // A text string as "<FEFF" + UTF-16BE in hexadecimal + ">", encrypted as a whole
  // (byte-order mark included) when the document encrypts.
  TPdfWrite& AddUnicodeTextString(std::u16string_view Text);

  // --- text on pages (PdfWriteText.cpp) ---
  // Unicode text shown with the canvas's font: WinAnsi runs as literal strings, other
  // characters routed to the fonts that have them, and, with shaping on, complex and
  // right-to-left text shaped into glyph runs with ActualText spans.
  // AlreadyFed: the caller has just fed the document's CJK census this text, which the
  // census would find to be the last it counted and skip.
  enum class TCensus : uint8_t { Feed, AlreadyFed };
  TPdfWrite& AddUnicodeHexText(std::u16string_view Text, bool NextLine, TPdfCanvas& Canvas,
                               TCensus Census = TCensus::Feed);
  TPdfWrite& AddToUnicodeHexText(std::string_view Text, bool NextLine, TPdfCanvas& Canvas);
  // A glyph run of the page's TrueType font through its Unicode face; with advances
  // (1/1000 em) positioned where they differ from the font's widths. Attrs marks
  // invisible glyphs.
  TPdfWrite& AddGlyphs(std::span<const uint16_t> Glyphs, TPdfCanvas& Canvas, const uint16_t* Attrs,
                       const int32_t* Advances, const TPdfGlyphOffset* Offsets);
  // The face of the open routed run, none when no run is open.
  TPdfFontTrueType* RunFont() const { return fRunFont; }
  void ResetRunFont() { fRunFont = nullptr; }
  // False when ZV_NO_UNIACTUALTEXT is "1".
  static bool UniActualTextEnabled();

  // Text of the writer's code page as UTF-16.
  std::u16string ToUnicodeBuffer(std::string_view Text) const;

 private:
  struct TShapedRun;
  bool AddShapedText(std::u16string_view Text, TPdfFontTrueType* Font, bool NextLine, TPdfCanvas& Canvas);
  void ShapeItem(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL, bool Complex,
                 TPdfFontTrueType* Font, TPdfCanvas& Canvas);
  bool PreferFallBackOutput(std::u16string_view Text, int32_t Start, int32_t Length, TPdfFontTrueType* Font,
                            TPdfCanvas& Canvas);
  void AddFacePieces(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL, TPdfFontTrueType* Font,
                     TPdfCanvas& Canvas);
  void AddShapedPiece(std::u16string_view Text, int32_t Start, int32_t Length, bool RTL, TPdfFontTrueType* Face,
                      TPdfCanvas& Canvas);
  bool AddWinAnsiWords(std::u16string_view Chars, TPdfFontTrueType* Face, TPdfCanvas& Canvas);
  void AddShapedGlyphs(TShapedRun& Run, TPdfFontTrueType* Font, TPdfCanvas& Canvas);
  void AddWordSpans(const TShapedRun& Run, TPdfFontTrueType* Font, TPdfCanvas& Canvas);
  void ClaimClusterText(const TShapedRun& Run, int32_t Cluster, TPdfFontTrueType* Font);
  void AddGlyphSlice(const TShapedRun& Run, int32_t From, int32_t To, TPdfCanvas& Canvas);
  void AddActualTextSpan(const TShapedRun& Run, int32_t FirstChar, int32_t CharCount, bool Reversed,
                         int32_t FirstGlyph, int32_t LastGlyph, TPdfCanvas& Canvas, uint16_t Zwsp = 0);
  void AddFallBackText(std::u16string_view Text, TPdfFontTrueType* Font, bool NextLine, TPdfCanvas& Canvas);
  void AddRoutedCodePoint(uint32_t CodePoint, TPdfCanvas& Canvas, TPdfFontTrueType* Font, bool& NextLine);
  void StartFontRun(TPdfCanvas& Canvas, TPdfFontTrueType* Font, uint8_t Route, bool& NextLine);
  void CloseFontRun(TPdfCanvas& Canvas, bool* NextLine);
  void FinishFontRuns(TPdfCanvas& Canvas, TPdfFontTrueType* Font);

  // Add when the text does not fit the rest of the block.
  TPdfWrite& AddBeyondBlock(const void* Text, size_t Len);
  void Room(size_t Count) {
    if (static_cast<size_t>(BEnd - B) < Count) Save();
  }
  void WriteEncrypted(std::string_view Text, bool Hex);

  // The block: Tmp, or the large one of a file's writer.
  uint8_t* fBlock;
  uint8_t* B;
  uint8_t* BEnd;
  std::unique_ptr<uint8_t[]> fFileBlock;
  platform::TStream* fDestStream;
  int64_t fDestStreamPosition;
  uint32_t fCodePage;
  TPdfDocument* fDoc;
  bool fFlushed = false;
  // The content hash: two 64-bit lanes over 8-byte words, the bytes of a word not yet
  // whole, and the count of bytes.
  void HashBytes(const uint8_t* P, size_t Len);
  bool fHashing = false;
  uint64_t fHashA = 0x9E3779B97F4A7C15u, fHashB = 0xC2B2AE3D27D4EB4Fu, fHashLength = 0;
  uint64_t fHashWord = 0;
  TPdfFontTrueType* fRunFont = nullptr;
  uint8_t fRunRoute = 0;
  // The face of colour bitmaps a shaped piece is drawn in, while it is: its glyphs go
  // through its Type 3 fonts, not the page's font.
  TPdfFontTrueType* fBitmapFace = nullptr;
  uint8_t Tmp[kBufferSize];
};

// Decimal digits of a value, for resource names.
std::string UIntToText(uint32_t Value);
// Value with at most Decimals (0 to 15) decimals, halves away from zero, trailing zeros
// and a bare point dropped: the number form of content written as text.
std::string RealToText(double Value, int Decimals);

// The characters the writer of WinAnsi words has looked at on this thread, to cut them
// into words: what one long run costs there.
extern thread_local constinit int64_t PdfWinAnsiWordSteps;

}  // namespace tarnel
