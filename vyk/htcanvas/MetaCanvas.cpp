#include "vyk/htcanvas/MetaCanvas.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Running headers and footers print it where the page count goes.
constexpr std::u16string_view kPageCountPlaceholder = u"$$|$#";

bool SameBox(const TRectF& A, const TRectF& B) {
  return HtNearlyEqual(A.Left, B.Left) && HtNearlyEqual(A.Top, B.Top) && HtNearlyEqual(A.Right, B.Right) &&
         HtNearlyEqual(A.Bottom, B.Bottom);
}

// ALength characters of s from AFirstChar (1-based), cut to the text.
String SubText(const String& s, int32_t AFirstChar, int32_t ALength) {
  const size_t start = static_cast<size_t>(std::max(AFirstChar, 1) - 1);
  if (start >= s.size()) return {};
  return s.substr(start, static_cast<size_t>(ALength));
}

// The last record is exactly a TRec (not a subclass), of class Class, with the same
// text, the same font object and nearly the same box: the call repeats it.
template <class TRec>
bool RepeatsLast(const THtMetaList* List, THtMetaRecClass Class, const String& Text, const THtFont* Font,
                 const TRectF& R) {
  if (!List || List->Count() == 0) return false;
  const THtMetaCanvasRec* last = List->GetRec(List->Count() - 1);
  if (!last || last->RecClass() != Class) return false;
  const auto* prev = static_cast<const TRec*>(last);
  return prev->Font == Font && prev->Text == Text && SameBox(prev->R, R);
}

}  // namespace

void HtReplacePageCount(String& Text, TSingleArray* Spacing, std::u16string_view Count) {
  if (Text.find(kPageCountPlaceholder) == String::npos) return;
  const size_t marker = kPageCountPlaceholder.size();
  const bool spaced = Spacing && !Spacing->empty();
  String out;
  TSingleArray spacing;
  // An entry goes with its character; text past the array's end keeps having none.
  const auto keep = [&](size_t Index) {
    if (spaced && Index < Spacing->size()) spacing.push_back((*Spacing)[Index]);
  };
  for (size_t i = 0; i < Text.size();) {
    if (Text.compare(i, marker, kPageCountPlaceholder) == 0) {
      // The count's characters take the spacing of the marker's, in order.
      for (size_t k = 0; k < Count.size(); ++k) {
        out += Count[k];
        keep(i + std::min(k, marker - 1));
      }
      i += marker;
    } else {
      out += Text[i];
      keep(i);
      ++i;
    }
  }
  Text = std::move(out);
  if (spaced) *Spacing = std::move(spacing);
}

// --- pages ---

HT_PAGE_CLASS_IMPL(THtPageMeta, THtPage);

THtPageMeta::THtPageMeta(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI)
    : THtPage(AWidthMM, AHeightMM, ANumber, ADPI), Meta(std::make_unique<THtMetaList>(true)) {
  Meta->Page = Number - 1;
}

THtPageMeta::~THtPageMeta() = default;

THtImage* THtPageMeta::AsImage(int32_t, int32_t DPI) {
  if (DPI == 0) DPI = 96;
  auto* image = new THtImage();
  image->Width = HtPagePixels(WidthMM, DPI);
  image->Height = HtPagePixels(HeightMM, DPI);
  image->Loaded = true;
  image->Recording = Meta.get();
  image->RecordingShared = true;
  image->IsVector = true;
  return image;
}

THtBytes THtPageMeta::AsMetaFileBytes() { return {}; }

// --- class-level operations ---

THtCanvasClass THtMetaCanvasClassInfo::RefCanvas() const { return HtReferenceCanvasClass(&THtMetaCanvas::ClassInfo); }

THtPageClass THtMetaCanvasClassInfo::PageClass() const { return &THtPageMeta::ClassInfo; }

THtCanvasFlags THtMetaCanvasClassInfo::GetFlags() const {
  THtCanvasFlags flags = RefCanvas()->GetFlags();
  flags.Exclude(hcfNeedBuffer);
  flags.Exclude(hcfSupportsTextLayouts);
  return flags;
}

// --- the canvas ---

HT_CANVAS_CLASS_IMPL(THtMetaCanvas, THtCanvas, THtMetaCanvasClassInfo);

THtMetaCanvas::THtMetaCanvas() = default;

THtMetaCanvas::~THtMetaCanvas() {
  // Sheets share the pages' records: they go first.
  Multipages.clear();
  FSheetRecords.clear();
  FList = nullptr;
}

THtMetaCanvasRec* THtMetaCanvas::AddRec(THtMetaCanvasRec* ARec) {
  std::unique_ptr<THtMetaCanvasRec> rec(ARec);
  // Drawing needs a list: one of BeginScene, of Meta, or of the current page.
  if (!FList) throw platform::EAssertionFailed();
  FList->Add(rec.get());
  return rec.release();
}

void THtMetaCanvas::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  if (!FList) {
    if (!FOwnedList) FOwnedList = std::make_unique<THtMetaList>(true);
    FList = FOwnedList.get();
  }
  if (!HtNearlyEqual(AScene.Scale, 1)) ScaleTransform(AScene.Scale, AScene.Scale);
  const auto left = static_cast<float>(AScene.ViewPort.Left);
  const auto top = static_cast<float>(AScene.ViewPort.Top);
  if (!HtNearlyEqual(left, 0) || !HtNearlyEqual(top, 0)) TranslateTransform(left, top);
}

void THtMetaCanvas::SaveState() {
  THtCanvas::SaveState();
  AddRec(new THtMetaStateRec(true));
}

void THtMetaCanvas::RestoreState() {
  THtCanvas::RestoreState();
  AddRec(new THtMetaStateRec(false));
}

void THtMetaCanvas::IntersectClip(const TRectF& R) { AddRec(new THtMetaClipRec(R, nullptr)); }

void THtMetaCanvas::IntersectClip(THtPath* ClipPath) { AddRec(new THtMetaClipRec(TRectF{}, ClipPath)); }

void THtMetaCanvas::DrawPath(THtPen* Pen, THtPath* Path) { AddRec(new THtMetaPathRec(Path, nullptr, Pen, false)); }

void THtMetaCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  AddRec(new THtMetaPathRec(Path, Brush, nullptr, true));
}

void THtMetaCanvas::StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) {
  AddRec(new THtMetaPathRec(Path, Brush, Pen, false));
}

void THtMetaCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  AddRec(new THtMetaLineRec(Pen, x1, y1, x2, y2));
}

void THtMetaCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  AddRec(new THtMetaEllipseRec(X, Y, w, h, Brush, nullptr));
}

void THtMetaCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  AddRec(new THtMetaEllipseRec(X, Y, w, h, nullptr, Pen));
}

void THtMetaCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  AddRec(new THtMetaRectRec(X, Y, w, h, Brush, nullptr));
}

void THtMetaCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  AddRec(new THtMetaRectRec(X, Y, w, h, nullptr, Pen));
}

void THtMetaCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  auto* rec = static_cast<THtMetaRectRec*>(
      AddRec(new THtMetaRectRec(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, nullptr, Pen)));
  rec->Rx = RadiusX;
  rec->Ry = RadiusY;
  rec->Rounded = true;
}

void THtMetaCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  auto* rec = static_cast<THtMetaRectRec*>(
      AddRec(new THtMetaRectRec(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Brush, nullptr)));
  rec->Rx = RadiusX;
  rec->Ry = RadiusY;
  rec->Rounded = true;
}

void THtMetaCanvas::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                               int32_t AFirstChar, int32_t ALength) {
  if (ALength < 0) ALength = static_cast<int32_t>(s.size());
  if (ALength <= 0) return;
  if (TextStyle.Opacity == 0 || (TextStyle.Color >> 24) == 0) return;
  String text = SubText(s, AFirstChar, ALength);
  if (RepeatsLast<THtMetaTextRec>(FList, THtMetaRecClass::Text, text, Font, R)) return;
  AddRec(new THtMetaTextRec(std::move(text), R, Font, TextStyle));
}

void THtMetaCanvas::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                 std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke,
                                 int32_t AFirstChar, int32_t ALength) {
  if (ALength < 0) ALength = static_cast<int32_t>(s.size());
  if (ALength <= 0) return;
  if (TextStyle.Opacity == 0) return;
  String text = SubText(s, AFirstChar, ALength);
  if (RepeatsLast<THtMetaTextExRec>(FList, THtMetaRecClass::TextEx, text, Font, R)) return;
  // The record keeps the spacing of its own text, which replays from its first character.
  const size_t skipped = std::min(static_cast<size_t>(std::max(AFirstChar, 1) - 1), ASpacing.size());
  AddRec(new THtMetaTextExRec(std::move(text), R, Font, TextStyle, ASpacing.subspan(skipped), AFill, AStroke));
}

void THtMetaCanvas::DrawLink(const TRectF& R, const String& Href, bool IsAnchor) {
  AddRec(new THtMetaLinkRec(R, Href, IsAnchor));
}

void THtMetaCanvas::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  AddRec(new THtMetaShadowRec(Path, Props));
}

void THtMetaCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  const TRectF source{0, 0, Image ? static_cast<float>(Image->Width) : 0, Image ? static_cast<float>(Image->Height) : 0};
  AddRec(new THtMetaImageRec(Image, source, R, Opacity));
}

void THtMetaCanvas::FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                              TElementBackground* Background, float Opacity, float Radius) {
  AddRec(new THtMetaFillImageRec(R, Image, OriginDeltaX, OriginDeltaY, Background, Opacity, Radius));
}

void THtMetaCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  AddRec(new THtMetaMatrixRec(M));
  THtCanvas::MatrixTransform(M, Add);
}

// --- paging ---

void THtMetaCanvas::ForgetListOfPage(int32_t Index) {
  auto* page = dynamic_cast<THtPageMeta*>(fPages[static_cast<size_t>(Index)].get());
  if (page && FList == page->Meta.get()) FList = nullptr;
}

void THtMetaCanvas::BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, TCSSOrientation AOrientation) {
  // The old pages go, and the sheets that share their records.
  Multipages.clear();
  FSheetRecords.clear();
  for (int32_t i = 0; i < PageCount(); ++i) ForgetListOfPage(i);
  THtCanvas::BeginPaging(APageWidthMM, APageHeightMM, ADPI, AOrientation);
}

void THtMetaCanvas::EndPaging() {
  THtCanvas::EndPaging();
  const String count = platform::Utf8ToString(std::to_string(PageCount()));
  // Deliberately every text record, text-ex records included: a footer drawn with a
  // fill or a stroke needs the count too.
  for (int32_t i = 0; i < PageCount(); ++i) {
    auto* page = dynamic_cast<THtPageMeta*>(GetPage(i));
    if (!page) continue;
    THtMetaList& list = *page->Meta;
    for (int32_t j = 0; j < list.Count(); ++j) {
      THtMetaCanvasRec* rec = list.GetRec(j);
      if (!rec || !rec->IsText()) continue;
      auto* text = static_cast<THtMetaTextRec*>(rec);
      auto* ex = rec->RecClass() == THtMetaRecClass::TextEx ? static_cast<THtMetaTextExRec*>(rec) : nullptr;
      HtReplacePageCount(text->Text, ex ? &ex->Spacing : nullptr, count);
    }
  }
}

void THtMetaCanvas::NewPage(TCSSOrientation Orientation) {
  THtCanvas::NewPage(Orientation);
  auto* page = dynamic_cast<THtPageMeta*>(fPages.back().get());
  FList = page ? page->Meta.get() : nullptr;
}

void THtMetaCanvas::DeleteLastPage() {
  if (PageCount() == 0) return;
  // Sheets may hold the page's records.
  Multipages.clear();
  FSheetRecords.clear();
  ForgetListOfPage(PageCount() - 1);
  THtCanvas::DeleteLastPage();
}

void THtMetaCanvas::AddPages(THtMetaCanvas* Source) {
  if (!Source || Source == this) return;
  // Checked before anything moves: a failed call leaves both canvases as they were.
  for (int32_t i = 0; i < Source->PageCount(); ++i)
    if (!dynamic_cast<THtPageMeta*>(Source->fPages[static_cast<size_t>(i)].get())) throw EInvalidCast();
  Source->Multipages.clear();
  Source->FSheetRecords.clear();
  for (auto& page : Source->fPages) {
    static_cast<THtPageMeta*>(page.get())->Meta->Unify();
    if (Source->FList == static_cast<THtPageMeta*>(page.get())->Meta.get()) Source->FList = nullptr;
    fPages.push_back(std::move(page));
  }
  Source->fPages.clear();
}

void THtMetaCanvas::SavetoPDFStream(platform::TStream& AStream) {
  THtPagedExporterClass exporterClass = THtPagedExporter::FindExporter(u"PDF");
  if (!exporterClass)
    throw platform::Exception(std::string_view("PDF exporter not registered (add httarnel unit into project)"));
  std::unique_ptr<THtPagedExporter> exporter(exporterClass->Create());
  ExportTo(exporter.get());
  exporter->SavetoStream(AStream);
}

}  // namespace vyk
