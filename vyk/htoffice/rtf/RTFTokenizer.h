// TRTFTokenizer: cuts RTF bytes into groups, control words and symbols, semicolons
// and decoded text, and keeps the few section and header facts that only a reader of
// the whole token stream can know.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TCodePageDecoder;
}

namespace vyk {

using platform::String;

// The values are fixed; 6 is not used.
enum TRTFTokenKind : uint8_t {
  rtkGroupOpen = 0,
  rtkGroupClose = 1,
  rtkText = 2,
  // Text that came from escapes: a "\'" byte run or one \u character.
  rtkChar = 3,
  rtkControlWord = 4,
  rtkControlSymbol = 5,
  rtkSemicolon = 7,
};

struct TRTFToken {
  TRTFTokenKind Kind = rtkText;
  // The word's letters, the symbol's character or the decoded text; braces and
  // semicolons leave the previous token's text.
  String Text;
  // -1 when the word has none.
  int64_t Param = -1;
};

class TRTFTokenizer {
 public:
  explicit TRTFTokenizer(std::vector<uint8_t> Data);
  ~TRTFTokenizer();
  TRTFTokenizer(const TRTFTokenizer&) = delete;
  TRTFTokenizer& operator=(const TRTFTokenizer&) = delete;

  // The next token into FToken; false at the end of the input (FToken unchanged).
  bool Next();
  bool SectionTitlePage(int32_t N) const;
  // Passes the data of the current \bin word; false when it is taken as not binary.
  bool SkipBinary();

  // The document code page (0: the system default) and the selected font's one,
  // which wins when not 0. Unknown pages decode as 1252.
  void SetCodePage(int32_t CodePage) { FCodePage = CodePage; }
  void SetFontCodePage(int32_t CodePage) { FFontCodePage = CodePage; }
  // The selected font is Symbol: its escaped bytes and private-use characters take what
  // Symbol shows (the font is not installed; they would draw blank or another sign).
  void SetSymbolFont(bool On) { FSymbolFont = On; }

  const TRTFToken& Token() const { return FToken; }
  bool Eof() const { return FEof; }
  // The read position, for handlers that tell whether they moved the tokenizer.
  size_t Position() const { return FCur; }

  // An \htmlrtf region was met: the document wraps HTML.
  bool FSawHtmlRtf = false;
  std::vector<uint8_t> FData;
  size_t FCur = 0;
  size_t FEnd = 0;
  int32_t FDepth = 0;
  int32_t FCodePage = 0;
  // Stands for the code page of the font last selected by \f.
  int32_t FFontCodePage = 0;
  bool FSymbolFont = false;
  int32_t FUcSkip = 1;
  int32_t FSectionCount = 0;
  bool FFacingPages = false;
  bool FTitlePage = false;
  std::vector<bool> FSectTitlePage;
  int32_t FHFDepth = 0;
  bool FBodySeen = false;
  bool FEof = false;
  TRTFToken FToken;

 private:
  // One token without the \htmlrtf and bookkeeping steps; false at the end.
  bool ReadToken();
  void ReadControlWord();
  int64_t ReadNumber();
  void ReadText();
  void DecodeHexRun();
  void SkipUnicodeFallback();
  void Bookkeep();
  // Bytes in the font's or document's code page, appended to FToken.Text.
  void AppendDecoded(const uint8_t* Bytes, size_t Count, bool FromEscapes);
  int32_t EffectiveCodePage() const { return FFontCodePage != 0 ? FFontCodePage : FCodePage; }

  std::unique_ptr<platform::TCodePageDecoder> FDecoder;
  int32_t FDecoderPage = -1;
  std::vector<uint8_t> FHexBuffer;
};

}  // namespace vyk
