// THtMetaCanvas: the canvas that draws nothing. Every drawing call becomes a record in
// its current list; text is measured and fonts are found through the reference canvas
// class, so a document lays out on it as on a screen canvas. Paged, it keeps one list
// per page (THtPageMeta) and hands the pages to a paged exporter (`ExportTo`,
// MetaCanvasExport.cpp); unpaged, it records one scene into a single list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/RefCanvasClass.h"

namespace vyk {

class THtMetaTextRec;

// Every page-count marker "$$|$#" of Text replaced by Count. Spacing (one entry a
// character, possibly fewer), when given, follows the characters it belongs to: the
// count's characters take the marker's entries in order.
void HtReplacePageCount(String& Text, TSingleArray* Spacing, std::u16string_view Count);

// One page of a recording canvas with its records.
class THtPageMeta : public THtPage {
  HT_PAGE_CLASS(THtPageMeta)
 public:
  // An owning list whose Page is Number - 1.
  THtPageMeta(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI);
  ~THtPageMeta() override;

  // A picture that draws by playing Meta; the page must outlive it.
  THtImage* AsImage(int32_t AWidth, int32_t DPI) override;
  // Empty.
  THtBytes AsMetaFileBytes() override;
  // Nothing here; back ends drop what they made of the page.
  virtual void ClearCache() {}

  std::unique_ptr<THtMetaList> Meta;
};

// The class-level operations: the reference canvas class's answers, except the page
// class and the flags.
class THtMetaCanvasClassInfo : public THtRefCanvasClassInfo {
 public:
  using THtRefCanvasClassInfo::THtRefCanvasClassInfo;

  // HtRefCanvasClass when set, else HtDefaultCanvasClass, else the base canvas; never
  // a recording canvas class, which would ask itself. Looked up on every call.
  THtCanvasClass RefCanvas() const override;
  THtPageClass PageClass() const override;
  // The reference class's flags without hcfNeedBuffer and hcfSupportsTextLayouts.
  THtCanvasFlags GetFlags() const override;
};

// How an export ended.
enum class THtExportResult : uint8_t {
  // Every page (or sheet) was rendered.
  Complete,
  // The exporter declined a page.
  Stopped,
  // The export time budget ran out: the pages rendered so far are kept.
  OutOfTime,
};

class THtMetaCanvas : public THtCanvas {
  HT_CANVAS_CLASS(THtMetaCanvas, THtMetaCanvasClassInfo)
 public:
  THtMetaCanvas();
  // Frees its own list, then (inherited) the pages with theirs.
  ~THtMetaCanvas() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle, int32_t AFirstChar,
                  int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
  void DrawLink(const TRectF& R, const String& Href, bool IsAnchor) override;
  void DrawShadow(THtPath* Path, const THtShadowProps& Props) override;
  // The image is borrowed by the record, not copied.
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                 TElementBackground* Background, float Opacity, float Radius) override;
  // Records M (whether it adds or replaces), then applies it.
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, TCSSOrientation AOrientation) override;
  // Puts the page count in place of "$$|$#" in every text record.
  void EndPaging() override;
  // The new page's list becomes the current one.
  void NewPage(TCSSOrientation Orientation) override;
  // A current list that goes with the page is let go: start a page before drawing again.
  void DeleteLastPage() override;
  // Exports through the exporter registered for "PDF".
  void SavetoPDFStream(platform::TStream& AStream) override;

  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;

  // The current list: where records go.
  THtMetaList* Meta() const { return FList; }
  // A list of the caller's own, which the canvas does not free.
  void SetMeta(THtMetaList* Value) { FList = Value; }
  // The canvas made the current list itself.
  bool OwnsList() const { return FList && FList == FOwnedList.get(); }

  // Moves every page of Source (each must be a THtPageMeta) to the end of this canvas's
  // pages, each list unified first; Source is left without pages. Raises EInvalidCast
  // on a page of another class, before anything moves.
  void AddPages(THtMetaCanvas* Source);
  // Hands the pages (or n-up sheets) to AExporter, MetaCanvasExport.cpp.
  THtExportResult ExportTo(THtPagedExporter* AExporter);

  // A canvas reference for callers; no operation here uses it.
  THtCanvas* FCanvas = nullptr;
  // The sheets of the last n-up export; their own records are kept in FSheetRecords.
  std::vector<std::unique_ptr<THtMetaList>> Multipages;
  // Page indexes (0-based) in export and print order; empty means page order.
  std::vector<int32_t> PrintOrder;

 protected:
  // Appends ARec to the current list; without one it raises EAssertionFailed.
  THtMetaCanvasRec* AddRec(THtMetaCanvasRec* ARec);

 private:
  void BuildSheets();
  void ForgetListOfPage(int32_t Index);

  THtMetaList* FList = nullptr;
  // The list BeginScene made; freed once, with the canvas.
  std::unique_ptr<THtMetaList> FOwnedList;
  // The save, matrix and restore records the sheets hold around each page's records.
  std::vector<std::unique_ptr<THtMetaCanvasRec>> FSheetRecords;
};

}  // namespace vyk
