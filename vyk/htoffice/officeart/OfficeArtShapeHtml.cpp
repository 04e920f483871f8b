// A binary Office drawing's shape as HTML: the box (a group member's mapped through its
// groups), rotation and flips, the text insets and vertical anchoring, the paragraphs,
// list items and spans of its text, its OLE object and its group children, in the order
// of the steps the fill, outline, picture and geometry parts take between them.
#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/officeart/OfficeArtWordTextBox.h"
#include "vyk/htoffice/officeart/PptText.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr char16_t kLineBreak = 11;
constexpr char16_t kParagraphMark = 13;
// A group chain is followed no deeper than the drawing readers nest.
constexpr int32_t kMaxRectDepth = kOfficeArtMaxDepth;
// pInscribe: a 6-byte array header, then rectangles of four 32-bit numbers.
constexpr size_t kInscribeElementAt = 6;
constexpr size_t kInscribeElementSize = 16;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t RoundInt(double X) { return static_cast<int32_t>(HtRoundHalfEven(X)); }
// A length in pixels to the hundredth (EMU give 9525ths of a pixel).
String Pixels(double X) { return HtFloatToStr(X, 2); }

bool HasListPrefix(const TOfficeTextRun& Run) { return IsListItemMarkup(Run.Text); }

// A piece of the shape's text starting at 0-based Offset, its slide-number fields showing
// Number in place of the character that stands for them.
String WithSlideNumbers(String Piece, int64_t Offset, const std::vector<int32_t>& Fields, const String& Number) {
  if (Number.empty() || Fields.empty()) return Piece;
  std::vector<int32_t> inside;
  for (int32_t f : Fields)
    if (f >= Offset && f - Offset < static_cast<int64_t>(Piece.size())) inside.push_back(f);
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  for (auto it = inside.rbegin(); it != inside.rend(); ++it) Piece.replace(static_cast<size_t>(*it - Offset), 1, Number);
  return Piece;
}

TRectF ShapeRectAt(const TOfficeArtShape& Shape, int32_t Depth) {
  const TRect& a = Shape.Anchor;
  if (a.Right != a.Left) return HtRectToRectF(a);
  TRectF r = HtRectToRectF(Shape.ChildAnchor);
  const TOfficeArtShape* parent = Shape.Parent;
  if (!parent || Depth >= kMaxRectDepth) return r;
  const TRect& g = parent->GroupRect;
  if (g.Right == g.Left || g.Top == g.Bottom) return r;
  const TRectF p = ShapeRectAt(*parent, Depth + 1);
  const float gw = static_cast<float>(g.Right - g.Left), gh = static_cast<float>(g.Bottom - g.Top);
  const auto x = [&](float V) { return (p.Right - p.Left) * ((V - static_cast<float>(g.Left)) / gw) + p.Left; };
  const auto y = [&](float V) { return (p.Bottom - p.Top) * ((V - static_cast<float>(g.Top)) / gh) + p.Top; };
  return TRectF{x(r.Left), y(r.Top), x(r.Right), y(r.Bottom)};
}

bool FillStyleFilledBits(const TOfficeArtProperties& Properties) {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, TOfficeArtShape::kFillBooleans);
  const uint32_t v = p ? static_cast<uint32_t>(p->Value) : 0;
  return !((v & (1u << 20)) && !(v & (1u << 4)));
}

IWordTextBoxDocument* WordTextBoxes(const TOfficeArtShape& Shape, TOfficeObject* Office) {
  if (Shape.OwnerKind != TOfficeArtOwnerKind::okWord || Shape.WordTextBox <= 0) return nullptr;
  return dynamic_cast<IWordTextBoxDocument*>(Office);
}

}  // namespace

TRectF TOfficeArtShape::ShapeRectF() const { return ShapeRectAt(*this, 0); }

String TOfficeArtShape::FlipTransform() const {
  const bool flipH = (ShapeFlags & kFlagFlipH) != 0, flipV = (ShapeFlags & kFlagFlipV) != 0;
  if (flipH && flipV) return u" scale(-1, -1)";
  if (flipH) return u" scale(-1, 1)";
  if (flipV) return u" scale(1, -1)";
  return {};
}

int32_t TOfficeArtShape::TextWrapMode() const {
  const TOfficeArtProperty* wrap = FindOfficeArtProperty(Properties, kWrapText);
  return wrap && wrap->Value == 2 ? 1 : 3;
}

int32_t TOfficeArtShape::MasterIndentLevel(int32_t Position) const {
  int64_t start = 1;
  for (const TMasterTextPropRun& run : MasterTextPropRuns) {
    if (Position >= start && Position <= start + run.Count) return run.Level;
    start += run.Count;
  }
  return 0;
}

TTextInsets TOfficeArtShape::TextInsets(const TRect& Box, const TRect& GeoBox) const {
  TTextInsets insets;
  const TOfficeArtProperty* inscribe = FindOfficeArtProperty(Properties, kPInscribe);
  const int64_t gw = static_cast<int64_t>(GeoBox.Right) - GeoBox.Left, gh = static_cast<int64_t>(GeoBox.Bottom) - GeoBox.Top;
  if (inscribe && inscribe->ComplexData.size() >= kInscribeElementAt + kInscribeElementSize && gw > 0 && gh > 0 &&
      (inscribe->ComplexData[0] | inscribe->ComplexData[1] << 8) != 0) {
    const std::vector<uint8_t>& d = inscribe->ComplexData;
    const auto at = [&d](size_t I) {
      return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(d[I]) | static_cast<uint32_t>(d[I + 1]) << 8 |
                                                      static_cast<uint32_t>(d[I + 2]) << 16 |
                                                      static_cast<uint32_t>(d[I + 3]) << 24));
    };
    const double aw = static_cast<double>(Box.Right) - Box.Left, ah = static_cast<double>(Box.Bottom) - Box.Top;
    const size_t e = kInscribeElementAt;
    insets.Left = RoundInt(at(e) * aw / static_cast<double>(gw));
    insets.Top = RoundInt(at(e + 4) * ah / static_cast<double>(gh));
    insets.Right = static_cast<int32_t>(aw) - RoundInt(at(e + 8) * aw / static_cast<double>(gw));
    insets.Bottom = static_cast<int32_t>(ah) - RoundInt(at(e + 12) * ah / static_cast<double>(gh));
  }
  const TOfficeArtProperty* left = FindOfficeArtProperty(Properties, kDxTextLeft);
  const TOfficeArtProperty* right = FindOfficeArtProperty(Properties, kDxTextRight);
  insets.Right += EmuToPxF(static_cast<double>(right ? right->Value : kDefaultTextInsetEmu));
  insets.Left += EmuToPxF(static_cast<double>(left ? left->Value : kDefaultTextInsetEmu));
  if (insets.Top == 0) insets.Top = 5;
  if (insets.Bottom == 0) insets.Bottom = 5;
  return insets;
}

int32_t EllipseTextInset(int32_t Size, int32_t Used) {
  const int32_t e = RoundInt(Size * 0.1464466094067262);
  if (Size <= 0 || Size - Used < 4 * e) return 0;
  return e;
}

String TextSegmentsToHtml(const String& Text) {
  String out;
  size_t from = 0;
  for (;;) {
    const size_t mark = Text.find_first_of(u"\x0B\x0D", from);
    if (mark == String::npos) break;
    out += HtEncodeEntities(Text.substr(from, mark - from)) + u"<br>";
    from = mark + 1;
  }
  out += HtEncodeEntities(Text.substr(from));
  if (!out.empty() && HtIsBlank(out)) out = u"&nbsp;" + out.substr(1);
  return out;
}

// The paragraph's own left margin in whole pixels; 0 when it has none in pixels.
int32_t ParagraphMarginPx(const TCSSStyleSet& Style) {
  const String value = Style.GetValue(u"margin-left");
  if (value.size() < 3 || value.substr(value.size() - 2) != u"px") return 0;
  int64_t n = 0;
  for (size_t i = 0; i + 2 < value.size(); ++i) {
    if (value[i] < u'0' || value[i] > u'9' || n > 1000000) return 0;
    n = n * 10 + (value[i] - u'0');
  }
  return static_cast<int32_t>(n);
}

// How far the paragraph's first line hangs out left of its margin in whole pixels
// (a negative text-indent); 0 when it does not.
int32_t HangingIndentPx(const TCSSStyleSet& Style) {
  const String value = Style.GetValue(u"text-indent");
  if (value.size() < 4 || value[0] != u'-' || value.substr(value.size() - 2) != u"px") return 0;
  int64_t n = 0;
  for (size_t i = 1; i + 2 < value.size(); ++i) {
    if (value[i] < u'0' || value[i] > u'9' || n > 1000000) return 0;
    n = n * 10 + (value[i] - u'0');
  }
  return static_cast<int32_t>(n);
}

// A paragraph's bullet markup with its scheme colours taken from the drawing slide. A
// bullet of a hanging first line fills the hang, so that the text starts at the margin.
String BulletHtml(const String& Markup, TOfficeObject* Office, int32_t Hang = 0) {
  if (Hang > 0 && !Markup.empty())
    return u"<span style=\"display:inline-block;text-indent:0;min-width:" + Decimal(Hang) + u"px;\">" +
           BulletHtml(Markup, Office) + u"</span>";
  String html;
  for (size_t i = 0; i < Markup.size(); ++i) {
    if (Markup[i] == kPptSchemeBulletColorMark && i + 1 < Markup.size()) {
      const int32_t index = Markup[++i] - u'0';
      html += Office ? ColorRefToHtml(Office->GetColor(index << 24)) : String(u"#000000");
    } else {
      html += Markup[i];
    }
  }
  return html;
}

String TextRunCss(const TOfficeTextRun& Run, TOfficeObject* Office) {
  String css = Run.Style.AsString();
  if (Run.Color != 0)
    css += u"color: " + ColorRefToHtml(Office->GetColor(Run.Color)) + u";";
  if (Run.Font != -1) css += u"font-family: '" + CssEscapeFontFamily(Office->GetFontName(Run.Font), false) + u"';";
  return css;
}

String TOfficeArtShape::AsHTML(TOfficeObject* Office, int32_t* Counter, const String& Style, const TRect* Rect,
                               const TPoint* Origin) {
  // 1-2. The content so far and the fill colour.
  const bool wordArt = OwnerKind == TOfficeArtOwnerKind::okWord && IsWordArt();
  TOfficeArtRenderState state;
  state.HasContent = !Text.empty();
  state.Fill = FillColorText(Office);
  const String wordArtColour = state.Fill;
  // 3-4. The box.
  if (Anchor.Right == Anchor.Left && Rect) Anchor = *Rect;
  const TRectF shapeRect = ShapeRectF();
  TRect box = HtRectFToRect(shapeRect);
  if (box.Right == box.Left) {
    if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kFillRectRight)) {
      box.Right = EmuToPx(p->Value);
      state.FromFillRect = true;
    }
    if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kFillRectBottom)) box.Bottom = EmuToPx(p->Value);
  }
  if (box.Right == box.Left && shapeRect.Right - shapeRect.Left > 0) box.Right = box.Left + 1;
  const TRect unshifted = box;
  if (Origin) {
    box.Left -= Origin->X;
    box.Right -= Origin->X;
    box.Top -= Origin->Y;
    box.Bottom -= Origin->Y;
  }
  // 5-6. Centred WordArt, the gradient and the rotation.
  const bool wordArtPlaced = wordArt && HRelativeTo != 0 && VRelativeTo != 0 && box.Right > box.Left &&
                             box.Bottom > box.Top;
  state.Fill = GradientFill(state.Fill);
  const TOfficeArtProperty* rotationProp = FindOfficeArtProperty(Properties, kRotation);
  const double rotation = rotationProp && rotationProp->Value != 0 ? FixedToFloat(rotationProp->Value) : 0;
  const bool sideways = (rotation > 45 && rotation < 135) || (rotation > 225 && rotation < 315);
  state.Box = box;
  state.Sideways = sideways;
  // 7. The picture fill.
  const String pictureFill = PictureFillHtml(Office, state);
  if (!FillStyleFilledBits(Properties)) state.Fill.clear();
  // 8-9. The outline; Word's WordArt is text only.
  ReadOutline(Office, state);
  String front = pictureFill;
  if (wordArt) {
    front.clear();
    state.Fill.clear();
    state.Line.clear();
    state.LineWidth = 0;
    state.HasContent = !Text.empty();
  }
  // 10. CSS boxes, or the preset geometry in front of the div.
  String extraStyle;
  bool drawnAsSvg = false;
  if (ShapeType == 2) {
    extraStyle = u" border-radius: 20px;";
  } else if (ShapeType == 3) {
    extraStyle = u"border-radius: 50%;";
  } else if (ShapeType != 0 && ShapeType != 1 && ShapeType != 75 && ShapeType != 202) {
    const String name = PresetShapeName(ShapeType);
    if (!name.empty()) {
      TRect textRect;
      const String svg = PresetGeometrySvg(name, state.Fill, state.Line, state.Box, textRect, state.Dash, Counter);
      if (!svg.empty()) {
        front = svg + front;
        drawnAsSvg = true;
        state.HasContent = true;
        const TRect& b = state.Box;
        state.Box = TRect{textRect.Left + b.Left, textRect.Top + b.Top, textRect.Right + b.Left, textRect.Bottom + b.Top};
      }
    }
  }
  box = state.Box;
  // 11. The geometry box.
  const TRect geoBox = GeometryBox(box);
  // Edges of a damaged shape may lie the whole 32-bit range apart: the sizes stop at its ends.
  const auto clamped = [](int64_t N) { return static_cast<int32_t>(std::clamp<int64_t>(N, INT32_MIN, INT32_MAX)); };
  const auto extent = [&](int32_t From, int32_t To) { return clamped(int64_t{To} - From); };
  const int32_t width = extent(box.Left, box.Right), height = extent(box.Top, box.Bottom);
  const bool list = std::any_of(ParagraphRuns.begin(), ParagraphRuns.end(), HasListPrefix);

  // 12-14. The div, its style and transform.
  String html = u"<div shape-id=\"" + Decimal(ShapeId) + u"\"";
  if (ShapeFlags & kFlagGroup) html += u"isgroup=\"true\" ";
  html += TextWrapMode() == 1 ? u" style=\"white-space: nowrap;" : u" style=\"white-space: pre-line;";
  html += Style + extraStyle;
  IWordTextBoxDocument* textBoxes = WordTextBoxes(*this, Office);
  if (textBoxes && width > 0 && height > 0 && WordTextBoxClips(*textBoxes, *this)) html += u"overflow-y: hidden;";
  String transform = FlipTransform();
  if (rotation != 0) transform += u" rotate(" + HtFloatToStr(rotation, 1) + u"deg)";
  if (!transform.empty()) html += u"transform: " + transform + u";";
  // 15. Background, shadow and borders of a CSS box.
  // Custom geometry this renderer cannot draw leaves the outline out, except on the
  // types CSS draws (rectangles and ellipses), which stay CSS boxes.
  const bool hasVertices = FindOfficeArtProperty(Properties, kPVertices) != nullptr;
  const bool customGeometry = HasDrawableCustomGeometry(geoBox);
  const bool cssFallback = hasVertices && !customGeometry && ShapeType >= 1 && ShapeType <= 3;
  if ((hasVertices && !cssFallback) || wordArt) drawnAsSvg = true;
  if (!drawnAsSvg) html += BoxCss(state);
  // 16-18. Anchoring and placement.
  const TOfficeArtProperty* anchorText = FindOfficeArtProperty(Properties, kAnchorText);
  const int32_t anchoring = anchorText ? anchorText->Value : 0;
  const bool middle = anchoring == 1 || anchoring == 4;
  const bool bottom = !middle && (anchoring == 2 || anchoring == 5 || anchoring == 7 || anchoring == 9);
  TPoint childOrigin = Origin ? *Origin : TPoint{};
  if (!drawnAsSvg && width == 0) {
    html += u" left: 0px; top: 0px; width: 100%; height: 100%; \">";
  } else if (wordArtPlaced) {
    html += sideways ? WordArtPlacement(height, width) : WordArtPlacement(width, height);
    childOrigin = TPoint{unshifted.Left, unshifted.Top};
  } else if (sideways) {
    const int64_t d = (int64_t{width} - height) / 2;
    html += u" left: " + Decimal(box.Left + d) + u"px; top: " + Decimal(box.Top - d) + u"px; height: " +
            Decimal(std::max(width, 0)) + u"px; width: " + Decimal(std::max(height, 0)) + u"px;\">";
    childOrigin = TPoint{clamped(unshifted.Left + d), clamped(unshifted.Top - d)};
  } else {
    html += u" left: " + Decimal(box.Left) + u"px; top: " + Decimal(box.Top) + u"px; width: " +
            Decimal(std::max(width, 0)) + u"px; height: " + Decimal(std::max(height, 0)) + u"px;\">";
    childOrigin = TPoint{unshifted.Left, unshifted.Top};
  }
  // 19-21. Pictures, WordArt and the OLE object.
  html += PibPicturesHtml(Office, state);
  if (wordArt && width > 0 && height > 0) {
    const String lines = sideways ? WordArtHtml(wordArtColour, height, width) : WordArtHtml(wordArtColour, width, height);
    if (!lines.empty()) {
      html += lines;
      state.HasContent = true;
    }
  }
  if (OleObjectId != 0) html += Office->GetOleObjectHTML(OleObjectId, width, height);
  if (middle)
    html += u"<div style=\"position: absolute; top: 50%; width:100%; transform: translatey(-50%);\">";
  else if (bottom)
    html += u"<div style=\"position: absolute; bottom: 0;\">";
  if (list) html += u"<ul>";
  // 23. Custom geometry.
  if (customGeometry) html += CustomGeometrySvg(Office, state, geoBox, Counter);
  // A shape flipped one way flips its outline, not its text: mirrored back across, the
  // text reads as the slide show draws it (upright, or turned over for a vertical flip).
  const bool flipH = (ShapeFlags & kFlagFlipH) != 0, flipV = (ShapeFlags & kFlagFlipV) != 0;
  const bool unmirror = flipH != flipV && (!ParagraphRuns.empty() || !HtIsBlank(Text));
  if (unmirror) html += u"<div style=\"transform: scaleX(-1);\">";

  // 24-25. Insets.
  TTextInsets insets = TextInsets(box, geoBox);
  int32_t along = 0;
  const bool hasRuns = !ParagraphRuns.empty();
  String textBoxHtml;
  if (!hasRuns && textBoxes && WordTextBoxHtml(*textBoxes, *this, textBoxHtml)) {
    if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kDyTextTop)) insets.Top = EmuToPx(p->Value);
    if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kDyTextBottom)) insets.Bottom = EmuToPx(p->Value);
  }
  if (ShapeType == 3 && !HtIsBlank(Text) && width > 0 && height > 0 && !hasVertices &&
      !FindOfficeArtProperty(Properties, kPInscribe)) {
    const int32_t across =
        EllipseTextInset(sideways ? height : width, RoundInt(insets.Left + insets.Right));
    along = EllipseTextInset(sideways ? width : height, hasRuns ? 0 : RoundInt(insets.Top + insets.Bottom));
    insets.Left += across;
    insets.Right += across;
    if (!hasRuns) {
      insets.Top += along;
      insets.Bottom += along;
    }
  }
  if (!hasRuns) {
    html += u"<div style=\"";
    if (insets.Left != 0) html += u"margin-left: " + Pixels(insets.Left) + u"px;";
    if (insets.Right != 0) html += u"margin-right: " + Pixels(insets.Right) + u"px;";
    if (insets.Top != 0) html += u"margin-top: " + Pixels(insets.Top) + u"px;";
    if (insets.Bottom != 0) html += u"margin-bottom: " + Pixels(insets.Bottom) + u"px;";
    html += u"\">" +
            (textBoxHtml.empty() ? TextSegmentsToHtml(WithSlideNumbers(Text, 0, SlideNumberFields, SlideNumberText))
                                 : textBoxHtml) +
            u"</div>";
  } else {
    const TOfficeArtProperty* flow = FindOfficeArtProperty(Properties, kTxflTextFlow);
    const int32_t textFlow = flow ? flow->Value : 0;
    const int64_t textLength = static_cast<int64_t>(Text.size());
    for (size_t p = 0; p < ParagraphRuns.size(); ++p) {
      TOfficeTextRun& para = ParagraphRuns[p];
      const int64_t first = para.Start, last = first + para.Length - 1;
      const bool item = HasListPrefix(para) || MasterIndentLevel(para.Start) > 0;
      const String tag = item ? u"li" : u"div";
      // The size of the paragraph's own first run: the shape's first run gave a second
      // level the line height of the first.
      if (!CharacterRuns.empty()) {
        const TOfficeTextRun* sized = &CharacterRuns.front();
        for (const TOfficeTextRun& run : CharacterRuns)
          if (run.Start <= last && static_cast<int64_t>(run.Start) + run.Length - 1 >= first) {
            sized = &run;
            break;
          }
        const String size = sized->Style.GetValue(u"font-size");
        if (!size.empty()) para.Style.SetValue(u"font-size", size);
      }
      // Line by line: a line ends at the next paragraph mark, or at the paragraph's end.
      int64_t position = first;
      for (int32_t guard = 0; position <= last && guard <= para.Length; ++guard) {
        int64_t lineEnd = last;
        for (int64_t i = position; i <= last && i <= textLength; ++i)
          if (Text[static_cast<size_t>(i - 1)] == kParagraphMark) {
            lineEnd = i;
            break;
          }
        html += u"<" + tag + u" style=\"" + para.Style.AsString() + u"position:relative;";
        if (textFlow == 1 || textFlow == 3 || textFlow == 5) html += u"transform: rotate(90deg);";
        if (textFlow == 2) html += u"transform: rotate(-90deg);";
        // The inset adds to the paragraph's own left margin: written alone after it, it
        // took the indent of every level but the first away.
        const double left = insets.Left + ParagraphMarginPx(para.Style);
        if (insets.Left != 0) html += u"margin-left: " + Pixels(left) + u"px;";
        if (insets.Right != 0) html += u"margin-right: " + Pixels(insets.Right) + u"px;";
        if (along > 0 && !middle) {
          if (bottom && p + 1 == ParagraphRuns.size() && lineEnd >= last)
            html += u"padding-bottom: " + Decimal(along) + u"px;";
          else if (!bottom && p == 0 && position == first)
            html += u"padding-top: " + Decimal(along) + u"px;";
        }
        html += u"\">";
        const auto slice = [&](int64_t From, int64_t To) {
          From = std::max<int64_t>(From, 1);
          To = std::min(To, textLength);
          return To >= From ? WithSlideNumbers(Text.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1)),
                                               From - 1, SlideNumberFields, SlideNumberText)
                            : String();
        };
        // An empty paragraph shows no bullet, as in the slide show; a run of paragraph
        // properties may cover several paragraphs, each line its own.
        const bool prefix = !HasListPrefix(para) && !HtIsBlank(slice(position, lineEnd));
        size_t r = 0;
        while (r < CharacterRuns.size() && CharacterRuns[r].Start + CharacterRuns[r].Length - 1 < position) ++r;
        const int32_t hang = HangingIndentPx(para.Style);
        if (r == CharacterRuns.size()) {
          if (position == first && prefix) html += BulletHtml(para.Text, Office, hang);
          html += TextSegmentsToHtml(slice(position, lineEnd));
        } else {
          for (; r < CharacterRuns.size() && CharacterRuns[r].Start <= lineEnd; ++r) {
            const TOfficeTextRun& run = CharacterRuns[r];
            const int64_t from = std::max<int64_t>(run.Start, position);
            const int64_t to = std::min<int64_t>(run.Start + run.Length - 1, lineEnd);
            html += u"<span style=\"" + TextRunCss(run, Office) + u"\">";
            if (from == position && prefix) html += BulletHtml(para.Text, Office, hang);
            html += TextSegmentsToHtml(slice(from, to)) + u"</span>";
          }
        }
        html += u"</" + tag + u">";
        position = lineEnd + 1;
      }
    }
  }
  if (unmirror) html += u"</div>";
  if (Children) {
    state.HasContent = true;
    const bool placed = Style.find(u"position") != String::npos;
    for (int32_t i = 0; i < Children->Count(); ++i)
      html += Children->GetShape(i)->AsHTML(Office, Counter, u"position: absolute;", nullptr,
                                            placed ? &childOrigin : nullptr);
  }
  if (list) html += u"</ul>";
  if (middle || bottom) html += u"</div>";
  html += u"</div>";
  if (!state.HasContent && state.Fill.empty()) return String();
  // Without a picture fill in front the text, which may hold large pictures, is not copied.
  if (front.empty()) return html;
  return front + html;
}

}  // namespace vyk
