/*
 * Draws metafiles on any canvas by way of SVG. HtLoadMetafilePicture converts the bytes,
 * THtMetafilePicture::FromSvg has TPictureReader flatten the SVG tree into a list of steps, and
 * Draw replays that list each time the picture is shown. The image receives the picture as a
 * recording with one record, which owns it. Gradients and clips are gathered before the tree is
 * walked, because the steps hold copies of their values and not their ids. A depth counter per
 * thread limits pictures within pictures, both while loading and while drawing.
 */
#include "vyk/htoffice/metafile/MetafilePicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Pictures inside pictures (a bitmap record whose bytes are themselves a metafile)
// deeper than this are neither loaded nor drawn: inner pictures load when they are
// first drawn, so the depth is counted while loading and while drawing.
constexpr int32_t kMaxNestedPictures = 4;

// Each thread counts its own nesting, so pictures handled in parallel do not use up each other's
// levels.
thread_local int32_t PictureDepth = 0;

// Holds one level for as long as it lives, so early returns and exceptions give the level back. It
// cannot be copied, since a copy would lower the count a second time. Full has to be asked before
// an object is made, as the constructor does not check.
class TPictureDepth {
 public:
  TPictureDepth() { ++PictureDepth; }
  ~TPictureDepth() { --PictureDepth; }
  TPictureDepth(const TPictureDepth&) = delete;
  TPictureDepth& operator=(const TPictureDepth&) = delete;
  static bool Full() { return PictureDepth >= kMaxNestedPictures; }
};
// Pictures larger than this many pixels on a side have no sensible size.
constexpr float kMaxPictureSide = 1 << 20;

// Colours are ARGB with alpha in the top byte. Color is the fill of a solid paint and the first
// colour of a gradient; End and Vertical matter for gradients only.
struct TPaint {
  enum TKind : uint8_t { None, Solid, Gradient } Kind = None;
  uint32_t Color = 0;
  // A gradient's end colour and direction (across the box, or down it).
  uint32_t End = 0;
  bool Vertical = false;
};

// A picture inside the picture, made for each canvas class that draws it.
struct TInnerImage {
  THtBytes Bytes;
  // A null image is kept for a class that could not decode the bytes, so decoding is not tried
  // again at every draw.
  std::vector<std::pair<THtImageClass, std::unique_ptr<THtImage>>> ByClass;
};

}  // namespace

// One instruction of the flattened picture. Kind decides which of the fields mean anything; the
// others keep their defaults.
struct TPictureStep {
  enum TKind : uint8_t { Save, Restore, Transform, Clip, Rect, Ellipse, Path, Text, Image } Kind = Save;
  // Rectangles, ellipses (their box), clips and images.
  TRectF Box;
  // Corner radii of a rectangle; its corners are rounded only when both are above 0.
  float RX = 0, RY = 0;
  THtMatrixData Matrix;
  TPaint Fill, Stroke;
  float StrokeWidth = 1;
  std::vector<float> Dashes;
  // True fills a path by the nonzero rule, false by the even-odd rule.
  bool Winding = false;
  // Path data, or the text.
  String Data;
  // Text: family, size, styles, where its baseline starts and how it is anchored
  // there (0 start, 1 middle, 2 end).
  String Family;
  float Size = 0;
  THtFontStyles Styles;
  float X = 0, Y = 0;
  uint8_t Anchor = 0;
  // Draw sees its steps as const; the pointer still lets it add decoded images to ByClass.
  std::shared_ptr<TInnerImage> Picture;
};

namespace {

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }

// The result is a view into S, so the string behind S has to outlive it.
std::u16string_view Trim(std::u16string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// The numbers of a list separated by blanks or commas; what does not read as a number
// ends the list.
std::vector<float> Numbers(std::u16string_view S) {
  std::vector<float> out;
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && (IsBlank(S[i]) || S[i] == u',')) ++i;
    const size_t start = i;
    while (i < S.size() && !IsBlank(S[i]) && S[i] != u',') ++i;
    // Only separators were left, so the list has ended.
    if (start == i) break;
    std::string ascii;
    // A character outside ASCII becomes "?", which no number contains, so the check below ends the
    // list there.
    for (size_t k = start; k < i; ++k) ascii.push_back(S[k] < 0x80 ? static_cast<char>(S[k]) : '?');
    double v = 0;
    // from_chars does not accept a leading plus sign, so it is stepped over.
    const char* first = ascii.c_str() + (!ascii.empty() && ascii[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(first, ascii.c_str() + ascii.size(), v);
    // The whole piece has to be a number: "10 20px 30" gives just 10. The finite check is needed
    // because from_chars also reads "inf" and "nan".
    if (result.ec != std::errc() || result.ptr != ascii.c_str() + ascii.size() || !std::isfinite(v)) break;
    out.push_back(static_cast<float>(v));
  }
  return out;
}

// Of several numbers the first counts; Default is returned when the text does not begin with a
// readable number.
float Number(std::u16string_view S, float Default = 0) {
  const std::vector<float> n = Numbers(S);
  return n.empty() ? Default : n.front();
}

String Attr(const THtXMLNode& N, std::u16string_view Name) { return N.GetAttribute(Name); }

float NumberAttr(const THtXMLNode& N, std::u16string_view Name, float Default = 0) {
  return Number(Attr(N, Name), Default);
}

int32_t HexDigit(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

// "#rrggbb" and "#rrggbbaa" (alpha last), as the converter writes colours.
bool ReadColor(std::u16string_view S, uint32_t& Color) {
  S = Trim(S);
  if (S.size() != 7 && S.size() != 9) return false;
  if (S[0] != u'#') return false;
  uint32_t v = 0;
  for (size_t i = 1; i < S.size(); ++i) {
    const int32_t d = HexDigit(S[i]);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  // Alpha moves from the last place to the top byte: "#11223380" is read as 0x11223380 and becomes
  // 0x80112233. Six digits get full alpha. Color is untouched when the text is refused.
  Color = S.size() == 7 ? 0xFF000000 | v : (v >> 8) | (v & 0xFF) << 24;
  return true;
}

// The linear gradients of the picture by id: their two colours and direction.
using TGradients = std::map<String, TPaint>;
// The clip rectangles by id.
using TClips = std::map<String, TRectF>;

TPaint ReadPaint(std::u16string_view S, const TGradients& Gradients) {
  TPaint p;
  S = Trim(S);
  if (S.starts_with(u"url(#") && S.ends_with(u")")) {
    // "url(#g1)" has 8 characters, so the 2 from position 5 on are the id "g1". An id that was not
    // collected leaves the paint at None.
    const auto found = Gradients.find(String(S.substr(5, S.size() - 6)));
    if (found != Gradients.end()) p = found->second;
    return p;
  }
  // A fully transparent colour counts as no paint, and so does text that is no colour, such as
  // "none".
  if (ReadColor(S, p.Color)) p.Kind = (p.Color >> 24) == 0 ? TPaint::None : TPaint::Solid;
  return p;
}

// The name:value declarations of a style attribute.
std::map<String, String> Declarations(std::u16string_view Style) {
  std::map<String, String> out;
  size_t at = 0;
  while (at < Style.size()) {
    size_t end = Style.find(u';', at);
    if (end == std::u16string_view::npos) end = Style.size();
    const std::u16string_view d = Style.substr(at, end - at);
    const size_t colon = d.find(u':');
    // A piece without a colon is skipped, and a later declaration of the same name replaces the
    // earlier one.
    if (colon != std::u16string_view::npos) out[String(Trim(d.substr(0, colon)))] = String(Trim(d.substr(colon + 1)));
    at = end + 1;
  }
  return out;
}

// A transform list of translate, scale and rotate (about a point) as one matrix.
THtMatrixData ReadTransform(std::u16string_view S) {
  THtMatrixData m = HtIdentityMatrix();
  size_t at = 0;
  while (at < S.size()) {
    const size_t open = S.find(u'(', at), close = S.find(u')', at);
    // A list that breaks off keeps the transforms read up to that point.
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open) break;
    const std::u16string_view name = Trim(S.substr(at, open - at));
    const std::vector<float> a = Numbers(S.substr(open + 1, close - open - 1));
    // A name that is not known leaves this step at identity, so it changes nothing.
    THtMatrixData step = HtIdentityMatrix();
    if (name == u"translate" && !a.empty()) {
      step.Init(1, 0, 0, 1, a[0], a.size() > 1 ? a[1] : 0);
    } else if (name == u"scale" && !a.empty()) {
      // A single factor scales both axes.
      step.Init(a[0], 0, 0, a.size() > 1 ? a[1] : a[0], 0, 0);
    } else if (name == u"rotate" && !a.empty()) {
      const double r = a[0] * 3.14159265358979323846 / 180;
      const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
      const float cx = a.size() > 2 ? a[1] : 0, cy = a.size() > 2 ? a[2] : 0;
      // The translation keeps the centre in place. For 90 degrees about (10, 0), c is 0 and s is
      // 1, which gives the translation (10, -10); the point (10, 0) turns to (0, 10) and is moved
      // back to (10, 0).
      step.Init(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy);
    }
    step.UpdateFlags();
    // Each later transform applies first.
    m.Multiply(step);
    at = close + 1;
  }
  m.UpdateFlags();
  return m;
}

// Reads the SVG tree in two passes that have to run in this order: CollectDefinitions fills the
// gradients and clips, then Walk appends the steps. In the other order, references by id would
// find nothing.
class TPictureReader {
 public:
  explicit TPictureReader(std::vector<TPictureStep>& Steps) : FSteps(Steps) {}

  void CollectDefinitions(const THtXMLNode& N) {
    const String& tag = N.Tag();
    if (tag == u"linearGradient") {
      TPaint p;
      p.Kind = TPaint::Gradient;
      // Only a gradient line with x2 at 0 and y2 not at 0 runs down; a slanting one is treated as
      // running across.
      p.Vertical = NumberAttr(N, u"y2") != 0 && NumberAttr(N, u"x2") == 0;
      // The first readable stop gives the start colour and each later one overwrites the end, so
      // of three stops the middle one is dropped.
      int32_t stops = 0;
      for (int32_t i = 0; i < N.Count(); ++i) {
        const THtXMLNode* stop = N.GetNode(i);
        uint32_t c = 0;
        if (stop->Tag() != u"stop" || !ReadColor(Attr(*stop, u"stop-color"), c)) continue;
        (stops++ == 0 ? p.Color : p.End) = c;
      }
      // A gradient with fewer than two readable colours is not recorded, and shapes that refer to
      // it get no fill.
      if (stops >= 2) FGradients[Attr(N, u"id")] = p;
      return;
    }
    if (tag == u"clipPath") {
      for (int32_t i = 0; i < N.Count(); ++i) {
        const THtXMLNode* r = N.GetNode(i);
        if (r->Tag() != u"rect") continue;
        const float x = NumberAttr(*r, u"x"), y = NumberAttr(*r, u"y");
        FClips[Attr(N, u"id")] = {x, y, x + NumberAttr(*r, u"width"), y + NumberAttr(*r, u"height")};
        // Only the first rect of a clipPath counts. Without one the id stays unknown, and a group
        // that names it is drawn unclipped.
        break;
      }
      return;
    }
    for (int32_t i = 0; i < N.Count(); ++i) CollectDefinitions(*N.GetNode(i));
  }

  void Walk(const THtXMLNode& N) {
    const String& tag = N.Tag();
    // Definitions draw nothing where they stand; they were read by CollectDefinitions.
    if (tag == u"defs" || tag == u"linearGradient" || tag == u"clipPath") return;
    if (tag == u"g") {
      Add(TPictureStep::Save);
      // The transform comes before the clip because the clip rectangle is given in the group's own
      // coordinates.
      if (N.HasAttribute(u"transform")) Add(TPictureStep::Transform).Matrix = ReadTransform(Attr(N, u"transform"));
      const String clip = Attr(N, u"clip-path");
      if (clip.starts_with(u"url(#") && clip.ends_with(u")")) {
        const auto found = FClips.find(clip.substr(5, clip.size() - 6));
        if (found != FClips.end()) Add(TPictureStep::Clip).Box = found->second;
      }
      WalkChildren(N);
      // Undoes the group's transform and clip for the siblings that follow.
      Add(TPictureStep::Restore);
    } else if (tag == u"rect") {
      TPictureStep& s = Shape(N, TPictureStep::Rect);
      const float x = NumberAttr(N, u"x"), y = NumberAttr(N, u"y");
      s.Box = {x, y, x + NumberAttr(N, u"width"), y + NumberAttr(N, u"height")};
      s.RX = NumberAttr(N, u"rx");
      // Without its own ry the corner takes rx for both directions, as SVG does.
      s.RY = NumberAttr(N, u"ry", s.RX);
    } else if (tag == u"ellipse") {
      TPictureStep& s = Shape(N, TPictureStep::Ellipse);
      const float cx = NumberAttr(N, u"cx"), cy = NumberAttr(N, u"cy");
      // The absolute values keep the left side of the box from passing the right one.
      const float rx = std::fabs(NumberAttr(N, u"rx")), ry = std::fabs(NumberAttr(N, u"ry"));
      s.Box = {cx - rx, cy - ry, cx + rx, cy + ry};
    } else if (tag == u"path") {
      TPictureStep& s = Shape(N, TPictureStep::Path);
      s.Data = Attr(N, u"d");
      // SVG fills by the nonzero rule when no rule is given.
      s.Winding = Attr(N, u"fill-rule") == u"nonzero" || !N.HasAttribute(u"fill-rule");
    } else if (tag == u"text") {
      Text(N);
    } else if (tag == u"image") {
      Image(N);
    } else {
      // Elements not known here draw nothing themselves, but their children are still walked.
      WalkChildren(N);
    }
  }

  void WalkChildren(const THtXMLNode& N) {
    for (int32_t i = 0; i < N.Count(); ++i) Walk(*N.GetNode(i));
  }

 private:
  // The reference points into the vector and holds only until the next Add, which may move the
  // steps.
  TPictureStep& Add(TPictureStep::TKind Kind) {
    FSteps.emplace_back().Kind = Kind;
    return FSteps.back();
  }

  TPictureStep& Shape(const THtXMLNode& N, TPictureStep::TKind Kind) {
    TPictureStep& s = Add(Kind);
    // The fill is black unless said otherwise, the stroke none.
    s.Fill = N.HasAttribute(u"fill") ? ReadPaint(Attr(N, u"fill"), FGradients) : TPaint{TPaint::Solid, 0xFF000000};
    s.Stroke = ReadPaint(Attr(N, u"stroke"), FGradients);
    // StrokePen makes pens for solid colours only, so an outline painted with a gradient is
    // dropped.
    if (s.Stroke.Kind == TPaint::Gradient) s.Stroke.Kind = TPaint::None;
    s.StrokeWidth = NumberAttr(N, u"stroke-width", 1);
    if (s.StrokeWidth <= 0) s.Stroke.Kind = TPaint::None;
    if (N.HasAttribute(u"stroke-dasharray")) s.Dashes = Numbers(Attr(N, u"stroke-dasharray"));
    return s;
  }

  void Text(const THtXMLNode& N) {
    const String text = N.GetValue();
    if (text.empty()) return;
    const std::map<String, String> style = Declarations(Attr(N, u"style"));
    const auto value = [&style](std::u16string_view Name) {
      const auto found = style.find(String(Name));
      return found == style.end() ? String() : found->second;
    };
    TPaint fill = TPaint{TPaint::Solid, 0xFF000000};
    if (const String f = value(u"fill"); !f.empty()) fill = ReadPaint(f, FGradients);
    // Text is drawn in a solid colour or not at all. Leaving here, before the Save below, keeps
    // Save and Restore paired.
    if (fill.Kind != TPaint::Solid) return;
    const bool rotated = N.HasAttribute(u"transform");
    if (rotated) {
      Add(TPictureStep::Save);
      Add(TPictureStep::Transform).Matrix = ReadTransform(Attr(N, u"transform"));
    }
    TPictureStep& s = Add(TPictureStep::Text);
    s.Data = text;
    s.Fill = fill;
    s.Family = Attr(N, u"font-family");
    // The converter gives font sizes in pixels, with the unit.
    const String sizeText = value(u"font-size");
    // The view refers to sizeText, which is why the value is held in a variable. The unit has to
    // go, as Number would refuse "12px".
    std::u16string_view size = Trim(sizeText);
    if (size.ends_with(u"px")) size.remove_suffix(2);
    s.Size = Number(size);
    if (value(u"font-weight") == u"bold") s.Styles.Include(hfsBold);
    if (value(u"font-style") == u"italic") s.Styles.Include(hfsItalic);
    if (value(u"text-decoration") == u"underline") s.Styles.Include(hfsUnderline);
    if (value(u"text-decoration") == u"line-through") s.Styles.Include(hfsStrikeOut);
    s.X = NumberAttr(N, u"x");
    // Y is the baseline, so the dy shift can simply be added to it.
    s.Y = NumberAttr(N, u"y") + NumberAttr(N, u"dy");
    const String anchor = Attr(N, u"text-anchor");
    s.Anchor = anchor == u"middle" ? 1 : anchor == u"end" ? 2 : 0;
    // This comes after the last use of s, since adding a step may move the one s refers to.
    if (rotated) Add(TPictureStep::Restore);
  }

  void Image(const THtXMLNode& N) {
    const String href = Attr(N, u"xlink:href");
    const size_t comma = href.find(u',');
    // Only pictures embedded as base64 data are taken, such as those starting with
    // "data:image/png;base64,". An href of another kind is skipped and nothing is fetched for it.
    if (!href.starts_with(u"data:") || comma == String::npos || href.substr(0, comma).find(u";base64") == String::npos)
      return;
    auto picture = std::make_shared<TInnerImage>();
    picture->Bytes = HtBase64Decode(std::u16string_view(href).substr(comma + 1));
    // Data that decodes to nothing adds no step. Whether the bytes really are a picture shows only
    // when it is first drawn.
    if (picture->Bytes.empty()) return;
    TPictureStep& s = Add(TPictureStep::Image);
    const float x = NumberAttr(N, u"x"), y = NumberAttr(N, u"y");
    s.Box = {x, y, x + NumberAttr(N, u"width"), y + NumberAttr(N, u"height")};
    s.Picture = std::move(picture);
  }

  std::vector<TPictureStep>& FSteps;
  TGradients FGradients;
  TClips FClips;
};

uint32_t Faded(uint32_t Color, float Opacity) {
  if (Opacity >= 1) return Color;
  // The colour's own alpha is scaled and not replaced: 0x80 at opacity 0.5 goes from 128 to 64,
  // which is 0x40.
  const auto alpha = static_cast<uint32_t>(std::lround((Color >> 24) * std::clamp(Opacity, 0.f, 1.f)));
  return (Color & 0xFFFFFF) | alpha << 24;
}

// The brush of a fill over Box: the canvas's own for a colour, BrushHolder's for a
// gradient; none for no fill.
THtBrush* FillBrush(THtCanvas& Canvas, const TPaint& P, const TRectF& Box, float Opacity,
                    std::unique_ptr<THtBrush>& BrushHolder) {
  if (P.Kind == TPaint::Solid) return Canvas.GetBrush(Faded(P.Color, Opacity));
  if (P.Kind != TPaint::Gradient) return nullptr;
  // The angle says the direction too (down or to the right, as CSS angles go), for
  // canvases that place gradients by angle over the box rather than by the exact line.
  const float angle = P.Vertical ? 180 : 90;
  // The brush belongs to the holder, so the caller has to keep the holder until the fill is done.
  BrushHolder.reset(Canvas.ClassType()->BrushClass()->CreateGradient(Box, Faded(P.Color, Opacity),
                                                                     Faded(P.End, Opacity), angle, Box));
  BrushHolder->ExactGeometry = true;
  // The exact line starts at the top left corner and runs down the left side or along the top
  // edge.
  BrushHolder->GradientRect = {Box.Left, Box.Top, P.Vertical ? Box.Left : Box.Right,
                               P.Vertical ? Box.Bottom : Box.Top};
  BrushHolder->SetGradientColors(TSingleArray{0, 1}, TCardinalArray{Faded(P.Color, Opacity), Faded(P.End, Opacity)});
  return BrushHolder.get();
}

// Gives null when there is no outline to draw. The pen comes from the canvas and is not freed
// here.
THtPen* StrokePen(THtCanvas& Canvas, const TPictureStep& S, float Opacity) {
  if (S.Stroke.Kind != TPaint::Solid) return nullptr;
  THtPen* pen = Canvas.GetPen(Faded(S.Stroke.Color, Opacity), S.StrokeWidth);
  // The dashes are set even when the list is empty, so the pen follows this step whatever it held
  // before.
  pen->SetDashes(S.Dashes);
  return pen;
}

void DrawText(THtCanvas& Canvas, const TPictureStep& S, float Opacity) {
  if (S.Size <= 0) return;
  THtFontCollection* fonts = Canvas.FontCollection();
  // A canvas without fonts of its own uses the collection shared by its class.
  if (!fonts) fonts = Canvas.ClassType()->SharedFontCollection();
  if (!fonts) return;
  THtFont* font = fonts->GetFont(S.Family.empty() ? String(u"Arial") : S.Family, S.Size, S.Styles);
  if (!font) return;
  THtTextStyle style;
  style.Color = Faded(S.Fill.Color, Opacity);
  float width = Canvas.ClassType()->MeasureString(S.Data, font, style, 1, 1, -1);
  // A canvas that measures nothing (a PDF page) leaves the width to the default one.
  if (width <= 0 && S.Anchor != 0 && HtDefaultCanvasClass) {
    // The font is asked for by the name of the one found above, so that the width fits the face
    // that will be drawn.
    if (THtFontCollection* shared = HtDefaultCanvasClass->SharedFontCollection())
      if (THtFont* measured = shared->GetFont(font->Name(), S.Size, S.Styles))
        width = HtDefaultCanvasClass->MeasureString(S.Data, measured, style, 1, 1, -1);
  }
  // With x at 100 and a width of 40, the text starts at 100, at 80 when centred and at 60 when it
  // ends there.
  const float left = S.X - (S.Anchor == 1 ? width / 2 : S.Anchor == 2 ? width : 0);
  // The step gives the baseline, while DrawString takes a box, whose top lies one ascent higher.
  const float top = S.Y - font->Ascent;
  // The box gets one font size per character, or the measured width if that is more. Ten
  // characters at size 12 have at least 120, even on a canvas that measured nothing.
  const float room = std::max(width, S.Size * static_cast<float>(S.Data.size()));
  Canvas.DrawString(S.Data, {left, top, left + room, top + std::max(font->LineHeight, S.Size)}, font, style, 1, -1);
}

void DrawInnerImage(THtCanvas& Canvas, const TPictureStep& S, float Opacity) {
  THtImageClass imageClass = Canvas.ClassType()->ImageClass();
  if (!imageClass || !S.Picture || TPictureDepth::Full()) return;
  // The level is held through both the decoding and the drawing below, either of which may lead
  // into a further picture.
  const TPictureDepth depth;
  TInnerImage& picture = *S.Picture;
  THtImage* image = nullptr;
  // An image made by one canvas class cannot serve another, so each class has its own entry.
  for (auto& [owner, made] : picture.ByClass)
    if (owner == imageClass) image = made.get();
  if (!image) {
    std::unique_ptr<THtImage> made;
    try {
      made.reset(imageClass->CreateFromData(picture.Bytes));
    } catch (const std::exception&) {
      // A picture that does not decode draws nothing.
    }
    image = made.get();
    // The entry is added even when decoding failed and the pointer is null. Moving the owner
    // leaves the raw pointer image valid.
    picture.ByClass.emplace_back(imageClass, std::move(made));
  }
  if (image && image->IsLoaded()) Canvas.DrawImage(image, S.Box, Opacity);
}

// Plays a picture for the canvases: one record, drawn by the picture.
class THtMetaPictureRec : public THtMetaCanvasRec {
 public:
  explicit THtMetaPictureRec(std::unique_ptr<THtMetafilePicture> APicture) : FPicture(std::move(APicture)) {}
  void Draw(THtCanvas* Canvas, float AOpacity) override { FPicture->Draw(*Canvas, AOpacity); }

 private:
  // The record owns the picture, so the steps live exactly as long as the record.
  std::unique_ptr<THtMetafilePicture> FPicture;
};

}  // namespace

// Constructor and destructor are defined in this place because TPictureStep is a complete type
// here, which the vector of steps needs to destroy its elements.
THtMetafilePicture::THtMetafilePicture() = default;

THtMetafilePicture::~THtMetafilePicture() = default;

// Returns null when the text is not readable XML, holds no svg element, or gives a size that is
// missing, not positive or too large.
std::unique_ptr<THtMetafilePicture> THtMetafilePicture::FromSvg(std::u16string_view Svg) {
  std::unique_ptr<THtXMLNode> root;
  try {
    root = THtXMLNode::Create(String(Svg));
  } catch (const std::exception&) {
    return nullptr;
  }
  const THtXMLNode* svg = root.get();
  // The root may be a node above the svg element, so the element is looked for by name below it.
  if (svg->Tag() != u"svg") svg = static_cast<const THtXMLNode*>(root->NodebyName(u"svg"));
  if (!svg) return nullptr;
  auto picture = std::make_unique<THtMetafilePicture>();
  picture->Width = NumberAttr(*svg, u"width");
  picture->Height = NumberAttr(*svg, u"height");
  if (!(picture->Width > 0 && picture->Height > 0 && picture->Width <= kMaxPictureSide &&
        picture->Height <= kMaxPictureSide))
    return nullptr;
  // The viewBox fills the picture: stretched under preserveAspectRatio none, else
  // scaled evenly and centred.
  const std::vector<float> box = Numbers(Attr(*svg, u"viewBox"));
  std::vector<TPictureStep>& steps = picture->FSteps;
  // This Save and the Restore at the end keep the fitting transform away from what the canvas
  // draws next.
  steps.emplace_back().Kind = TPictureStep::Save;
  // Without four numbers and a positive box size no transform is added, and the coordinates count
  // as pixels.
  if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
    float sx = picture->Width / box[2], sy = picture->Height / box[3], dx = 0, dy = 0;
    if (Attr(*svg, u"preserveAspectRatio") != u"none") {
      // A viewBox of 200 by 100 in a picture of 100 by 100 gives the scales 0.5 and 1. The smaller
      // one is used for both, and the content, 50 high, is moved down by 25.
      sx = sy = std::min(sx, sy);
      dx = (picture->Width - box[2] * sx) / 2;
      dy = (picture->Height - box[3] * sy) / 2;
    }
    TPictureStep& fit = steps.emplace_back();
    fit.Kind = TPictureStep::Transform;
    // The box's top left corner lands on (dx, dy), also when the viewBox does not start at 0.
    fit.Matrix.Init(sx, 0, 0, sy, dx - box[0] * sx, dy - box[1] * sy);
    fit.Matrix.UpdateFlags();
  }
  TPictureReader reader(steps);
  reader.CollectDefinitions(*svg);
  reader.WalkChildren(*svg);
  steps.emplace_back().Kind = TPictureStep::Restore;
  return picture;
}

// Replays the steps in order and leaves the canvas with as many saved states as it found. The
// steps are not changed, so a picture can be drawn any number of times and on different canvases.
void THtMetafilePicture::Draw(THtCanvas& Canvas, float Opacity) {
  int32_t saved = 0;
  for (const TPictureStep& s : FSteps) {
    // Holds the gradient brush of this one step; it is freed when the step is done, after the last
    // fill that uses it.
    std::unique_ptr<THtBrush> gradient;
    switch (s.Kind) {
      case TPictureStep::Save:
        Canvas.SaveState();
        ++saved;
        break;
      case TPictureStep::Restore:
        // A Restore without a Save of this picture is passed over, as it would take away a state
        // that the caller saved.
        if (saved > 0) {
          Canvas.RestoreState();
          --saved;
        }
        break;
      case TPictureStep::Transform:
        Canvas.MatrixTransform(s.Matrix, true);
        break;
      case TPictureStep::Clip:
        Canvas.IntersectClip(s.Box);
        break;
      case TPictureStep::Rect: {
        const float w = s.Box.Right - s.Box.Left, h = s.Box.Bottom - s.Box.Top;
        // A rectangle without area draws nothing, not even its outline.
        if (!(w > 0 && h > 0)) break;
        const bool round = s.RX > 0 && s.RY > 0;
        // The fill comes first so that the outline lies on top of it.
        if (THtBrush* brush = FillBrush(Canvas, s.Fill, s.Box, Opacity, gradient)) {
          if (round)
            Canvas.FillRoundRect(brush, s.Box, s.RX, s.RY);
          else
            Canvas.FillRectangle(brush, s.Box.Left, s.Box.Top, w, h);
        }
        if (THtPen* pen = StrokePen(Canvas, s, Opacity)) {
          if (round)
            Canvas.RoundRect(pen, s.Box, s.RX, s.RY);
          else
            Canvas.DrawRectangle(pen, s.Box.Left, s.Box.Top, w, h);
        }
        break;
      }
      case TPictureStep::Ellipse: {
        const float w = s.Box.Right - s.Box.Left, h = s.Box.Bottom - s.Box.Top;
        if (!(w > 0 && h > 0)) break;
        if (THtBrush* brush = FillBrush(Canvas, s.Fill, s.Box, Opacity, gradient))
          Canvas.FillEllipse(brush, s.Box.Left, s.Box.Top, w, h);
        if (THtPen* pen = StrokePen(Canvas, s, Opacity)) Canvas.DrawEllipse(pen, s.Box.Left, s.Box.Top, w, h);
        break;
      }
      case TPictureStep::Path: {
        std::unique_ptr<THtPath> path(Canvas.ClassType()->PathClass()->Create(false));
        path->Parse(s.Data);
        path->EndPath();
        path->SetFillModeWinding(s.Winding);
        TRectF bounds;
        // A path has no box of its own in the step, so its bounds serve as the box a gradient runs
        // over.
        path->GetBounds(bounds, nullptr);
        if (THtBrush* brush = FillBrush(Canvas, s.Fill, bounds, Opacity, gradient)) Canvas.FillPath(brush, path.get());
        if (THtPen* pen = StrokePen(Canvas, s, Opacity)) Canvas.DrawPath(pen, path.get());
        break;
      }
      case TPictureStep::Text:
        DrawText(Canvas, s, Opacity);
        break;
      case TPictureStep::Image:
        DrawInnerImage(Canvas, s, Opacity);
        break;
    }
  }
  while (saved-- > 0) Canvas.RestoreState();
}

// Nothing in Image is touched until the conversion and the reading have both succeeded, so after
// false it is as it was.
bool HtLoadMetafilePicture(const THtBytes& Bytes, THtImage& Image) {
  if (TPictureDepth::Full()) return false;
  const TPictureDepth depth;
  // An empty result means that the bytes did not convert as a metafile.
  const String svg = THtEMFImage::EmfBytesToSvg(Bytes, {}, u"", false);
  if (svg.empty()) return false;
  std::unique_ptr<THtMetafilePicture> picture = THtMetafilePicture::FromSvg(svg);
  if (!picture) return false;
  Image.Width = static_cast<int32_t>(std::lround(picture->Width));
  Image.Height = static_cast<int32_t>(std::lround(picture->Height));
  auto recording = std::make_unique<THtMetaList>(true);
  recording->Add(new THtMetaPictureRec(std::move(picture)));
  // A shared recording belongs to others as well, so only the image's own one is deleted before it
  // is replaced.
  if (!Image.RecordingShared) delete Image.Recording;
  Image.Recording = recording.release();
  // The new recording was made for this image alone, so the image is now the one to delete it.
  Image.RecordingShared = false;
  Image.IsVector = true;
  // Stretched into the box it is drawn in, as bitmaps are.
  Image.SvgSizing = 1 | 2 << 8;
  Image.Loaded = true;
  return true;
}

}  // namespace vyk
