#include "vyk/htcanvas/Canvas.h"

#include <cmath>
#include <mutex>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/FontService.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htdictionary.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

namespace {

// Written once by the font module's start-up, released at shut-down.
std::shared_ptr<IHtFontService>& FontServiceSlot() {
  static std::shared_ptr<IHtFontService> service;
  return service;
}

std::mutex& FontServiceMutex() {
  static std::mutex m;
  return m;
}

// A temporary path of the canvas's path class for the default shapes.
std::unique_ptr<THtPath> NewShapePath(const THtCanvas& Canvas) {
  return std::unique_ptr<THtPath>(Canvas.ClassType()->PathClass()->Create(false));
}

bool OverlapsF(const TRectF& A, const TRectF& B) {
  return A.Left < B.Right && A.Right > B.Left && A.Top < B.Bottom && A.Bottom > B.Top;
}

}  // namespace

constinit const THtCanvasClassOf<THtCanvas> THtCanvas::ClassInfo{"THtCanvas", nullptr};

constinit THtCanvasClass HtDefaultCanvasClass = nullptr;
constinit THtCanvasClass HtRefCanvasClass = nullptr;

THtCanvas::THtCanvas() { Scene.Scale = 1; }

THtCanvas::~THtCanvas() = default;

// --- scenes and state ---

THtPage* THtCanvas::GetPage(int32_t Index) { return fPages.at(static_cast<size_t>(Index)).get(); }

void THtCanvas::BeginScene(const THtCanvasScene& AScene) {
  Scene = AScene;
  FStateStackIndex = -1;
  FCurrentMatrix.Reset();
  FReverseMatrix.Reset();
  InitialMatrix.Reset();
  RootMatrix.Reset();
  RootMatrix.Translate(static_cast<float>(Scene.ViewPort.Left) + Scene.OffsetX,
                       static_cast<float>(Scene.ViewPort.Top) + Scene.OffsetY);
  if (!HtNearlyEqual(Scene.Scale, 1)) RootMatrix.Scale(Scene.Scale, Scene.Scale);
  const int64_t dx = -int64_t{HtRoundToInt(Scene.ScrollX)};
  const int64_t dy = -int64_t{HtRoundToInt(Scene.ScrollY)};
  if (dx == 0 && dy == 0) return;
  // Each update rectangle stretches over the strip the scroll uncovers.
  for (TRect& u : Scene.UpdateRects) {
    if (dx > 0)
      u.Right = static_cast<int32_t>(std::min<int64_t>(Scene.ViewPort.Right, u.Right + dx));
    else
      u.Left = static_cast<int32_t>(std::max<int64_t>(0, u.Left + dx));
    if (dy > 0)
      u.Bottom = static_cast<int32_t>(std::min<int64_t>(Scene.ViewPort.Bottom, u.Bottom + dy));
    else
      u.Top = static_cast<int32_t>(std::max<int64_t>(0, u.Top + dy));
  }
}

void THtCanvas::CachedDraw(void*, const TRectF&, float, float, uint32_t, float) {}

void THtCanvas::SaveState() {
  if (FStateStackIndex >= static_cast<int32_t>(FStateStack.size()) - 1) FStateStack.emplace_back();
  ++FStateStackIndex;
  FStateStack[static_cast<size_t>(FStateStackIndex)].M = FCurrentMatrix;
}

void THtCanvas::RestoreState() {
  if (FStateStackIndex < 0) return;
  SetCurrentMatrix(FStateStack[static_cast<size_t>(FStateStackIndex)].M);
  --FStateStackIndex;
}

void THtCanvas::IntersectClip(const TRectF&) {}

void THtCanvas::IntersectClip(THtPath*) {}

void THtCanvas::SetClip(const TRectF&) {}

void THtCanvas::SetSmoothingMode(bool) {}

void THtCanvas::SetSmoothingLevel(int32_t ALevel) { SetSmoothingMode(ALevel > 0); }

void THtCanvas::SetCompositingMode(bool) {}

// --- paths and shapes ---

void THtCanvas::DrawPath(THtPen*, THtPath*) { throw EAbstractError(); }

void THtCanvas::FillPath(THtBrush*, THtPath*) { throw EAbstractError(); }

void THtCanvas::StrokePath(THtPen* Pen, THtBrush*, THtPath* Path) { DrawPath(Pen, Path); }

void THtCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  auto path = NewShapePath(*this);
  path->AddLine(x1, y1, x2, y2);
  DrawPath(Pen, path.get());
}

void THtCanvas::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) {
  auto path = NewShapePath(*this);
  path->AddArc(X, Y, w, h, StartAngle, SweepAngle, 1);
  DrawPath(Pen, path.get());
}

void THtCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  auto path = NewShapePath(*this);
  path->AddArc(X, Y, w, h, 0, 360, 1);
  path->CloseFigure();
  FillPath(Brush, path.get());
}

void THtCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  auto path = NewShapePath(*this);
  path->AddArc(X, Y, w, h, 0, 360, 1);
  path->CloseFigure();
  DrawPath(Pen, path.get());
}

void THtCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  auto path = NewShapePath(*this);
  path->AddRectangle(X, Y, w, h);
  FillPath(Brush, path.get());
}

void THtCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  auto path = NewShapePath(*this);
  path->AddRectangle(X, Y, w, h);
  DrawPath(Pen, path.get());
}

void THtCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  SetSmoothingMode(true);
  auto path = NewShapePath(*this);
  path->AddRoundRect(R, RadiusX, RadiusY);
  DrawPath(Pen, path.get());
}

void THtCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  if (HtNearlyEqual(RadiusX, 0) && HtNearlyEqual(RadiusY, 0)) {
    FillRectangle(Brush, R);
    return;
  }
  auto path = NewShapePath(*this);
  path->AddRoundRect(R, RadiusX, RadiusY);
  FillPath(Brush, path.get());
}

// --- text and links ---

void THtCanvas::DrawString(const String&, const TRectF&, THtFont*, const THtTextStyle&, int32_t, int32_t) {
  throw EAbstractError();
}

void THtCanvas::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                             std::span<const float>, THtBrush*, THtPen*, int32_t AFirstChar, int32_t ALength) {
  DrawString(s, R, Font, TextStyle, AFirstChar, ALength);
}

THtTextObject* THtCanvas::CreateTextObject(const String&, THtFont*, const THtTextStyle&, const TRectF&, int32_t,
                                           int32_t) {
  return nullptr;
}

void THtCanvas::DrawTextObject(THtTextObject*, const TRectF&, THtFont*) {}

void THtCanvas::DrawLink(const TRectF&, const String&, bool) {}

void THtCanvas::BeginLink(const String&, const String&) {}

void THtCanvas::EndLink() {}

// --- transforms ---

void THtCanvas::ScaleTransform(float XScale, float YScale) {
  if (HtNearlyEqual(XScale, 1) && HtNearlyEqual(YScale, 1)) return;
  THtMatrixData m;
  m.Init(XScale, 0, 0, YScale, 0, 0);
  MatrixTransform(m, true);
}

void THtCanvas::TranslateTransform(float XOffset, float YOffset) {
  if (HtNearlyEqual(XOffset, 0) && HtNearlyEqual(YOffset, 0)) return;
  THtMatrixData m;
  m.Init(1, 0, 0, 1, XOffset, YOffset);
  MatrixTransform(m, true);
}

void THtCanvas::RotateTransform(float Angle) {
  THtMatrixData m;
  m.CreateRotation(Angle);
  MatrixTransform(m, true);
}

void THtCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtMatrixData current = FCurrentMatrix;
  if (Add)
    current.Multiply(M);
  else
    current = M;
  SetCurrentMatrix(current);
}

void THtCanvas::SetCurrentMatrix(const THtMatrixData& M) {
  FCurrentMatrix = M;
  FReverseMatrix = M;
  FReverseMatrix.Inverse();
}

// --- shadows, images and bitmaps ---

// Blur is for back ends with native shadows; the base draws a sharp copy under the text.
void THtCanvas::DrawTextShadow(const String& s, const TRectF& R, const THtTextStyle& TextStyle, THtFont* Font,
                               float HOffset, float VOffset, float /*Blur*/, uint32_t ShadowColor) {
  const int32_t length = static_cast<int32_t>(s.size());
  THtTextStyle shadow = TextStyle;
  shadow.Color = ShadowColor;
  const TRectF moved{R.Left + HOffset, R.Top + VOffset, R.Right + HOffset, R.Bottom + VOffset};
  DrawString(s, moved, Font, shadow, 1, length);
  DrawString(s, R, Font, TextStyle, 1, length);
}

void THtCanvas::BlurRect(const TRectF&, THtPath*, float) {}

void THtCanvas::DrawBitmap(THtBitmap*, const TRectF&, const TRect&, float) {}

// --- the reusable pen and brush ---

THtPen* THtCanvas::GetPen(uint32_t AColor, float AWidth) {
  if (FPen) {
    FPen->SetSvgStroke(false);
    FPen->SetColor(AColor);
    FPen->SetWidth(AWidth);
    FPen->SetLineJoin(ljMiter);
    FPen->SetLineCap(lcFlat);
    FPen->SetStyle(hpsSolid);
    FPen->SetDashes({});
  } else {
    FPen.reset(ClassType()->PenClass()->Create(AColor, AWidth));
  }
  return FPen.get();
}

THtBrush* THtCanvas::GetBrush(uint32_t AColor) {
  if (FSolidBrush)
    FSolidBrush->SetColor(AColor);
  else
    FSolidBrush.reset(ClassType()->BrushClass()->Create(AColor));
  return FSolidBrush.get();
}

void THtCanvas::SetImageColorMatrix(const THtColorMatrix& CM) {
  if (!FImageColorMatrix) FImageColorMatrix = std::make_unique<THtColorMatrix>();
  *FImageColorMatrix = CM;
}

// --- paging ---

void THtCanvas::BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, TCSSOrientation AOrientation) {
  FPageWidthMM = APageWidthMM;
  FPageHeightMM = APageHeightMM;
  FDPI = ADPI;
  FPageWidthPixels = HtPagePixels(APageWidthMM, ADPI);
  FPageHeightPixels = HtPagePixels(APageHeightMM, ADPI);
  FPaged = true;
  fPages.clear();
  NewPage(AOrientation);
}

void THtCanvas::NewPage(TCSSOrientation Orientation) {
  const int32_t number = PageCount() + 1;
  std::unique_ptr<THtPage> page(ClassType()->PageClass()->Create(FPageWidthMM, FPageHeightMM, number, FDPI));
  page->Orientation = Orientation;
  fPages.push_back(std::move(page));
}

void THtCanvas::DeleteLastPage() {
  if (!fPages.empty()) fPages.pop_back();
}

void THtCanvas::SetPageWidthMM(float Value) {
  FPageWidthMM = Value;
  FPageWidthPixels = HtPagePixels(Value, FDPI);
}

void THtCanvas::SetPageHeightMM(float Value) {
  FPageHeightMM = Value;
  FPageHeightPixels = HtPagePixels(Value, FDPI);
}

bool THtCanvas::Print(void*, const String&) { return false; }

void THtCanvas::SavetoPDF(const String& FileName) {
  platform::TFileStream stream(std::filesystem::path(platform::StringToUtf8(FileName)), platform::FileMode::Create);
  SavetoPDFStream(stream);
}

void THtCanvas::SavetoPDFStream(platform::TStream&) {}

// --- matrices and views ---

float THtCanvas::CurrentScale() {
  const THtMatrixData* m = CurrentMatrix();
  return static_cast<float>(std::fabs(static_cast<double>(m->a11())) + std::fabs(static_cast<double>(m->a12())));
}

THtMatrixData* THtCanvas::CurrentMatrix() { return &FCurrentMatrix; }

void THtCanvas::Clear(uint32_t AColor) {
  SetCompositingMode(false);
  THtMatrixData inverse = *CurrentMatrix();
  inverse.Inverse();
  if (!Scene.UpdateRects.empty()) {
    // A copy: a back end's fill may change the scene.
    const std::vector<TRect> rects = Scene.UpdateRects;
    for (const TRect& u : rects) FillRectangle(GetBrush(AColor), inverse.TransformRect(HtRectToRectF(u)));
  } else {
    FillRectangle(GetBrush(AColor), inverse.TransformRect(HtRectToRectF(Scene.ClipRect)));
  }
  SetCompositingMode(true);
}

bool THtCanvas::FastScale(const THtCanvasScene&, const TRectF&) { return false; }

// --- static operations ---

void THtCanvas::DrawRectangle(THtPen* Pen, const TRectF& R) {
  DrawRectangle(Pen, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

void THtCanvas::FillRectangle(THtBrush* Brush, const TRectF& R) {
  FillRectangle(Brush, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

int32_t THtCanvas::Scale(float X) const { return HtRoundToInt(static_cast<double>(X) * Scene.Scale); }

void THtCanvas::SnaptoPixels(TRectF& R) const {
  const TRectF device = FCurrentMatrix.TransformRect(R);
  const TRectF snapped{std::nearbyint(device.Left), std::nearbyint(device.Top), std::nearbyint(device.Right),
                       std::nearbyint(device.Bottom)};
  R = FReverseMatrix.TransformRect(snapped);
}

bool THtCanvas::CanvasRectInView(const TRect& R) const {
  if (!HtRectsIntersect(R, Scene.ClipRect)) return false;
  if (Scene.UpdateRects.empty()) return true;
  for (const TRect& u : Scene.UpdateRects)
    if (HtRectsIntersect(R, u)) return true;
  return false;
}

bool THtCanvas::CanvasRectInView(const TRectF& R) const {
  if (!OverlapsF(R, HtRectToRectF(Scene.ClipRect))) return false;
  if (Scene.UpdateRects.empty()) return true;
  for (const TRect& u : Scene.UpdateRects)
    if (OverlapsF(R, HtRectToRectF(u))) return true;
  return false;
}

bool THtCanvas::DocumentRectInView(const TRectF& R) { return CanvasRectInView(CurrentMatrix()->TransformRect(R)); }

bool THtCanvas::DocumentRectInViewPort(const TRectF& R) {
  return OverlapsF(CurrentMatrix()->TransformRect(R), HtRectToRectF(Scene.ViewPort));
}

void THtCanvas::RegisterFontService(std::shared_ptr<IHtFontService> AFontService) {
  std::lock_guard lock(FontServiceMutex());
  FontServiceSlot() = std::move(AFontService);
}

std::shared_ptr<IHtFontService> THtCanvas::FontService() {
  std::lock_guard lock(FontServiceMutex());
  return FontServiceSlot();
}

// --- class-level operations ---

THtStringList* THtCanvasClassInfo::AllFonts() const { throw EAbstractError(); }

THtBrushClass THtCanvasClassInfo::BrushClass() const { return &THtBrush::ClassInfo; }

THtPenClass THtCanvasClassInfo::PenClass() const { return &THtPen::ClassInfo; }

THtFontClass THtCanvasClassInfo::FontClass() const { return &THtFont::ClassInfo; }

THtImageClass THtCanvasClassInfo::ImageClass() const { return &THtImage::ClassInfo; }

THtPathClass THtCanvasClassInfo::PathClass() const { return &THtCustomPath::ClassInfo; }

THtPageClass THtCanvasClassInfo::PageClass() const { return &THtPage::ClassInfo; }

THtCanvasClass THtCanvasClassInfo::PrintCanvasClass() const { return this; }

THtBitmapClass THtCanvasClassInfo::BitmapClass() const { return &THtBitmap::ClassInfo; }

THtFontCollection* THtCanvasClassInfo::SharedFontCollection() const { return nullptr; }

THtFontCollection* THtCanvasClassInfo::CreateFontCollection() const { return new THtFontCollection(this, false); }

THtCanvasFlags THtCanvasClassInfo::GetFlags() const {
  return {hcfNeedBuffer, hcfCacheTextWidth, hcfScaleCanvasDrawing};
}

void THtCanvasClassInfo::GetFonts(TFastStringList&) const {}

THtBytes THtCanvasClassInfo::ImageListItemtoBytes(TObject*, int32_t) const { return {}; }

float THtCanvasClassInfo::MeasureString(const String&, THtFont*, const THtTextStyle&, float, int32_t,
                                        int32_t) const {
  throw EAbstractError();
}

void THtCanvasClassInfo::DecodeFontFamilyInChain(String& Family, bool) const { DecodeFontFamily(Family); }

bool THtCanvasClassInfo::PointInPath(float, float, THtPath*) const { return false; }

bool THtCanvasClassInfo::PointOnPath(float, float, THtPath*, float) const { return false; }

}  // namespace vyk
