// THtTarnelExport, the paged exporter registered for "PDF": it replays the library's
// recorded pages onto the pages of a TPdfDocument and writes the file. Recorded
// coordinates are CSS pixels; each page starts with one transformation from pixels to
// points with the y axis turned downwards, so drawing passes the recorded numbers on
// unchanged. Links, which live outside the content, are the one place that converts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnel/PdfTypes.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {
class THtBrush;
class THtPen;
class THtMetaCanvasRec;
class THtMetaList;
class THtMetaPathRec;
class THtMetaImageRec;
class THtMetaTextRec;
class THtMetaTextExRec;
class THtMetaLinkRec;
class THtMetaFillImageRec;
class THtMetaShadowRec;
class THtCustomPath;
class THtPath;
}  // namespace vyk

namespace tarnel {

class TPdfDictionary;
class TPdfDocument;
class TPdfFont;
class TPdfFontTrueType;
class TPdfPage;
class TPdfStream;

class THtTarnelExport : public vyk::THtPagedExporter {
  HT_PAGED_EXPORTER_CLASS(THtTarnelExport)

 public:
  THtTarnelExport() = default;
  ~THtTarnelExport() override;

  static platform::String FileFormat() { return u"PDF"; }

  void BeginDocument() override;
  void EndDocument() override;
  // Draws the page whatever the base answers; false means the export's time budget is
  // spent.
  bool RenderPage(vyk::THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) override;
  // Raises "PDF Document not created" before BeginDocument.
  void SavetoStream(platform::TStream& AStream) override;

  virtual void ApplyBrushAndPen(const vyk::THtBrush* Brush, uint32_t BrushColor, const vyk::THtPen* Pen,
                                uint32_t PenColor, float PenWidth);
  virtual void DrawPathRec(vyk::THtMetaPathRec* Rec);
  virtual void DrawImageRec(vyk::THtMetaImageRec* Rec);
  virtual void DrawTextRec(vyk::THtMetaTextRec* Rec);
  virtual void AddLinkRec(vyk::THtMetaLinkRec* Rec);
  virtual void DrawImageFromRec(vyk::THtMetaFillImageRec* Rec);

  // The document being built (none before BeginDocument), for callers that set it up
  // further before the pages come.
  TPdfDocument* PDF() const { return FPDF.get(); }
  // Pages rendered so far.
  int32_t PageIndex() const { return FPageIndex; }

  // Pixels per inch of the recorded pages.
  int32_t SourceDPI = 96;

  // The brush is a gradient drawn as a shading (FillGradient).
  static bool IsShadedBrush(const vyk::THtBrush* Brush);

 protected:
  void ReplayRecords(vyk::THtMetaList* List);
  // A state record: the canvas's state and the current matrix saved or given back (with
  // the last run's font selected again).
  void SaveState();
  void RestoreState();
  // A record the table has no row for, drawn onto a recording canvas and replayed.
  void DrawOtherRec(vyk::THtMetaCanvasRec* Rec);
  void DrawTextExRec(vyk::THtMetaTextExRec* Rec);
  // A box shadow: its shape filled in its colour (blurred through a soft-masked picture),
  // outside the box for an outer shadow, inside it for an inset one.
  void DrawShadowRec(vyk::THtMetaShadowRec* Rec);
  // The figures of a recorded path appended to the current PDF path.
  void AddPathFigures(const vyk::THtCustomPath& Path);
  // Intersects the clip with the path's inside.
  void ClipToPath(const vyk::THtPath& Path);
  // "GS0", the fully opaque state, on the current page.
  void AddOpaqueState();
  // The page's state of these alphas, made once per page; empty without resources.
  std::string AlphaStateName(uint8_t FillAlpha, uint8_t StrokeAlpha);
  void SelectAlpha(uint8_t FillAlpha, uint8_t StrokeAlpha);
  void ResetAlpha();
  // A PDF/A document has no transparency.
  bool NoTransparency() const;

  std::unique_ptr<TPdfDocument> FPDF;
  TPdfPage* FPage = nullptr;
  vyk::THtMetaTextRec* FLastTextRec = nullptr;
  int32_t FImgCounter = 0;
  // Saved matrices (none: the identity) and the product since the page began.
  std::vector<std::optional<vyk::THtMatrixData>> FMatrixStack;
  std::optional<vyk::THtMatrixData> FCurrentMatrix;
  // XObject names of the pictures written, by the picture object's identity.
  std::map<std::string, std::string> FImageDictionary;
  int32_t FPageIndex = 0;
  // Numbers the graphics-state resources across the whole document.
  int32_t gindex = 0;
  std::vector<uint16_t> FAlphaKeys;
  std::vector<std::string> FAlphaNames;
  // The fonts the runs' families and styles resolved to, so that a family met before
  // is selected again without being looked up; valid while the document's list of
  // families keeps its length.
  struct TSelectedFont {
    platform::String Name;
    uint8_t Style;
    TPdfFont* Font;
  };
  std::vector<TSelectedFont> FSelectedFonts;
  size_t FSelectedFontsFamilies = 0;
  // The document's own faces (web fonts), by face and style: drawn and embedded as
  // they are, whatever the installed families.
  std::map<std::pair<const void*, uint8_t>, TPdfFontTrueType*> FDocumentFonts;

  // The filled outline of the current path painted with a gradient brush as a shading,
  // clipped to it (Bounds: the outline's bounds); false, with nothing written, when the
  // brush is no gradient that a shading draws, so the caller fills with its colour.
  // StopAlphas false: the stops' alphas are left out (the highest stands for all), for
  // a caller that shows the shading through a soft mask of its own.
  bool FillGradient(const vyk::THtBrush* Brush, bool EvenOdd, const vyk::TRectF& Bounds, bool StopAlphas = true);
  // The pen's width, joins, caps and dashes as the stroke's.
  void ApplyPenShape(const vyk::THtPen* Pen, float PenWidth);
  // A stroke painted with a gradient: BeginStrokeMask sends the canvas into a mask form
  // and sets the pen there; the caller writes and strokes the path; EndStrokeMask takes
  // the canvas back to the page and paints the brush's shading through the mask over the
  // path's Bounds.
  struct TStrokeMask {
    TPdfStream* Form = nullptr;
    // What the canvas drew into before: the page, its fonts and its content stream.
    TPdfPage* Page = nullptr;
    TPdfDictionary* FontList = nullptr;
    TPdfStream* Contents = nullptr;
  };
  TStrokeMask BeginStrokeMask(const vyk::THtPen* Pen);
  void EndStrokeMask(const TStrokeMask& Mask, const vyk::THtBrush* Brush, const vyk::THtPen* Pen,
                     const vyk::TRectF& Bounds);

 private:
  // An ExtGState named Name with these alphas in the page's resources.
  bool AddGraphicsState(const std::string& Name, double FillAlpha, double StrokeAlpha);
  // The same, answering the state (none without resources).
  TPdfDictionary* AddGraphicsStateDict(const std::string& Name, double FillAlpha, double StrokeAlpha);
  // A shading's geometry in its brush's space and the brush's matrix.
  struct TGradientGeometry {
    bool Radial = false;
    // Start and end point (linear), focal point and centre (radial).
    double Coords[4] = {0, 0, 0, 0};
    double Radius = 0;
    vyk::THtMatrixData Matrix;
  };
  static bool GradientGeometry(const vyk::THtBrush* Brush, TGradientGeometry& G);
  TPdfDictionary* NewShading(const TGradientGeometry& G, const std::string& Function, bool Gray);
  std::string AddShadingResource(TPdfDictionary* Resources, TPdfDictionary* Shading);
  // Selects a soft mask of the stops' alphas over Bounds (user space; M the brush's matrix).
  void SelectSoftMask(const TGradientGeometry& G, const std::string& AlphaFunction, const vyk::THtMatrixData& M,
                      const vyk::TRectF& Bounds);
  int32_t FShadingCounter = 0;
  // XObject names of the blurred shadows written, by their look.
  std::map<std::string, std::string> FShadowImages;
  // Records drawn by DrawOtherRec whose own drawing holds such records again.
  static constexpr int32_t kMaxOtherRecordDepth = 8;
  int32_t FOtherDepth = 0;
  void DrawPictureRecording(vyk::THtMetaImageRec* Rec, vyk::THtMetaList* Recording);
  void Decoration(const vyk::THtMetaTextRec* Rec, uint32_t Color, uint8_t Alpha, float Y);
  void SelectFont(const vyk::THtMetaTextRec* Rec);
  // How a run is painted: filled, stroked, or both.
  struct TTextPaint {
    uint32_t Fill = 0;
    uint8_t FillAlpha = 255;
    uint32_t Stroke = 0;
    uint8_t StrokeAlpha = 255;
    float StrokeWidth = 1;
    TTextRenderingMode Mode = trFill;
  };
  // The run at its place, with its underline and strike-out.
  // Shifts: the record's spacing, the shift before each character after the first.
  void DrawTextRun(vyk::THtMetaTextRec* Rec, const TTextPaint& Paint, std::span<const float> Shifts = {});
};

// "4.0000" gives "4", "2.5000" gives "2.5".
std::string FormatDashNumber(double Value);
// An SVG stroke whose cap or join is not the first value, or that has its own dashes.
bool PenNeedsOwnState(const vyk::THtPen* Pen);
uint8_t AlphaOfColor(uint32_t Color, float Opacity);
uint8_t AlphaOfOpacity(float Opacity);

// Start-up: registers the exporter for "PDF".
void InitializeHtTarnelExport();

}  // namespace tarnel
