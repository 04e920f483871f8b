// A binary Office drawing's shape as HTML: the box (a group member's mapped through its
// groups), rotation and flips, the text insets and vertical anchoring, the paragraphs,
// list items and spans of its text, its OLE object and its group children. Fills,
// outlines, pictures and preset geometry are not drawn here.
#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr char16_t kLineBreak = 11;
constexpr char16_t kParagraphMark = 13;
// A group chain is followed no deeper than the drawing readers nest.
constexpr int32_t kMaxRectDepth = kOfficeArtMaxDepth;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t RoundInt(double X) { return static_cast<int32_t>(HtRoundHalfEven(X)); }

bool HasListPrefix(const TOfficeTextRun& Run) { return Run.Text.find(u"li") != String::npos; }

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

}  // namespace

TRectF TOfficeArtShape::ShapeRectF() const { return ShapeRectAt(*this, 0); }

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

TRect TOfficeArtShape::TextInsets() const {
  // The geometry's text rectangle (pInscribe) needs the geometry box, which is not read
  // here; the insets are the stored ones.
  const TOfficeArtProperty* left = FindOfficeArtProperty(Properties, kDxTextLeft);
  const TOfficeArtProperty* right = FindOfficeArtProperty(Properties, kDxTextRight);
  TRect insets;
  insets.Left = EmuToPx(left ? left->Value : kDefaultTextInsetEmu);
  insets.Right = EmuToPx(right ? right->Value : kDefaultTextInsetEmu);
  insets.Top = 5;
  insets.Bottom = 5;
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

String TextRunCss(const TOfficeTextRun& Run, TOfficeObject* Office) {
  String css = Run.Style.AsString();
  if (Run.Color != 0)
    css += u"color: " + ColorRefToHtml(Office->GetColor(Run.Color)) + u";";
  if (Run.Font != -1) css += u"font-family: '" + CssEscapeFontFamily(Office->GetFontName(Run.Font), false) + u"';";
  return css;
}

String TOfficeArtShape::AsHTML(TOfficeObject* Office, int32_t* Counter, const String& Style, const TRect* Rect,
                               const TPoint* Origin) {
  bool hasContent = !Text.empty();
  if (Anchor.Right == Anchor.Left && Rect) Anchor = *Rect;
  const TRectF shapeRect = ShapeRectF();
  TRect box = HtRectFToRect(shapeRect);
  if (box.Right == box.Left) {
    if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kFillRectRight)) box.Right = EmuToPx(p->Value);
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
  const int32_t width = box.Right - box.Left, height = box.Bottom - box.Top;
  const TOfficeArtProperty* rotationProp = FindOfficeArtProperty(Properties, kRotation);
  const double rotation = rotationProp && rotationProp->Value != 0 ? FixedToFloat(rotationProp->Value) : 0;
  const bool sideways = (rotation > 45 && rotation < 135) || (rotation > 225 && rotation < 315);
  String extraStyle;
  if (ShapeType == 2) extraStyle = u" border-radius: 20px;";
  if (ShapeType == 3) extraStyle = u"border-radius: 50%;";
  const bool list = std::any_of(ParagraphRuns.begin(), ParagraphRuns.end(), HasListPrefix);

  String html = u"<div shape-id=\"" + Decimal(ShapeId) + u"\"";
  if (ShapeFlags & kFlagGroup) html += u"isgroup=\"true\" ";
  html += TextWrapMode() == 1 ? u" style=\"white-space: nowrap;" : u" style=\"white-space: pre-line;";
  html += Style + extraStyle;
  String transform;
  const bool flipH = (ShapeFlags & kFlagFlipH) != 0, flipV = (ShapeFlags & kFlagFlipV) != 0;
  if (flipH && flipV)
    transform = u" scale(-1, -1)";
  else if (flipH)
    transform = u" scale(-1, 1)";
  else if (flipV)
    transform = u" scale(1, -1)";
  if (rotation != 0) transform += u" rotate(" + HtFloatToStr(rotation, 1) + u"deg)";
  if (!transform.empty()) html += u"transform: " + transform + u";";
  const bool customGeometry = FindOfficeArtProperty(Properties, kPVertices) != nullptr;
  const TOfficeArtProperty* anchorText = FindOfficeArtProperty(Properties, kAnchorText);
  const int32_t anchoring = anchorText ? anchorText->Value : 0;
  const bool middle = anchoring == 1 || anchoring == 4;
  const bool bottom = !middle && (anchoring == 2 || anchoring == 5 || anchoring == 7 || anchoring == 9);
  TPoint childOrigin = Origin ? *Origin : TPoint{};
  if (!customGeometry && width == 0) {
    html += u" left: 0px; top: 0px; width: 100%; height: 100%; \">";
  } else if (sideways) {
    const int32_t d = (width - height) / 2;
    html += u" left: " + Decimal(box.Left + d) + u"px; top: " + Decimal(box.Top - d) + u"px; height: " +
            Decimal(std::max(width, 0)) + u"px; width: " + Decimal(std::max(height, 0)) + u"px;\">";
    childOrigin = TPoint{unshifted.Left + d, unshifted.Top - d};
  } else {
    html += u" left: " + Decimal(box.Left) + u"px; top: " + Decimal(box.Top) + u"px; width: " +
            Decimal(std::max(width, 0)) + u"px; height: " + Decimal(std::max(height, 0)) + u"px;\">";
    childOrigin = TPoint{unshifted.Left, unshifted.Top};
  }
  if (OleObjectId != 0) html += Office->GetOleObjectHTML(OleObjectId, width, height);
  if (middle)
    html += u"<div style=\"position: absolute; top: 50%; width:100%; transform: translatey(-50%);\">";
  else if (bottom)
    html += u"<div style=\"position: absolute; bottom: 0;\">";
  if (list) html += u"<ul>";

  TRect insets = TextInsets();
  int32_t along = 0;
  const bool hasRuns = !ParagraphRuns.empty();
  if (ShapeType == 3 && !HtIsBlank(Text) && width > 0 && height > 0 && !customGeometry &&
      !FindOfficeArtProperty(Properties, kPInscribe)) {
    const int32_t across =
        EllipseTextInset(sideways ? height : width, insets.Left + insets.Right);
    along = EllipseTextInset(sideways ? width : height, hasRuns ? 0 : insets.Top + insets.Bottom);
    insets.Left += across;
    insets.Right += across;
    if (!hasRuns) {
      insets.Top += along;
      insets.Bottom += along;
    }
  }
  if (!hasRuns) {
    html += u"<div style=\"";
    if (insets.Left != 0) html += u"margin-left: " + Decimal(insets.Left) + u"px;";
    if (insets.Right != 0) html += u"margin-right: " + Decimal(insets.Right) + u"px;";
    if (insets.Top != 0) html += u"margin-top: " + Decimal(insets.Top) + u"px;";
    if (insets.Bottom != 0) html += u"margin-bottom: " + Decimal(insets.Bottom) + u"px;";
    html += u"\">" + TextSegmentsToHtml(Text) + u"</div>";
  } else {
    const TOfficeArtProperty* flow = FindOfficeArtProperty(Properties, kTxflTextFlow);
    const int32_t textFlow = flow ? flow->Value : 0;
    const int64_t textLength = static_cast<int64_t>(Text.size());
    for (size_t p = 0; p < ParagraphRuns.size(); ++p) {
      TOfficeTextRun& para = ParagraphRuns[p];
      const int64_t first = para.Start, last = first + para.Length - 1;
      const bool item = HasListPrefix(para) || MasterIndentLevel(para.Start) > 0;
      const String tag = item ? u"li" : u"div";
      if (!CharacterRuns.empty()) {
        const String size = CharacterRuns.front().Style.GetValue(u"font-size");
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
        if (insets.Left != 0) html += u"margin-left: " + Decimal(insets.Left) + u"px;";
        if (insets.Right != 0) html += u"margin-right: " + Decimal(insets.Right) + u"px;";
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
          return To >= From ? Text.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1)) : String();
        };
        const bool prefix = !HasListPrefix(para);
        size_t r = 0;
        while (r < CharacterRuns.size() && CharacterRuns[r].Start + CharacterRuns[r].Length - 1 < position) ++r;
        if (r == CharacterRuns.size()) {
          if (position == first && prefix) html += para.Text;
          html += TextSegmentsToHtml(slice(position, lineEnd));
        } else {
          for (; r < CharacterRuns.size() && CharacterRuns[r].Start <= lineEnd; ++r) {
            const TOfficeTextRun& run = CharacterRuns[r];
            const int64_t from = std::max<int64_t>(run.Start, position);
            const int64_t to = std::min<int64_t>(run.Start + run.Length - 1, lineEnd);
            html += u"<span style=\"" + TextRunCss(run, Office) + u"\">";
            if (from == position && prefix) html += para.Text;
            html += TextSegmentsToHtml(slice(from, to)) + u"</span>";
          }
        }
        html += u"</" + tag + u">";
        position = lineEnd + 1;
      }
    }
  }
  if (Children) {
    hasContent = true;
    const bool placed = Style.find(u"position") != String::npos;
    for (int32_t i = 0; i < Children->Count(); ++i)
      html += Children->GetShape(i)->AsHTML(Office, Counter, u"position: absolute;", nullptr,
                                            placed ? &childOrigin : nullptr);
  }
  if (list) html += u"</ul>";
  if (middle || bottom) html += u"</div>";
  html += u"</div>";
  // Without fills (drawn elsewhere) a shape without text or children shows nothing.
  return hasContent ? html : String();
}

}  // namespace vyk
