// TPdfCanvas: the drawing surface of the writer. Drawing calls become content-stream
// operators (ISO 32000-1, 8.4 to 8.8 and 14.6) appended to the current page's content
// stream, or to a form XObject's while one is drawn; the canvas registers the
// resources a page uses and turns the device coordinates of a replayed metafile into
// PDF user space. Without a content stream every operation writes nothing.
//
// Text and fonts are drawn through the same object; they join it with the fonts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tarnel/PdfPage.h"
#include "tarnel/PdfTypes.h"
#include "vyk/htutils/Geometry.h"

namespace tarnel {

class TPdfCanvas;
class TPdfDictionary;
class TPdfFont;
class TPdfFontTrueType;
struct TPdfLogFont;
class TPdfDocument;
class TPdfOptionalContentGroup;
class TPdfPage;
class TPdfStream;
class TPdfWrite;

// Replays an enhanced metafile onto a canvas: the EMF replay (PdfEmfReplay) unless a
// caller puts another here; none raises EPdfInvalidOperation "RenderMetaFile".
// One answer of routing a character to a font that has a glyph for it.
struct TPdfGlyphRouteResult {
  TPdfFontTrueType* Font = nullptr;
  uint16_t Glyph = 0;
  // The glyph or CID to write: Glyph unless the font gives the character an alias CID.
  uint16_t OutputGlyph = 0;
  int32_t Width = 0;  // 1/1000 em
  TPdfGlyphRoute Route = grMain;
  bool Found = false;
};

// Routing modes: registering the character for embedding, measuring, or only looking.
enum TPdfRouteMode : uint8_t { rmUse, rmMeasure, rmProbe };

struct TPdfMetaFileReplayArgs {
  float ScaleX = 1, ScaleY = 1, XOff = 0, YOff = 0;
  TPdfCanvasRenderMetaFileTextPositioning TextPositioning = tpSetTextJustification;
  float KerningHScaleBottom = 99.0f, KerningHScaleTop = 101.0f;
  TPdfCanvasRenderMetaFileTextClipping TextClipping = tcClipReference;
  // Private comments may name JPEG files to embed: only for metafiles the program
  // recorded itself.
  bool AllowJpegFiles = false;
};
using TPdfMetaFileReplay = void (*)(TPdfCanvas& Canvas, std::span<const uint8_t> MetaFile,
                                    const TPdfMetaFileReplayArgs& Args);
extern TPdfMetaFileReplay PdfMetaFileReplay;

class TPdfCanvas {
 public:
  // Factors of 72 / the document's screen resolution, device scale 1, text mapping.
  explicit TPdfCanvas(TPdfDocument* APdfDoc);
  virtual ~TPdfCanvas() = default;
  TPdfCanvas(const TPdfCanvas&) = delete;
  TPdfCanvas& operator=(const TPdfCanvas&) = delete;

  // Draws on APage (none: nothing is drawn) from now on.
  virtual void SetPage(TPdfPage* APage);
  // Raises EPdfInvalidOperation "GetPage" without a page, "GetDoc" without a document.
  TPdfPage* Page() const;
  TPdfDocument* Doc() const;
  TPdfPage* CurrentPage() const { return FPage; }
  TPdfStream* Contents() const { return FContents; }
  TPdfDictionary* PageFontList() const { return FPageFontList; }

  // What the canvas draws into; a form swaps it in while its content is made.
  struct TBinding {
    TPdfPage* Page = nullptr;
    TPdfDictionary* FontList = nullptr;
    TPdfStream* Contents = nullptr;
  };
  // Binds the canvas to Binding and answers what it was bound to.
  TBinding Bind(const TBinding& Binding);
  float Factor() const { return FFactor; }
  void SetFactor(float Value) { FFactor = Value; }

  // --- graphics state and paths ---
  void GSave();
  void GRestore();
  void ConcatToCTM(double a, double b, double c, double d, double e, double f, int Decimals = 2);
  void SetFlat(uint8_t flatness);
  void SetLineCap(TLineCapStyle linecap);
  void SetLineJoin(TLineJoinStyle linejoin);
  void SetLineWidth(double linewidth);
  void SetMiterLimit(double miterlimit);
  void SetDash(std::span<const int32_t> aarray, int32_t phase);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveToC(double x1, double y1, double x2, double y2, double x3, double y3);
  void CurveToV(double x2, double y2, double x3, double y3);
  void CurveToY(double x1, double y1, double x3, double y3);
  void Rectangle(double x, double y, double width, double height);
  void Closepath();
  // Also without a content stream, NewPath marks that the path was ended.
  void NewPath();
  bool PathEnded() const { return FNewPath; }
  void ClearPathEnded() { FNewPath = false; }
  void Stroke();
  void ClosePathStroke();
  void Fill();
  void EoFill();
  void FillStroke();
  void ClosepathFillStroke();
  void EofillStroke();
  void ClosepathEofillStroke();
  void Clip();
  void EoClip();
  // Content written as it is, for operators the canvas has no call of its own for
  // ("/GS1 gs\n", a dash array of reals).
  void AddContent(std::string_view Text) { Operator(Text); }

  // --- colours ---
  void SetRGBFillColor(TPdfColor Value);
  void SetRGBStrokeColor(TPdfColor Value);
  // Inks from 0 to 100.
  void SetCMYKFillColor(int32_t C, int32_t M, int32_t Y, int32_t K);
  void SetCMYKStrokeColor(int32_t C, int32_t M, int32_t Y, int32_t K);

  // --- shapes (paths only; the caller paints them) ---
  void Ellipse(double x, double y, double width, double height);
  void RoundRect(double x1, double y1, double x2, double y2, double cx, double cy);

  // --- XObjects ---
  void ExecuteXObject(std::string_view xObject);
  // The XObject registered under the name in the document, drawn into the box. Raises
  // EPdfInvalidValue "DrawXObject: unknown <name>" for a name the document does not
  // know and "DrawXObject: no XObject" when the page's resources have no XObject
  // dictionary, before anything is written.
  void DrawXObject(float X, float Y, float AWidth, float AHeight, std::string_view AXObjectName);
  // The same, clipped to the clip box.
  void DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float ClipX, float ClipY, float ClipWidth,
                     float ClipHeight, std::string_view AXObjectName);

  // --- optional content (only while the document uses it) ---
  void BeginMarkedContent(TPdfOptionalContentGroup* Group);
  void EndMarkedContent();

  // --- device coordinates of a replayed metafile ---
  float DeviceToViewX(double x) const;
  float DeviceToViewY(double y) const;
  float IntToPdfX(int32_t x) const { return FloatToPdfX(static_cast<float>(x)); }
  float IntToPdfY(int32_t y) const { return FloatToPdfY(static_cast<float>(y)); }
  float FloatToPdfX(float x) const;
  float FloatToPdfY(float y) const;
  void MoveToInt(int32_t x, int32_t y) { MoveTo(IntToPdfX(x), IntToPdfY(y)); }
  void LineToInt(int32_t x, int32_t y) { LineTo(IntToPdfX(x), IntToPdfY(y)); }
  void CurveToInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void MoveToFloat(float x, float y) { MoveTo(FloatToPdfX(x), FloatToPdfY(y)); }
  void LineToFloat(float x, float y) { LineTo(FloatToPdfX(x), FloatToPdfY(y)); }
  void RoundRectInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy);
  // A device rectangle's corners; right and bottom are the last pixels inside it.
  TPdfRect BoxToPdfRect(const vyk::TRect& rect, bool normalize) const;
  static void NormalizePdfRect(TPdfRect& rect);
  static void NormalizeRect(vyk::TRect& rect);
  // The elliptic arc of the box centred at (centerx, centery) between the rays through
  // the start and the end, drawn as the arc builder's commands; a position command
  // stores its rounded point into position.
  void ArcInt(int32_t centerx, int32_t centery, int32_t width, int32_t height, int32_t startx, int32_t starty,
              int32_t endx, int32_t endy, bool clockwise, int32_t kind, vyk::TPoint& position);

  // --- fonts and text (PdfCanvasText.cpp) ---
  // Selects the font at that size on the page (nothing when it already is); raises
  // EPdfInvalidValue "SetFontSize" outside 0 to 2000.
  void SetPDFFont(TPdfFont* AFont, float ASize);
  void SetFontAndSize(std::string_view fontshortcut, float size);
  // A standard or installed font for the name, selected unless AForceTTF (an index of
  // the installed families) is given; none when nothing answers to the name.
  TPdfFont* SetFont(std::string_view AName, float ASize, uint8_t AStyle = 0, int32_t ACharSet = -1,
                    int32_t AForceTTF = -1, bool AIsFixedWidth = false);
  // The font of a logical description (a metafile's); bit 0 of PitchAndFamily set marks
  // a variable-pitch font.
  TPdfFont* SetFont(const TPdfLogFont& ALogFont, uint8_t PitchAndFamily, float ASize);
  // Text state; each writes only when the value changes.
  void SetCharSpace(float charSpace);
  void SetWordSpace(float wordSpace);
  void SetLeading(float leading);
  void SetHorizontalScaling(float hScaling);
  void SetTextRenderingMode(TTextRenderingMode mode);
  void SetTextRise(int16_t rise);
  void MoveTextPoint(float tx, float ty);
  void MoveToNextLine();
  void SetTextMatrix(float a, float b, float c, float d, float x, float y);
  // A text object; AText (the text it will show) feeds the East Asian census and tells
  // whether synthetic bold is wanted.
  void BeginText(std::u16string_view AText = {});
  void EndText();
  // Closes the text object and opens another for AText, which the census has seen.
  void ReopenText(std::u16string_view AText);
  void TextOut(float X, float Y, std::string_view Text);
  void TextOutW(float X, float Y, std::u16string_view Text);
  // Text whose character i (from the second) starts Shifts[i] page units after the end
  // of the one before, in one text object: plain text of the font's own face as one
  // glyph run with the shifts as adjustments, other text run by run between shifts.
  void TextOutSpaced(float X, float Y, std::u16string_view Text, std::span<const float> Shifts);
  // 8-bit text of the document's code page.
  void ShowText(std::string_view Text, bool NextLine = false);
  void ShowText(std::u16string_view Text, bool NextLine = false);
  // Glyph indexes of the page's font, with their advances (1/1000 em) when placed.
  void ShowGlyph(std::span<const uint16_t> Glyphs);
  void ShowGlyphPlaced(std::span<const uint16_t> Glyphs, std::span<const int32_t> Advances);
  float TextWidth(std::string_view Text) const;
  int32_t MeasureText(std::string_view Text, float Width) const;
  float UnicodeTextWidth(std::u16string_view Text);
  void TextRect(const TPdfRect& ARect, std::string_view Text, TPdfAlignment Alignment, bool Clipping);
  void MultilineTextRect(const TPdfRect& ARect, std::string_view Text, bool WordWrap);
  // The next word from Index: up to and with the first blank or CR LF; Index moves on.
  static std::string GetNextWord(std::string_view S, size_t& Index);
  // The font among the page's, the fallbacks, the astral and emoji fonts that has a
  // glyph for the code point. MainFont is a WinAnsi face.
  bool RouteCodePoint(uint32_t CodePoint, TPdfFontTrueType* MainFont, TPdfRouteMode Mode,
                      TPdfGlyphRouteResult& Result);
  // The WinAnsi face of the first family of the fallback list of Context's script,
  // other than MainFont's, that has a glyph for CodePoint; none when none has. Common
  // characters (punctuation, digits) the main face lacks are best taken from a face of
  // the script around them.
  TPdfFontTrueType* ContextFallBackFace(uint32_t Context, uint32_t CodePoint, TPdfFontTrueType* MainFont);
  // The WinAnsi face of the colour face layout measures an emoji cluster in (the face
  // fontconfig gives it), when the document has no emoji family of its own; none for
  // other clusters, or when fallback is off or the family is not installed.
  TPdfFontTrueType* EmojiFallBackFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont);
  // The colour face of an emoji cluster in emoji presentation that MainFont, a face
  // without colour, has plain glyphs for: the document's emoji family, else the face
  // above; none for other clusters.
  TPdfFontTrueType* EmojiPresentationFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont);
  // The WinAnsi face of the installed face fontconfig gives a cluster (as layout's font
  // links do), for one no face of the document's lists holds, such as a symbol font's
  // private codes; none when fallback is off, no other face holds it, or it is the main.
  TPdfFontTrueType* InstalledFallBackFace(std::u16string_view Cluster, TPdfFontTrueType* MainFont);
  // Synthetic bold: a stroke of the fill colour around the glyphs of a bold face that
  // has no bold of its own.
  bool NeedFakeBold(std::u16string_view Text);
  void ApplyFakeBold();
  bool FakeBoldWrap() const { return fFakeBoldWrap; }
  bool FakeBoldOn() const { return fFakeBoldOn; }

  // Replays an enhanced metafile through PdfMetaFileReplay.
  void RenderMetaFile(std::span<const uint8_t> MetaFile, const TPdfMetaFileReplayArgs& Args);

  // The mapping a metafile replay keeps here as it goes.
  float FFactorX, FFactorY;
  float FOffsetX = 0, FOffsetY = 0;
  float FOffsetXDef = 0, FOffsetYDef = 0;
  float FWorldFactorX = 1, FWorldFactorY = 1;
  float FWorldOffsetX = 0, FWorldOffsetY = 0;
  float FAngle = 0, FWorldCos = 1, FWorldSin = 0;
  float FDevScaleX = 1, FDevScaleY = 1;
  vyk::TPoint FWinSize{1, 1}, FViewSize{1, 1};
  vyk::TPoint FWinOrg{}, FViewOrg{};
  int32_t FMappingMode = 1;
  vyk::TRect FEmfBounds{};
  vyk::TPoint FPrinterPxPerInch{};

  bool RightToLeftText() const { return fRightToLeftText; }
  void SetRightToLeftText(bool Value) { fRightToLeftText = Value; }
  TPdfCanvasRenderMetaFileTextPositioning UseMetaFileTextPositioning() const { return fUseMetaFileTextPositioning; }
  void SetUseMetaFileTextPositioning(TPdfCanvasRenderMetaFileTextPositioning Value) {
    fUseMetaFileTextPositioning = Value;
  }
  TPdfCanvasRenderMetaFileTextClipping UseMetaFileTextClipping() const { return fUseMetaFileTextClipping; }
  void SetUseMetaFileTextClipping(TPdfCanvasRenderMetaFileTextClipping Value) { fUseMetaFileTextClipping = Value; }
  float KerningHScaleBottom() const { return fKerningHScaleBottom; }
  void SetKerningHScaleBottom(float Value) { fKerningHScaleBottom = Value; }
  float KerningHScaleTop() const { return fKerningHScaleTop; }
  void SetKerningHScaleTop(float Value) { fKerningHScaleTop = Value; }

 protected:
  // The writer of the content stream, or none.
  TPdfWrite* Out() const;
  void RegisterXObjectOnPage(std::string_view AXObjectName);
  // Records a new fill for synthetic bold's stroke.
  void TrackFill(uint8_t Kind, TPdfColor RGB, int32_t C, int32_t M, int32_t Y, int32_t K);
  // A bare operator ("S\n" ...).
  void Operator(std::string_view Text);

  TPdfStream* FContents = nullptr;
  TPdfPage* FPage = nullptr;
  TPdfDictionary* FPageFontList = nullptr;
  TPdfDocument* FDoc;
  float FFactor;
  bool FNewPath = false;
  bool fRightToLeftText = false;
  TPdfCanvasRenderMetaFileTextPositioning fUseMetaFileTextPositioning = tpSetTextJustification;
  TPdfCanvasRenderMetaFileTextClipping fUseMetaFileTextClipping = tcClipReference;
  float fKerningHScaleBottom = 99.0f;
  float fKerningHScaleTop = 101.0f;
  // Synthetic bold of the text operations.
  bool fFakeBoldWrap = false;
  bool fFakeBoldOn = false;
  float fFakeBoldWidth = 0;
  float fTextMatrixScale = 1;
  TPdfTextState fFakeBoldSaved;
  // The last name resolved through the substitute chain, and its installed index.
  std::string FPreviousRasterFontName;
  int32_t FPreviousRasterFontIndex = -1;

 private:
  void OpenTextObject(std::u16string_view Text);
  void CloseTextObject();
  bool RouteBmpChar(char16_t Ch, TPdfFontTrueType* MainFont, TPdfRouteMode Mode, TPdfGlyphRouteResult& Result);
  bool RouteAstralChar(uint32_t CodePoint, TPdfFontTrueType* MainFont, TPdfRouteMode Mode,
                       TPdfGlyphRouteResult& Result);
  TPdfFontTrueType* FallBackFont(int32_t Index, uint8_t Style);
};

}  // namespace tarnel
