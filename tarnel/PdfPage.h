// TPdfPage: a page dictionary of the writer with its media box, and the text and fill
// state the canvas last wrote on it, against which later text operations compare.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tarnel/PdfObjects.h"
#include "tarnel/PdfTypes.h"

namespace tarnel {

class TPdfFont;

// The fill and text rendering mode last written, which synthetic bold strokes with.
struct TPdfFakeBoldGState {
  uint8_t FillKind = 0;  // 0 none, 1 RGB, 2 CMYK
  TPdfColor FillRGB = 0;
  std::array<int32_t, 4> FillCMYK{};  // C, M, Y, K from 0 to 100
  TTextRenderingMode TextRender = trFill;
  bool operator==(const TPdfFakeBoldGState&) const = default;
};

// The text state a text object in synthetic bold saves and puts back.
struct TPdfTextState {
  TPdfFont* Font = nullptr;
  float FontSize = 0, CharSpace = 0, WordSpace = 0, HorizontalScaling = 0, Leading = 0;
  TPdfFakeBoldGState FakeBoldGS;
};

class TPdfPage : public TPdfDictionary {
 public:
  // With a document: a dictionary on its table with "MediaBox" [0 0 width height] of
  // the document's default size. Without one (a page only drawn on): empty. Either
  // way the page is written at the end of the file.
  explicit TPdfPage(TPdfDocument* ADoc);

  TPdfDocument* Doc() const { return fDoc; }

  // The media box's width and height in points; 0 without a media box.
  int32_t PageWidth() const { return MediaBoxValue(2); }
  virtual void SetPageWidth(int32_t AValue);
  int32_t PageHeight() const { return MediaBoxValue(3); }
  virtual void SetPageHeight(int32_t AValue);
  bool PageLandscape() const { return PageHeight() < PageWidth(); }
  // Swaps width and height when the page is not already that way.
  void SetPageLandscape(bool AValue);

  // Tracked text state. The setters raise EPdfInvalidValue with their name outside
  // their range: character spacing -30 to 300, font size 0 to 2000, leading 0 to 300,
  // word spacing from 0. Horizontal scaling (percent) is clamped to 10 to 300.
  float CharSpace() const { return FCharSpace; }
  void SetCharSpace(float AValue);
  float WordSpace() const { return FWordSpace; }
  void SetWordSpace(float AValue);
  float FontSize() const { return FFontSize; }
  void SetFontSize(float AValue);
  float Leading() const { return FLeading; }
  void SetLeading(float AValue);
  float HorizontalScaling() const { return FHorizontalScaling; }
  void SetHorizontalScaling(float AValue);
  TPdfFont* Font() const { return FFont; }
  void SetFont(TPdfFont* AValue) { FFont = AValue; }

  TPdfTextState TextState() const {
    return {FFont, FFontSize, FCharSpace, FWordSpace, FHorizontalScaling, FLeading, FFakeBoldGS};
  }
  // Puts a saved state back as it was, without the setters' checks.
  void SetTextState(const TPdfTextState& State) {
    FFont = State.Font;
    FFontSize = State.FontSize;
    FCharSpace = State.CharSpace;
    FWordSpace = State.WordSpace;
    FHorizontalScaling = State.HorizontalScaling;
    FLeading = State.Leading;
    FFakeBoldGS = State.FakeBoldGS;
  }

  TPdfFakeBoldGState& FakeBoldGS() { return FFakeBoldGS; }
  // One entry a "q"; popping an empty stack leaves the state as it is.
  void PushFakeBoldGS() { FFakeBoldGSStack.push_back(FFakeBoldGS); }
  void PopFakeBoldGS();
  size_t FakeBoldGSDepth() const { return FFakeBoldGSStack.size(); }

  // The width in points of 8-bit text in the tracked font, size and spacings.
  float TextWidth(std::string_view Text) const;
  // The position (from 1) after the last character of Text that fits into Width: 0
  // when the first does not fit, the length + 1 when all do.
  int32_t MeasureText(std::string_view Text, float Width) const;

  // The dictionary under Key ("Font", "XObject", "Properties" ...) of the page's
  // "Resources", or none.
  TPdfDictionary* ResourceDictionary(std::string_view Key) const;
  TPdfDictionary* Resources() const { return PdfDictionaryByName("Resources"); }

 private:
  int32_t MediaBoxValue(int32_t Index) const;
  void SetMediaBoxValue(int32_t Index, int32_t AValue);
  // The advance of each character in turn, to Visit (which answers false to stop).
  template <class TVisit>
  void Advances(std::string_view Text, TVisit&& Visit) const;

  TPdfDocument* fDoc;
  TPdfFakeBoldGState FFakeBoldGS;
  std::vector<TPdfFakeBoldGState> FFakeBoldGSStack;
  TPdfArray* FMediaBox = nullptr;
  float FWordSpace = 0;
  float FCharSpace = 0;
  float FFontSize = 0;
  TPdfFont* FFont = nullptr;
  float FLeading = 0;
  float FHorizontalScaling = 0;
};

}  // namespace tarnel
