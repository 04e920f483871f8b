#include "vyk/htcanvas/SVGCanvas.h"

#include <algorithm>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_PAGE_CLASS_IMPL(THtPageSVG, THtPage);
HT_CANVAS_CLASS_IMPL(THtSVGCanvas, THtCanvas, THtSVGCanvasClassInfo);

namespace {

// A scene's markup grows in chunks of this many characters.
constexpr int32_t kSceneChunk = 1048576;

// Replaced in every page's document by the number of pages at the end of paging.
constexpr std::u16string_view kPageCountPlaceholder = u"$$|$#";

constexpr std::u16string_view kWritingModes[] = {u"", u"vertical-rl", u"vertical-lr", u"sideways-rl",
                                                 u"sideways-lr"};

bool IsGradient(const THtBrush* Brush) {
  return (Brush->Kind == hbGradient || Brush->Kind == hbRadial) && !Brush->GradientPositions.empty();
}

String Decimal(int32_t Value) {
  TFastString fs(16);
  fs.Add(Value);
  return fs.AsString();
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Attribute names from outside are written only when they are plain XML names, so a
// name cannot carry a value or another attribute with it.
bool IsPlainAttributeName(std::u16string_view Name) {
  if (Name.empty() || !(IsAsciiLetter(Name[0]) || Name[0] == u'_')) return false;
  return std::all_of(Name.begin(), Name.end(), [](char16_t c) {
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.' || c == u':';
  });
}

// x, y, width and height; the ellipse's centre and radii.
void AddBox(THtSVGWriter& W, float X, float Y, float Width, float Height) {
  W.AddCoordAttr(u"x", X);
  W.AddCoordAttr(u"y", Y);
  W.AddCoordAttr(u"width", Width);
  W.AddCoordAttr(u"height", Height);
}

void AddEllipseBox(THtSVGWriter& W, float X, float Y, float Width, float Height) {
  W.AddCoordAttr(u"cx", X + Width / 2);
  W.AddCoordAttr(u"cy", Y + Height / 2);
  W.AddCoordAttr(u"rx", Width / 2);
  W.AddCoordAttr(u"ry", Height / 2);
}

// The line of a name=value list that holds Name; -1 when none does.
int32_t FindAttribute(const TFastStringList& List, std::u16string_view Name) {
  for (int32_t i = 0; i < List.Count(); ++i) {
    const String& line = List.Get(i);
    const size_t eq = line.find(u'=');
    if (eq != String::npos && platform::SameText(std::u16string_view(line).substr(0, eq), Name)) return i;
  }
  return -1;
}

String AttributeValue(const TFastStringList& List, int32_t Index) {
  const String& line = List.Get(Index);
  return line.substr(line.find(u'=') + 1);
}

// The media type of encoded picture bytes, read from their leading bytes: a reader
// only shows a data address whose type names the picture's format.
std::u16string_view MediaType(const THtBytes& Bytes) {
  if (THtImage::IsWEBP(Bytes)) return u"image/webp";
  THtImage probe;
  probe.DetectFormat(Bytes);
  switch (probe.ImageFormat) {
    case ifJPEG: return u"image/jpeg";
    case ifPNG: return u"image/png";
    case ifGIF: return u"image/gif";
    case ifBMP: return u"image/bmp";
    case ifSVG: return u"image/svg+xml";
    case ifICO: return u"image/vnd.microsoft.icon";
    case ifTIFF: return u"image/tiff";
    // An enhanced metafile's header carries its signature at 40; the format test made
    // sure there are 45 bytes.
    case ifMetafile: {
      const bool enhanced = Bytes[40] == ' ' && Bytes[41] == 'E' && Bytes[42] == 'M' && Bytes[43] == 'F';
      return enhanced ? u"image/emf" : u"image/wmf";
    }
    default: return u"application/octet-stream";
  }
}

// A link address a reader may follow without running anything: one of the web, mail,
// telephone or file-transfer schemes, or one without a scheme (relative, a fragment).
// The scheme is read as browsers read it: after leading and trailing controls and
// blanks, with tabs and line breaks anywhere left out (WHATWG URL, basic URL parser).
bool IsSafeLink(std::u16string_view Href) {
  String address;
  for (char16_t c : Href)
    if (c != u'\t' && c != u'\n' && c != u'\r') address += c;
  size_t start = 0;
  while (start < address.size() && address[start] <= u' ') ++start;
  const size_t end = address.find_first_of(u":/?#", start);
  if (end == String::npos || address[end] != u':') return true;
  String scheme = address.substr(start, end - start);
  if (scheme.empty() || !IsAsciiLetter(scheme[0])) return true;
  for (char16_t& c : scheme) {
    if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  for (std::u16string_view allowed : {u"http", u"https", u"mailto", u"tel", u"ftp"})
    if (scheme == allowed) return true;
  return false;
}

String DataAddress(const THtBytes& Bytes, const String& Base64) {
  return u"data:" + String(MediaType(Bytes)) + u";base64," + Base64;
}

}  // namespace

// --- class-level operations ---

THtCanvasClass THtSVGCanvasClassInfo::RefCanvas() const { return HtReferenceCanvasClass(&THtSVGCanvas::ClassInfo); }

THtPageClass THtSVGCanvasClassInfo::PageClass() const { return &THtPageSVG::ClassInfo; }

THtCanvasFlags THtSVGCanvasClassInfo::GetFlags() const {
  THtCanvasFlags flags = RefCanvas()->GetFlags();
  flags.Exclude(hcfSupportsTextLayouts);
  flags.Include(hcfSupportsImageRef);
  return flags;
}

// --- the canvas ---

THtSVGCanvas::THtSVGCanvas()
    : FWriter(std::make_unique<THtSVGWriter>(kSceneChunk)),
      FIndexer(std::make_unique<TStyleIndexer>()),
      FCustomAttributes(std::make_unique<TFastStringList>()) {}

THtSVGCanvas::~THtSVGCanvas() = default;

void THtSVGCanvas::OpenGroup() {
  if (FGCounts.empty()) FGCounts.push_back(0);
  ++FGCounts.back();
}

void THtSVGCanvas::CloseGroups(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) FWriter->Add(u"</g>");
}

void THtSVGCanvas::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  FWriter = std::make_unique<THtSVGWriter>(kSceneChunk);
  FGCounts.assign(1, 0);
  if (!HtNearlyEqual(Scene.Scale, 1)) ScaleTransform(Scene.Scale, Scene.Scale);
  const float left = static_cast<float>(Scene.ViewPort.Left), top = static_cast<float>(Scene.ViewPort.Top);
  if (!HtNearlyEqual(left, 0) || !HtNearlyEqual(top, 0)) TranslateTransform(left, top);
}

void THtSVGCanvas::EndScene() {
  // Deliberately the groups of every level still open, not only the scene level's:
  // a state saved and never restored must not leave the document unbalanced.
  for (int32_t count : FGCounts) CloseGroups(count);
  FGCounts.clear();
  THtCanvas::EndScene();
  if (PageCount() == 0) return;
  auto* page = dynamic_cast<THtPageSVG*>(GetPage(PageCount() - 1));
  if (!page) return;
  TFastString svg(FWriter->TotalLength() + 256);
  svg.Add(u"<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
  svg.Add(u" width=\"").Add(page->WidthPx).Add(u"\" height=\"").Add(page->HeightPx).Add(u"\">");
  svg.Add(FWriter->AsString());
  svg.Add(u"</svg>");
  page->SVG = svg.AsString();
}

void THtSVGCanvas::SaveState() {
  THtCanvas::SaveState();
  FGCounts.push_back(0);
}

void THtSVGCanvas::RestoreState() {
  THtCanvas::RestoreState();
  if (FGCounts.empty()) return;
  CloseGroups(FGCounts.back());
  FGCounts.pop_back();
}

void THtSVGCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  // The groups open hold the current transform; one that sets M inside them undoes it
  // first. Deliberately M itself when the current transform cannot be undone.
  THtMatrixData group = M;
  if (!Add && FCurrentMatrix.Flags != mfIdentity) {
    THtMatrixData undo = FCurrentMatrix;
    if (undo.Inverse()) {
      undo.Multiply(M);
      group = undo;
    }
  }
  THtCanvas::MatrixTransform(M, Add);
  const String text = group.AsString(false);
  if (text.empty()) return;
  FWriter->Add(u"<g transform=\"");
  FWriter->AddEscaped(text);
  FWriter->Add(u"\">");
  OpenGroup();
}

// --- clips ---

void THtSVGCanvas::WriteRectClip(const TRectF& R) {
  const String id = Decimal(FIds);
  THtSVGWriter& w = *FWriter;
  w.Add(u"<defs><clipPath id=\"").Add(id).Add(u"\"><rect x=\"");
  w.AddTwoDecimals(R.Left);
  w.Add(u"\" y=\"");
  w.AddTwoDecimals(R.Top);
  w.Add(u"\" width=\"");
  w.AddTwoDecimals(R.Right - R.Left);
  w.Add(u"\" height=\"");
  w.AddTwoDecimals(R.Bottom - R.Top);
  w.Add(u"\"/></clipPath></defs><g clip-path=\"url(#").Add(id).Add(u")\">");
  ++FIds;
  OpenGroup();
}

void THtSVGCanvas::IntersectClip(const TRectF& R) { WriteRectClip(R); }

void THtSVGCanvas::IntersectClip(THtPath* ClipPath) {
  THtCustomPath* records = ClipPath->CustomPath();
  if (records && records->IsRect()) {
    TRectF bounds;
    records->GetBounds(bounds, nullptr);
    WriteRectClip(bounds);
    return;
  }
  const String id = Decimal(FIds);
  THtSVGWriter& w = *FWriter;
  w.Add(u"<defs><clipPath id=\"c").Add(id).Add(u"\"><path d=\"");
  w.AddEscaped(ClipPath->AsString());
  w.Add(u"\"/></clipPath></defs><g clip-path=\"url(#c").Add(id).Add(u")\">");
  ++FIds;
  OpenGroup();
}

// --- fills and strokes ---

bool THtSVGCanvas::WriteGradient(const THtBrush* Brush) {
  if (!IsGradient(Brush)) return false;
  const bool linear = Brush->Kind == hbGradient;
  FLastGradient = (linear ? u"lg" : u"rg") + Decimal(FLastGradientID);
  ++FLastGradientID;
  THtSVGWriter& w = *FWriter;
  auto number = [&](std::u16string_view Name, float Value) {
    w.AddChar(u' ').Add(Name).Add(u"=\"").Add(HtFloatToStr(Value, 4)).AddChar(u'"');
  };
  if (linear) {
    // Along the line the canvases draw the gradient on: the angle's line through the
    // fill box (or the brush's own line when its geometry is exact).
    const TRectF line = Brush->CalcGradientRect();
    w.Add(u"<linearGradient id=\"").Add(FLastGradient).Add(u"\" gradientUnits=\"userSpaceOnUse\"");
    number(u"x1", line.Left);
    number(u"y1", line.Top);
    number(u"x2", line.Right);
    number(u"y2", line.Bottom);
  } else {
    w.Add(u"<radialGradient id=\"").Add(FLastGradient).Add(u"\" gradientUnits=\"userSpaceOnUse\"");
    number(u"cx", Brush->CX);
    number(u"cy", Brush->CY);
    number(u"r", Brush->Radius);
    number(u"fx", Brush->FX);
    number(u"fy", Brush->FY);
  }
  const String transform = Brush->Matrix().AsString(false);
  if (!transform.empty()) {
    w.Add(u" gradientTransform=\"");
    w.AddEscaped(transform);
    w.AddChar(u'"');
  }
  w.AddChar(u'>');
  const size_t stops = std::min(Brush->GradientPositions.size(), Brush->GradientColors.size());
  for (size_t i = 0; i < stops; ++i) {
    const uint32_t color = Brush->GradientColors[i];
    if (i > 0) w.AddChar(u' ');
    w.Add(u"<stop offset=\"").Add(HtFloatToStr(Brush->GradientPositions[i], 4));
    w.Add(u"\" stop-color=\"#").Add(HtColorToHex6(color & 0xFFFFFF)).Add(u"\" stop-opacity=\"");
    w.AddTwoDecimals(static_cast<float>((color >> 24) / 255.0));
    w.Add(u"\"/>");
  }
  w.Add(linear ? u"</linearGradient>" : u"</radialGradient>");
  return true;
}

void THtSVGCanvas::AddSolidFill(uint32_t Color) {
  FWriter->Add(u" fill=\"#").Add(HtColorToHex6(Color & 0xFFFFFF)).Add(u"\" fill-opacity=\"");
  FWriter->AddTwoDecimals(static_cast<float>((Color >> 24) / 255.0));
  FWriter->AddChar(u'"');
}

void THtSVGCanvas::DrawPath(THtPen* Pen, THtPath* Path) { FWriter->StrokePath(Path, Pen); }

void THtSVGCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  if (WriteGradient(Brush)) {
    FWriter->BeginPath(0, 0, 0, u"fill:url(#" + FLastGradient + u")", false, {});
    FWriter->AddEscaped(Path->AsString());
    FWriter->EndPath();
  } else {
    FWriter->Path(Path->AsString(), Brush->Color(), 0, 0);
  }
}

void THtSVGCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  THtSVGWriter& w = *FWriter;
  w.Add(u"<line");
  w.AddCoordAttr(u"x1", x1);
  w.AddCoordAttr(u"y1", y1);
  w.AddCoordAttr(u"x2", x2);
  w.AddCoordAttr(u"y2", y2);
  w.Stroke(Pen);
  w.Add(u"/>");
}

void THtSVGCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  const bool gradient = WriteGradient(Brush);
  THtSVGWriter& out = *FWriter;
  out.Add(u"<ellipse");
  AddEllipseBox(out, X, Y, w, h);
  if (gradient)
    out.Add(u" style=\"fill:url(#").Add(FLastGradient).Add(u")\"");
  else
    AddSolidFill(Brush->Color());
  out.Add(u"/>");
}

void THtSVGCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  THtSVGWriter& out = *FWriter;
  out.Add(u"<ellipse");
  AddEllipseBox(out, X, Y, w, h);
  out.Add(u" fill=\"none\"");
  out.Stroke(Pen);
  out.Add(u"/>");
}

String THtSVGCanvas::WriteImagePattern(const THtBrush* Brush, const TRectF& Box) {
  THtSVGImageFacts image;
  if (Brush->Kind != hbImage || !Brush->Image || !GetImageFacts(Brush->Image, image) ||
      (image.Ref.empty() && !image.HasData))
    return {};
  // Tiles of the picture's own size from the origin, as a picture brush repeats it; a
  // picture of no known size is stretched once over the box.
  const bool sized = Brush->Image->Width > 0 && Brush->Image->Height > 0;
  const TRectF tile = sized ? TRectF{0, 0, static_cast<float>(Brush->Image->Width),
                                     static_cast<float>(Brush->Image->Height)}
                            : Box;
  const float w = tile.Right - tile.Left, h = tile.Bottom - tile.Top;
  const String id = u"p" + Decimal(FIds);
  ++FIds;
  THtSVGWriter& out = *FWriter;
  out.Add(u"<defs><pattern id=\"").Add(id).Add(u"\" patternUnits=\"userSpaceOnUse\"");
  out.AddCoordAttr(u"x", tile.Left);
  out.AddCoordAttr(u"y", tile.Top);
  out.AddCoordAttr(u"width", w);
  out.AddCoordAttr(u"height", h);
  const String transform = Brush->Matrix().AsString(false);
  if (!transform.empty()) {
    out.Add(u" patternTransform=\"");
    out.AddEscaped(transform);
    out.AddChar(u'"');
  }
  out.AddChar(u'>');
  WriteImage({0, 0, w, h}, image);
  out.Add(u"</pattern></defs>");
  return id;
}

void THtSVGCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  // Deliberately a pattern: a picture is no paint of its own in SVG.
  const String pattern = WriteImagePattern(Brush, {X, Y, X + w, Y + h});
  const bool gradient = pattern.empty() && WriteGradient(Brush);
  THtSVGWriter& out = *FWriter;
  out.Add(u"<rect");
  AddBox(out, X, Y, w, h);
  if (!pattern.empty()) {
    out.Add(u" style=\"fill:url(#").Add(pattern).Add(u")\"/>");
  } else if (gradient) {
    out.Add(u" style=\"fill:url(#").Add(FLastGradient).Add(u")\"/>");
  } else {
    AddSolidFill(Brush->Color());
    out.Add(u"/>");
  }
}

void THtSVGCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  THtSVGWriter& out = *FWriter;
  out.Add(u"<rect fill=\"none\"");
  AddBox(out, X, Y, w, h);
  out.Stroke(Pen);
  out.Add(u"/>");
}

void THtSVGCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  THtSVGWriter& out = *FWriter;
  out.Add(u"<rect fill=\"none\"");
  AddBox(out, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  out.AddCoordAttr(u"rx", RadiusX);
  out.AddCoordAttr(u"ry", RadiusY);
  out.Stroke(Pen);
  out.Add(u"/>");
}

void THtSVGCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  const bool gradient = WriteGradient(Brush);
  THtSVGWriter& out = *FWriter;
  if (gradient)
    out.Add(u"<rect style=\"fill:url(#").Add(FLastGradient).Add(u")\" stroke=\"none\"");
  else
    out.Add(u"<rect ");
  AddBox(out, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  out.AddCoordAttr(u"rx", RadiusX);
  out.AddCoordAttr(u"ry", RadiusY);
  if (gradient) {
    out.Add(u"/>");
  } else {
    AddSolidFill(Brush->Color());
    out.Add(u" stroke=\"none\"/>");
  }
}

// --- text and links ---

bool THtSVGCanvas::GetTextFacts(THtFont* Font, const THtTextStyle& TextStyle, THtSVGTextFacts& Facts) {
  if (!Font) return false;
  Facts.FontName = Font->Name();
  Facts.FontHeight = Font->Height();
  Facts.FontStyle = Font->Style();
  // The text element's y is the baseline: the run's top plus the font's ascent.
  Facts.Ascent = Font->Ascent;
  // The text's opacity goes into its colour, as the raster canvas draws it.
  Facts.TextColor = HtApplyOpacity(TextStyle.Color, TextStyle.Opacity);
  Facts.LetterSpacing = TextStyle.LetterSpacing;
  Facts.WritingMode = static_cast<uint8_t>(TextStyle.WritingMode);
  return true;
}

bool THtSVGCanvas::GetImageFacts(THtImage* Image, THtSVGImageFacts& Facts) {
  if (!Image) return false;
  Facts.HasData = Image->GetStream() != nullptr;
  if (Facts.HasData) Facts.Bytes = Image->AsBytes();
  return true;
}

void THtSVGCanvas::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                              int32_t AFirstChar, int32_t ALength) {
  THtSVGTextFacts facts;
  if (GetTextFacts(Font, TextStyle, facts)) WriteText(s, R, facts, AFirstChar, ALength);
}

void THtSVGCanvas::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                                int32_t ALength) {
  THtSVGTextFacts facts;
  if (!GetTextFacts(Font, TextStyle, facts)) return;
  TTextPaint paint;
  if (AFill) {
    // The gradient element goes before the text that refers to it.
    paint.Fill = WriteGradient(AFill) ? u"url(#" + FLastGradient + u")" : HtColorToHTML(AFill->Color());
  }
  // An outline of the fill's own colour adds nothing: the text is only filled.
  std::unique_ptr<THtPen> outline;
  if (AStroke && (!AFill || AStroke->Color() != AFill->Color())) {
    outline.reset(AStroke->Clone());
    outline->SetColor(HtApplyOpacity(AStroke->Color(), TextStyle.Opacity));
    paint.Stroke = outline.get();
    if (!AFill) paint.Fill = u"none";
  }
  // The space before each character but the first, by its place in s.
  const int64_t available = static_cast<int64_t>(s.size()) - std::max(AFirstChar, 1) + 1;
  const int64_t length = ALength < 0 ? available : std::min<int64_t>(ALength, available);
  bool spaced = false;
  for (int64_t i = 0; i < length; ++i) {
    const int64_t index = int64_t{std::max(AFirstChar, 1)} - 1 + i;
    const float dx = i > 0 && index < static_cast<int64_t>(ASpacing.size()) ? ASpacing[static_cast<size_t>(index)] : 0;
    spaced = spaced || dx != 0;
    paint.Dx.push_back(dx);
  }
  if (!spaced) paint.Dx.clear();
  WriteText(s, R, facts, AFirstChar, ALength, paint);
}

void THtSVGCanvas::WriteText(const String& s, const TRectF& R, const THtSVGTextFacts& Facts, int32_t AFirstChar,
                             int32_t ALength) {
  WriteText(s, R, Facts, AFirstChar, ALength, TTextPaint{});
}

void THtSVGCanvas::WriteText(const String& s, const TRectF& R, const THtSVGTextFacts& Facts, int32_t AFirstChar,
                             int32_t ALength, const TTextPaint& Paint) {
  TCSSStyleSet set;
  set.SetValue(u"font-family", HtCssFamilyName(Facts.FontName));
  set.SetValue(u"font-size", HtFloatToStr(Facts.FontHeight, 2) + u"px");
  set.SetValue(u"fill", HtColorToHTML(Facts.TextColor));
  // Weights other than regular and bold go as their numbers.
  const int32_t weight = HtFontStylesToWeight(Facts.FontStyle);
  if (weight == 700)
    set.SetValue(u"font-weight", u"bold");
  else if (weight != 400)
    set.SetValue(u"font-weight", Decimal(weight));
  if (Facts.FontStyle.Contains(hfsItalic)) set.SetValue(u"font-style", u"italic");

  THtSVGWriter& out = *FWriter;
  out.Add(u"<text");
  out.AddCoordAttr(u"x", R.Left);
  out.AddCoordAttr(u"y", R.Top + Facts.Ascent);
  if (!Paint.Dx.empty()) {
    out.Add(u" dx=\"");
    for (size_t i = 0; i < Paint.Dx.size(); ++i) {
      if (i > 0) out.AddChar(u' ');
      out.AddCoord(Paint.Dx[i]);
    }
    out.AddChar(u'"');
  }
  for (const TStringItem& item : FCustomAttributes->List()) {
    const size_t eq = item.FString.find(u'=');
    if (eq == String::npos) continue;
    const std::u16string_view name = std::u16string_view(item.FString).substr(0, eq);
    if (!IsPlainAttributeName(name)) continue;
    out.AddChar(u' ').Add(name).Add(u"=\"");
    out.AddEscaped(std::u16string_view(item.FString).substr(eq + 1));
    out.AddChar(u'"');
  }
  FCustomAttributes->Clear();
  const String cls = FIndexer->SvgFontClass(set);
  if (!cls.empty()) out.Add(u" class=\"").Add(cls).AddChar(u'"');
  if (Paint.Stroke) out.Stroke(Paint.Stroke);

  const bool underline = Facts.FontStyle.Contains(hfsUnderline);
  const bool strikeOut = Facts.FontStyle.Contains(hfsStrikeOut);
  if (underline && strikeOut)
    set.SetValue(u"text-decoration", u"underline line-through");
  else if (underline)
    set.SetValue(u"text-decoration", u"underline");
  else if (strikeOut)
    set.SetValue(u"text-decoration", u"line-through");
  if (Facts.WritingMode < std::size(kWritingModes)) set.SetValue(u"writing-mode", kWritingModes[Facts.WritingMode]);
  // The letter spacing the raster canvas puts between the glyphs.
  if (Facts.LetterSpacing != 0) set.SetValue(u"letter-spacing", HtFloatToStr(Facts.LetterSpacing, 2) + u"px");
  if (!Paint.Fill.empty()) set.SetValue(u"fill", Paint.Fill);
  const String style = set.AsString();
  if (!style.empty()) {
    out.Add(u" style=\"");
    out.AddEscaped(style);
    out.AddChar(u'"');
  }

  // 1-based first character; a negative length runs to the end.
  const size_t first = static_cast<size_t>(std::max(AFirstChar, 1) - 1);
  String text;
  if (first < s.size()) text = s.substr(first, ALength < 0 ? String::npos : static_cast<size_t>(ALength));
  std::replace(text.begin(), text.end(), u'\u00A0', u' ');
  out.AddChar(u'>');
  out.AddEscaped(text);
  out.Add(u"</text>\r\n");
}

void THtSVGCanvas::DrawLink(const TRectF&, const String& Href, bool IsAnchor) {
  if (!IsAnchor) return;
  const int32_t index = FindAttribute(*FCustomAttributes, u"id");
  if (index >= 0) {
    const String old = AttributeValue(*FCustomAttributes, index);
    if (!old.empty()) {
      FWriter->Add(u"<a id=\"");
      FWriter->AddEscaped(old);
      FWriter->Add(u"\"></a>");
    }
    FCustomAttributes->Put(index, u"id=" + Href);
  } else {
    FCustomAttributes->Add(u"id=" + Href);
  }
}

void THtSVGCanvas::BeginLink(const String& Href, const String& Title) {
  FWriter->Add(u"<a");
  if (IsSafeLink(Href)) {
    FWriter->Add(u" href=\"");
    FWriter->AddEscaped(Href);
    FWriter->AddChar(u'"');
  }
  FWriter->Add(u" title=\"");
  FWriter->AddEscaped(Title);
  FWriter->Add(u"\">");
}

void THtSVGCanvas::EndLink() { FWriter->Add(u"</a>"); }

// --- images ---

void THtSVGCanvas::DrawImage(THtImage* Image, const TRectF& R, float) {
  THtSVGImageFacts facts;
  if (Image && GetImageFacts(Image, facts)) WriteImage(R, facts);
}

void THtSVGCanvas::WriteImage(const TRectF& R, const THtSVGImageFacts& Facts) {
  if (Facts.Ref.empty() && !Facts.HasData) return;
  THtSVGWriter& out = *FWriter;
  out.Add(u"<image");
  out.AddCoordAttr(u"x", R.Left);
  out.AddCoordAttr(u"y", R.Top);
  if (R.Right != R.Left) out.AddCoordAttr(u"width", R.Right - R.Left);
  if (R.Bottom != R.Top) out.AddCoordAttr(u"height", R.Bottom - R.Top);
  out.Add(u" xlink:href=\"");
  if (!Facts.Ref.empty()) {
    out.AddEscaped(Facts.Ref);
  } else {
    out.AddEscaped(DataAddress(Facts.Bytes, HtBase64EncodeBytesNet(Facts.Bytes)));
  }
  out.Add(u"\"/>");
}

void THtSVGCanvas::FillImage(const TRectF& R, THtImage* Image, float, float, TElementBackground*, float Opacity,
                             float) {
  DrawImage(Image, R, Opacity);
}

// --- pages ---

void THtSVGCanvas::EndPaging() {
  THtCanvas::EndPaging();
  const String count = Decimal(PageCount());
  for (int32_t i = 0; i < PageCount(); ++i)
    if (auto* page = dynamic_cast<THtPageSVG*>(GetPage(i))) page->SVG = HtReplaceStr(page->SVG, kPageCountPlaceholder, count);
}

String THtSVGCanvas::Style() const { return FIndexer->AsCSS(); }

}  // namespace vyk
