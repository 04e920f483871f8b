#include "tests/vyk/htcanvas/TestCanvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/Numbers.h"

namespace tests {

using namespace vyk;

THtMatrixData M(float a11, float a12, float a21, float a22, float a31, float a32) {
  THtMatrixData m;
  m.Init(a11, a12, a21, a22, a31, a32);
  return m;
}

// --- value text ---

std::string Num(float Value) { return platform::StringToUtf8(HtFloatToStr(Value, 4)); }

namespace {

std::string Nums(std::initializer_list<float> Values) {
  std::string s;
  for (float v : Values) {
    if (!s.empty()) s += ' ';
    s += Num(v);
  }
  return s;
}

std::string Hex(uint32_t Color) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "#%08x", Color);
  return buffer;
}

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

std::string Bool(bool Value) { return Value ? "true" : "false"; }

std::string Orientation(TCSSOrientation O) {
  switch (O) {
    case coPortrait:
      return "portrait";
    case coLandscape:
      return "landscape";
    default:
      return "default";
  }
}

std::string Pointer(const void* P, const char* Name) { return P ? Name : "none"; }

}  // namespace

std::string RectText(const TRectF& R) {
  return "(" + Num(R.Left) + "," + Num(R.Top) + "," + Num(R.Right) + "," + Num(R.Bottom) + ")";
}

std::string RectText(const TRect& R) {
  return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
         std::to_string(R.Bottom) + ")";
}

std::string MatrixText(const THtMatrixData& M) {
  std::string s = "(";
  for (int i = 0; i < 6; ++i) s += (i ? "," : "") + Num(M.Data[i]);
  return s + ")";
}

std::string PenText(const THtPen* Pen) {
  if (!Pen) return "none";
  std::string s = "pen " + Hex(Pen->Color()) + " w" + Num(Pen->Width());
  if (Pen->Style() != hpsSolid) s += " style" + std::to_string(Pen->Style());
  if (Pen->LineJoin() != ljMiter) s += " join" + std::to_string(Pen->LineJoin());
  if (Pen->LineCap() != lcFlat) s += " cap" + std::to_string(Pen->LineCap());
  if (!Pen->Dashes.empty()) {
    s += " dashes [";
    for (size_t i = 0; i < Pen->Dashes.size(); ++i) s += (i ? " " : "") + Num(Pen->Dashes[i]);
    s += "]";
  }
  if (Pen->SvgStroke()) s += " svg";
  return s;
}

std::string BrushText(const THtBrush* Brush) {
  if (!Brush) return "none";
  std::string s;
  switch (Brush->Kind) {
    case hbSolid:
      return "brush " + Hex(Brush->Color());
    case hbImage:
      return "image brush";
    case hbGradient:
      s = "gradient " + Num(Brush->Angle) + " over " + RectText(Brush->FillRect);
      break;
    case hbRadial:
      s = "radial " + Nums({Brush->CX, Brush->CY, Brush->Radius});
      break;
  }
  s += " stops [";
  for (size_t i = 0; i < Brush->GradientPositions.size() && i < Brush->GradientColors.size(); ++i)
    s += (i ? ", " : "") + Num(Brush->GradientPositions[i]) + " " + Hex(Brush->GradientColors[i]);
  return s + "]";
}

std::string PathText(const THtPath* Path) {
  if (!Path) return "none";
  if (Path->ClassType() == &TTestPath::ClassInfo) return "[" + static_cast<const TTestPath*>(Path)->Text + "]";
  // Other classes by their record form's path text, when they keep one.
  if (Path->CustomPath()) return "{" + Utf8(Path->AsString()) + "}";
  return std::string("path ") + Path->ClassType()->ClassName;
}

namespace {

// Zeroed storage standing for a record whose type is only declared.
alignas(std::max_align_t) const unsigned char kUnreadRecord[256] = {};

}  // namespace

const THtTextStyle& UnreadTextStyle() {
  static const THtTextStyle style;
  return style;
}

const THtShadowProps& UnreadShadowProps() { return *reinterpret_cast<const THtShadowProps*>(kUnreadRecord); }

// --- the test path ---

HT_PATH_CLASS_IMPL(TTestPath, THtPath);

void TTestPath::Add(const std::string& Piece) {
  if (!Text.empty()) Text += ' ';
  Text += Piece;
}

void TTestPath::Take(float X, float Y) {
  if (!FHasPoints) {
    FBounds = {X, Y, X, Y};
    FHasPoints = true;
    return;
  }
  FBounds.Left = std::min(FBounds.Left, X);
  FBounds.Top = std::min(FBounds.Top, Y);
  FBounds.Right = std::max(FBounds.Right, X);
  FBounds.Bottom = std::max(FBounds.Bottom, Y);
}

void TTestPath::Clear() {
  Text.clear();
  FHasPoints = false;
  FBounds = {};
}

THtPath* TTestPath::Clone() const {
  auto* copy = new TTestPath(FForClip);
  copy->Text = Text;
  copy->FHasPoints = FHasPoints;
  copy->FBounds = FBounds;
  return copy;
}

void TTestPath::CloseFigure() { Add("Z"); }

void TTestPath::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float) {
  Add("A " + Nums({X, Y, w, h, StartAngle, SweepAngle}));
  Take(X, Y);
  Take(X + w, Y + h);
}

void TTestPath::AddBeziers(std::span<const TPointF> Points) {
  std::string s = "C";
  for (const TPointF& p : Points) {
    s += " " + Nums({p.X, p.Y});
    Take(p.X, p.Y);
  }
  Add(s);
}

void TTestPath::AddPath(THtPath* APath) { Add(PathText(APath)); }

void TTestPath::GetBounds(TRectF& R, const THtMatrixData* M) { R = M ? M->TransformRect(FBounds) : FBounds; }

void TTestPath::Transform(const THtMatrixData& M) {
  Add("T " + MatrixText(M));
  FBounds = M.TransformRect(FBounds);
}

void TTestPath::MoveTo(float CX, float CY) {
  Add("M " + Nums({CX, CY}));
  Take(CX, CY);
}

void TTestPath::LineTo(float X, float Y) {
  Add("L " + Nums({X, Y}));
  Take(X, Y);
}

// --- class-level operations ---

THtStringList* TTestCanvasClass::AllFonts() const {
  static THtStringList* fonts = [] {
    auto* list = new THtStringList(8, false);
    list->AddObject(u"arial", nullptr);
    list->AddObject(u"times new roman", nullptr);
    return list;
  }();
  return fonts;
}

float TTestCanvasClass::MeasureString(const String& s, THtFont*, const THtTextStyle&, float Scale, int32_t AFirstChar,
                                      int32_t ALength) const {
  const int32_t available = std::max(0, static_cast<int32_t>(s.size()) - std::max(AFirstChar, 1) + 1);
  const int32_t count = ALength < 0 ? available : std::min(ALength, available);
  return static_cast<float>(count) * 10 * Scale;
}

// --- the test canvas ---

HT_CANVAS_CLASS_IMPL(TTestCanvas, THtCanvas, TTestCanvasClass);

class TTestCanvas::TCall {
 public:
  TCall(TTestCanvas& Canvas, const std::string& Line) : FCanvas(Canvas) {
    FCanvas.Log += std::string(static_cast<size_t>(FCanvas.FDepth) * 2, ' ') + Line + "\n";
    ++FCanvas.FDepth;
  }
  ~TCall() { --FCanvas.FDepth; }
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;

 private:
  TTestCanvas& FCanvas;
};

std::string TTestCanvas::TakeLog() {
  std::string out;
  out.swap(Log);
  return out;
}

THtPage* TTestCanvas::GetPage(int32_t Index) {
  TCall call(*this, "GetPage(" + std::to_string(Index) + ")");
  return THtCanvas::GetPage(Index);
}

void TTestCanvas::TileImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R,
                            const TPointF& Origin, bool RepeatX, bool RepeatY, float Opacity, float Radius) {
  TCall call(*this, "TileImage(" + Pointer(Image, "image") + ", " + Nums({TileWidth, TileHeight}) + ", " +
                        RectText(R) + ", " + Nums({Origin.X, Origin.Y}) + ", " + Bool(RepeatX) + " " +
                        Bool(RepeatY) + ", " + Nums({Opacity, Radius}) + ")");
  THtCanvas::TileImage(Image, TileWidth, TileHeight, R, Origin, RepeatX, RepeatY, Opacity, Radius);
}

void TTestCanvas::BeginScene(const THtCanvasScene& AScene) {
  std::string updates;
  for (const TRect& u : AScene.UpdateRects) updates += " " + RectText(u);
  TCall call(*this, "BeginScene(viewport " + RectText(AScene.ViewPort) + " offset " +
                        Nums({AScene.OffsetX, AScene.OffsetY}) + " scale " + Num(AScene.Scale) + " scroll " +
                        Nums({AScene.ScrollX, AScene.ScrollY}) + " updates" + (updates.empty() ? " none" : updates) +
                        ")");
  THtCanvas::BeginScene(AScene);
}

void TTestCanvas::BeforeEndScene() {
  TCall call(*this, "BeforeEndScene");
  THtCanvas::BeforeEndScene();
}

void TTestCanvas::EndScene() {
  TCall call(*this, "EndScene");
  THtCanvas::EndScene();
}

void TTestCanvas::CachedDraw(void* Canvas, const TRectF& R, float DocOffsetX, float DocOffsetY,
                             uint32_t BackgroundColor, float ADocScale) {
  TCall call(*this, "CachedDraw(" + Pointer(Canvas, "canvas") + ", " + RectText(R) + ", " +
                        Nums({DocOffsetX, DocOffsetY}) + ", " + Hex(BackgroundColor) + ", " + Num(ADocScale) + ")");
  THtCanvas::CachedDraw(Canvas, R, DocOffsetX, DocOffsetY, BackgroundColor, ADocScale);
}

void TTestCanvas::SaveState() {
  TCall call(*this, "SaveState");
  THtCanvas::SaveState();
}

void TTestCanvas::RestoreState() {
  TCall call(*this, "RestoreState");
  THtCanvas::RestoreState();
}

void TTestCanvas::IntersectClip(const TRectF& R) {
  TCall call(*this, "IntersectClip(" + RectText(R) + ")");
  THtCanvas::IntersectClip(R);
}

void TTestCanvas::IntersectClip(THtPath* ClipPath) {
  TCall call(*this, "IntersectClip(" + PathText(ClipPath) + ")");
  THtCanvas::IntersectClip(ClipPath);
}

void TTestCanvas::SetClip(const TRectF& R) {
  TCall call(*this, "SetClip(" + RectText(R) + ")");
  THtCanvas::SetClip(R);
}

void TTestCanvas::SetSmoothingMode(bool Smooth) {
  TCall call(*this, "SetSmoothingMode(" + Bool(Smooth) + ")");
  THtCanvas::SetSmoothingMode(Smooth);
}

void TTestCanvas::SetSmoothingLevel(int32_t ALevel) {
  TCall call(*this, "SetSmoothingLevel(" + std::to_string(ALevel) + ")");
  THtCanvas::SetSmoothingLevel(ALevel);
}

void TTestCanvas::SetCompositingMode(bool ModeOver) {
  TCall call(*this, std::string("SetCompositingMode(") + (ModeOver ? "over" : "copy") + ")");
  THtCanvas::SetCompositingMode(ModeOver);
}

void TTestCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  TCall call(*this, "DrawPath(" + PenText(Pen) + ", " + PathText(Path) + ")");
}

void TTestCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  TCall call(*this, "FillPath(" + BrushText(Brush) + ", " + PathText(Path) + ")");
}

void TTestCanvas::StrokePath(THtPen* Pen, THtBrush* Brush, THtPath* Path) {
  TCall call(*this, "StrokePath(" + PenText(Pen) + ", " + BrushText(Brush) + ", " + PathText(Path) + ")");
  THtCanvas::StrokePath(Pen, Brush, Path);
}

void TTestCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  TCall call(*this, "DrawLine(" + PenText(Pen) + ", " + Nums({x1, y1, x2, y2}) + ")");
  THtCanvas::DrawLine(Pen, x1, y1, x2, y2);
}

void TTestCanvas::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) {
  TCall call(*this, "DrawArc(" + PenText(Pen) + ", " + Nums({X, Y, w, h, StartAngle, SweepAngle}) + ")");
  THtCanvas::DrawArc(Pen, X, Y, w, h, StartAngle, SweepAngle);
}

void TTestCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  TCall call(*this, "FillEllipse(" + BrushText(Brush) + ", " + Nums({X, Y, w, h}) + ")");
  THtCanvas::FillEllipse(Brush, X, Y, w, h);
}

void TTestCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  TCall call(*this, "DrawEllipse(" + PenText(Pen) + ", " + Nums({X, Y, w, h}) + ")");
  THtCanvas::DrawEllipse(Pen, X, Y, w, h);
}

void TTestCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  TCall call(*this, "FillRectangle(" + BrushText(Brush) + ", " + Nums({X, Y, w, h}) + ")");
  THtCanvas::FillRectangle(Brush, X, Y, w, h);
}

void TTestCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  TCall call(*this, "DrawRectangle(" + PenText(Pen) + ", " + Nums({X, Y, w, h}) + ")");
  THtCanvas::DrawRectangle(Pen, X, Y, w, h);
}

void TTestCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  TCall call(*this, "RoundRect(" + PenText(Pen) + ", " + RectText(R) + ", " + Nums({RadiusX, RadiusY}) + ")");
  THtCanvas::RoundRect(Pen, R, RadiusX, RadiusY);
}

void TTestCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  TCall call(*this, "FillRoundRect(" + BrushText(Brush) + ", " + RectText(R) + ", " + Nums({RadiusX, RadiusY}) + ")");
  THtCanvas::FillRoundRect(Brush, R, RadiusX, RadiusY);
}

namespace {

std::string WidgetArgs(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  return RectText(R) + ", " + std::to_string(DPI) + ", " + Bool(Checked) + " " + Bool(Active) + " " + Bool(HOver) +
         " " + Bool(Disabled);
}

}  // namespace

void TTestCanvas::DrawCheck(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  TCall call(*this, "DrawCheck(" + WidgetArgs(R, DPI, Checked, Active, HOver, Disabled) + ")");
  THtCanvas::DrawCheck(R, DPI, Checked, Active, HOver, Disabled);
}

void TTestCanvas::DrawRadio(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  TCall call(*this, "DrawRadio(" + WidgetArgs(R, DPI, Checked, Active, HOver, Disabled) + ")");
  THtCanvas::DrawRadio(R, DPI, Checked, Active, HOver, Disabled);
}

void TTestCanvas::DrawButton(const TRectF& R, int32_t DPI, bool Checked, bool Active, bool HOver, bool Disabled) {
  TCall call(*this, "DrawButton(" + WidgetArgs(R, DPI, Checked, Active, HOver, Disabled) + ")");
  THtCanvas::DrawButton(R, DPI, Checked, Active, HOver, Disabled);
}

void TTestCanvas::DrawWavyLine(float x1, float y1, float x2, float y2, THtPen* Pen) {
  TCall call(*this, "DrawWavyLine(" + Nums({x1, y1, x2, y2}) + ", " + PenText(Pen) + ")");
  THtCanvas::DrawWavyLine(x1, y1, x2, y2, Pen);
}

void TTestCanvas::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle&,
                             int32_t AFirstChar, int32_t ALength) {
  TCall call(*this, "DrawString(\"" + Utf8(s) + "\", " + RectText(R) + ", " + Pointer(Font, "font") + ", " +
                        std::to_string(AFirstChar) + " " + std::to_string(ALength) + ")");
}

void TTestCanvas::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                               std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                               int32_t ALength) {
  std::string spacing;
  for (float v : ASpacing) spacing += (spacing.empty() ? "" : " ") + Num(v);
  TCall call(*this, "DrawStringEx(\"" + Utf8(s) + "\", " + RectText(R) + ", " + Pointer(Font, "font") + ", [" +
                        spacing + "], " + BrushText(AFill) + ", " + PenText(AStroke) + ", " +
                        std::to_string(AFirstChar) + " " + std::to_string(ALength) + ")");
  THtCanvas::DrawStringEx(s, R, Font, TextStyle, ASpacing, AFill, AStroke, AFirstChar, ALength);
}

THtTextObject* TTestCanvas::CreateTextObject(const String& s, THtFont* Font, const THtTextStyle& TextStyle,
                                             const TRectF& R, int32_t AFirstChar, int32_t ALength) {
  TCall call(*this, "CreateTextObject(\"" + Utf8(s) + "\", " + Pointer(Font, "font") + ", " + RectText(R) + ", " +
                        std::to_string(AFirstChar) + " " + std::to_string(ALength) + ")");
  THtTextObject* object = THtCanvas::CreateTextObject(s, Font, TextStyle, R, AFirstChar, ALength);
  Log += std::string(static_cast<size_t>(FDepth) * 2, ' ') + "= " + Pointer(object, "text object") + "\n";
  return object;
}

void TTestCanvas::DrawTextObject(THtTextObject* TextObject, const TRectF& R, THtFont* Font) {
  TCall call(*this, "DrawTextObject(" + Pointer(TextObject, "text object") + ", " + RectText(R) + ", " +
                        Pointer(Font, "font") + ")");
  THtCanvas::DrawTextObject(TextObject, R, Font);
}

void TTestCanvas::DrawLink(const TRectF& R, const String& Href, bool IsAnchor) {
  TCall call(*this, "DrawLink(" + RectText(R) + ", \"" + Utf8(Href) + "\", " + Bool(IsAnchor) + ")");
  THtCanvas::DrawLink(R, Href, IsAnchor);
}

void TTestCanvas::BeginLink(const String& Href, const String& Title) {
  TCall call(*this, "BeginLink(\"" + Utf8(Href) + "\", \"" + Utf8(Title) + "\")");
  THtCanvas::BeginLink(Href, Title);
}

void TTestCanvas::EndLink() {
  TCall call(*this, "EndLink");
  THtCanvas::EndLink();
}

void TTestCanvas::ScaleTransform(float XScale, float YScale) {
  TCall call(*this, "ScaleTransform(" + Nums({XScale, YScale}) + ")");
  THtCanvas::ScaleTransform(XScale, YScale);
}

void TTestCanvas::TranslateTransform(float XOffset, float YOffset) {
  TCall call(*this, "TranslateTransform(" + Nums({XOffset, YOffset}) + ")");
  THtCanvas::TranslateTransform(XOffset, YOffset);
}

void TTestCanvas::RotateTransform(float Angle) {
  TCall call(*this, "RotateTransform(" + Num(Angle) + ")");
  THtCanvas::RotateTransform(Angle);
}

void TTestCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  TCall call(*this, "MatrixTransform(" + MatrixText(M) + (Add ? ", add" : ", set") + ")");
  THtCanvas::MatrixTransform(M, Add);
}

void TTestCanvas::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  TCall call(*this, "DrawShadow(" + PathText(Path) + ")");
  THtCanvas::DrawShadow(Path, Props);
}

void TTestCanvas::DrawTextShadow(const String& s, const TRectF& R, const THtTextStyle& TextStyle, THtFont* Font,
                                 float HOffset, float VOffset, float Blur, uint32_t ShadowColor) {
  TCall call(*this, "DrawTextShadow(\"" + Utf8(s) + "\", " + RectText(R) + ", " + Pointer(Font, "font") + ", " +
                        Nums({HOffset, VOffset, Blur}) + ", " + Hex(ShadowColor) + ")");
  THtCanvas::DrawTextShadow(s, R, TextStyle, Font, HOffset, VOffset, Blur, ShadowColor);
}

void TTestCanvas::BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) {
  TCall call(*this, "BlurRect(" + RectText(R) + ", " + PathText(BorderPath) + ", " + Num(BlurRadius) + ")");
  THtCanvas::BlurRect(R, BorderPath, BlurRadius);
}

void TTestCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  TCall call(*this, "DrawImage(" + Pointer(Image, "image") + ", " + RectText(R) + ", " + Num(Opacity) + ")");
  THtCanvas::DrawImage(Image, R, Opacity);
}

void TTestCanvas::FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX, float OriginDeltaY,
                            TElementBackground* Background, float Opacity, float Radius) {
  TCall call(*this, "FillImage(" + RectText(R) + ", " + Pointer(Image, "image") + ", " +
                        Nums({OriginDeltaX, OriginDeltaY}) + ", " + Pointer(Background, "background") + ", " +
                        Nums({Opacity, Radius}) + ")");
  THtCanvas::FillImage(R, Image, OriginDeltaX, OriginDeltaY, Background, Opacity, Radius);
}

void TTestCanvas::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) {
  TCall call(*this, "DrawBitmap(" + Pointer(B, "bitmap") + ", " + RectText(DestR) + ", " + RectText(SrcR) + ", " +
                        Num(Opacity) + ")");
  THtCanvas::DrawBitmap(B, DestR, SrcR, Opacity);
}

THtPen* TTestCanvas::GetPen(uint32_t AColor, float AWidth) {
  TCall call(*this, "GetPen(" + Hex(AColor) + ", " + Num(AWidth) + ")");
  return THtCanvas::GetPen(AColor, AWidth);
}

THtBrush* TTestCanvas::GetBrush(uint32_t AColor) {
  TCall call(*this, "GetBrush(" + Hex(AColor) + ")");
  return THtCanvas::GetBrush(AColor);
}

void TTestCanvas::SetImageColorMatrix(const THtColorMatrix& CM) {
  TCall call(*this, "SetImageColorMatrix(diagonal " + Nums({CM.M[0][0], CM.M[1][1], CM.M[2][2], CM.M[3][3], CM.M[4][4]}) +
                        ")");
  THtCanvas::SetImageColorMatrix(CM);
}

void TTestCanvas::BeginPaging(float APageWidthMM, float APageHeightMM, int32_t ADPI, TCSSOrientation AOrientation) {
  TCall call(*this, "BeginPaging(" + Nums({APageWidthMM, APageHeightMM}) + ", " + std::to_string(ADPI) + ", " +
                        Orientation(AOrientation) + ")");
  THtCanvas::BeginPaging(APageWidthMM, APageHeightMM, ADPI, AOrientation);
}

void TTestCanvas::EndPaging() {
  TCall call(*this, "EndPaging");
  THtCanvas::EndPaging();
}

void TTestCanvas::NewPage(TCSSOrientation O) {
  TCall call(*this, "NewPage(" + Orientation(O) + ")");
  THtCanvas::NewPage(O);
}

void TTestCanvas::DeleteLastPage() {
  TCall call(*this, "DeleteLastPage");
  THtCanvas::DeleteLastPage();
}

bool TTestCanvas::Print(void* PrintDialog, const String& Title) {
  TCall call(*this, "Print(" + Pointer(PrintDialog, "dialog") + ", \"" + Utf8(Title) + "\")");
  return THtCanvas::Print(PrintDialog, Title);
}

void TTestCanvas::SavetoPDF(const String& FileName) {
  TCall call(*this, "SavetoPDF(" + Utf8(FileName.substr(FileName.rfind(u'/') + 1)) + ")");
  THtCanvas::SavetoPDF(FileName);
}

void TTestCanvas::SavetoPDFStream(platform::TStream& Stream) {
  TCall call(*this, "SavetoPDFStream");
  THtCanvas::SavetoPDFStream(Stream);
}

float TTestCanvas::CurrentScale() {
  TCall call(*this, "CurrentScale");
  return THtCanvas::CurrentScale();
}

THtMatrixData* TTestCanvas::CurrentMatrix() {
  TCall call(*this, "CurrentMatrix");
  return THtCanvas::CurrentMatrix();
}

void TTestCanvas::Clear(uint32_t AColor) {
  TCall call(*this, "Clear(" + Hex(AColor) + ")");
  THtCanvas::Clear(AColor);
}

bool TTestCanvas::FastScale(const THtCanvasScene& AScene, const TRectF& NewRect) {
  TCall call(*this, "FastScale(viewport " + RectText(AScene.ViewPort) + ", " + RectText(NewRect) + ")");
  return THtCanvas::FastScale(AScene, NewRect);
}

}  // namespace tests
