// The VML line: drawn by the first of five ways that can show it. Shaped ends and caps,
// plain block arrows and other lines are inline SVG over their box; a line without
// ends is the diagonal of its absolute box; a left-to-right horizontal line, a rotated
// one and one whose ends do not read are the top border of their div.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr double kMaxLineLength = 1e9;
// A longer width or height text is not read.
constexpr size_t kMaxBoxText = 24;

// "<n>pt" (exactly) in points, anything else a lenient number of pixels.
double ParsePtOrPx(std::u16string_view Text) {
  if (Text.ends_with(u"pt")) return HtStrToFloat(Text.substr(0, Text.size() - 2)) * 96.0 / 72.0;
  return HtStrToFloat(Text);
}

void SplitPair(std::u16string_view Text, std::u16string_view& X, std::u16string_view& Y) {
  const size_t comma = Text.find(u',');
  if (comma == std::u16string_view::npos) {
    X = {};
    Y = Text;
  } else {
    X = Text.substr(0, comma);
    Y = Text.substr(comma + 1);
  }
}

void FlipLinePoints(std::u16string_view Flip, TPointF& A, TPointF& B) {
  const String flip = VmlAsciiLower(Flip);
  if (flip.find(u'x') != String::npos) std::swap(A.X, B.X);
  if (flip.find(u'y') != String::npos) std::swap(A.Y, B.Y);
}

void ClearBoxPaint(TCSSStyleSet& Style) {
  for (const char16_t* name : {u"background-color", u"background", u"border-color", u"border-width", u"border-top-style"})
    Style.SetValue(name, u"");
}

void SetLineBoxCss(TCSSStyleSet& Style, TPointF A, TPointF B) {
  Style.SetValue(u"left", VmlPxText(std::min(A.X, B.X), 2));
  Style.SetValue(u"top", VmlPxText(std::min(A.Y, B.Y), 2));
  Style.SetValue(u"width", VmlPxText(std::fabs(double(B.X) - A.X), 2));
  Style.SetValue(u"height", VmlPxText(std::fabs(double(B.Y) - A.Y), 2));
  ClearBoxPaint(Style);
}

// Trimmed and lower-cased, less one trailing "f" or "%": a "0" and nothing but "0" and ".".
bool IsZeroValue(std::u16string_view Text) {
  String text = VmlAsciiLower(HtTrim(Text));
  if (!text.empty() && (text.back() == u'f' || text.back() == u'%')) text.pop_back();
  if (text.find(u'0') == String::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u'0' || c == u'.'; });
}

// Some ancestor is a VML element other than w:pict (a group, a shape's text box).
bool InVmlContainer(const THtNode* Node) {
  for (const THtNode* n = Node->Parent(); n; n = n->Parent())
    if (dynamic_cast<const TDOCXVMLNode*>(n) && !dynamic_cast<const TDOCXPictNode*>(n)) return true;
  return false;
}

TPointF Mapped(const THtMatrixData& M, double X, double Y, double Shift) {
  return TPointF{float(X * M.a11() + Y * M.a21() + M.a31() - Shift), float(X * M.a12() + Y * M.a22() + M.a32())};
}

int32_t IndexOf(const std::vector<THtXMLNode*>& List, const THtNode* Node) {
  if (!Node) return -1;
  const auto at = std::find(List.begin(), List.end(), Node);
  return at == List.end() ? -1 : int32_t(at - List.begin());
}

}  // namespace

bool VmlParseLength(std::u16string_view Text, float& Px) {
  Px = 0;
  const String text = VmlAsciiLower(HtTrim(Text));
  size_t i = 0;
  if (i < text.size() && text[i] == u'-') ++i;
  int digits = 0, points = 0;
  for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'); ++i)
    (text[i] == u'.' ? points : digits) += 1;
  if (digits == 0 || points > 1) return false;
  double value;
  if (i == text.size()) {
    value = HtStrToFloat(text);
  } else {
    if (text.size() - i != 2) return false;
    TMeasure m;
    m.Init(nullptr);
    m.Parse(text);
    if (m.FMUnit != muPX && m.FMUnit != muIN && m.FMUnit != muMM && m.FMUnit != muPt && m.FMUnit != muCM &&
        m.FMUnit != muPC)
      return false;
    value = m.PxF();
  }
  if (!std::isfinite(value) || std::fabs(value) > kMaxLineLength) return false;
  Px = float(value);
  return true;
}

bool TDOCXLineNode::GetFromTo(TPointF& From, TPointF& To) const {
  const auto read = [](const String& Text, TPointF& P) {
    const size_t comma = Text.find(u',');
    if (comma == String::npos) return false;
    return VmlParseLength(std::u16string_view(Text).substr(0, comma), P.X) &&
           VmlParseLength(std::u16string_view(Text).substr(comma + 1), P.Y);
  };
  return read(GetAttribute(u"from"), From) && read(GetAttribute(u"to"), To);
}

float TDOCXLineNode::PageLeftMargin() {
  if (!Style.ValueIs(u"mso-position-horizontal-relative", u"page") || InVmlContainer(this)) return 0;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return 0;
  const float m = float(HtRoundHalfEven(doc->FPageMarginLeft));
  if (!doc->FCurrentSectPr || doc->FSectPrList.empty()) return m;
  const int32_t current = IndexOf(doc->FSectPrList, doc->FCurrentSectPr);
  // The section of the nearest paragraph that ends one.
  const THtNode* own = nullptr;
  for (const THtNode* n = Parent(); n && !own; n = n->Parent())
    if (dynamic_cast<const TDOCXPNode*>(n))
      if (const THtNode* pPr = n->NodebyName(u"w:pPr")) own = pPr->NodebyName(u"w:sectPr");
  int32_t n = IndexOf(doc->FSectPrList, own);
  if (n < 0) n = current;
  // A continuous break keeps the page of the section before it.
  while (n > 0 && VmlChildAttr(doc->FSectPrList[size_t(n)], u"w:type", u"w:val") == u"continuous") --n;
  if (n == current) return m;
  return float(HtRoundHalfEven(VmlPageLengthToPx(VmlChildAttr(doc->FSectPrList[size_t(n)], u"w:pgMar", u"w:left"))));
}

bool TDOCXLineNode::NeedsEndsSvg() const {
  for (const char16_t* side : {u"start", u"end"})
    if (ReadVmlLineEnd(this, side).Type != 0 && !IsPlainVmlBlockEnd(this, side)) return true;
  const String cap = VmlAsciiLower(HtTrim(VmlChildAttr(this, u"v:stroke", u"endcap")));
  std::vector<float> dashes;
  return (cap == u"square" || cap == u"round") && !VmlDashArray(VmlChildAttr(this, u"v:stroke", u"dashstyle"), dashes);
}

bool TDOCXLineNode::GetBoxSize(float& Width, float& Height) {
  Width = Height = 0;
  if (!GetAttribute(u"from").empty() || !GetAttribute(u"to").empty()) return false;
  if (!Style.GetValue(u"rotation").empty()) return false;
  if (!Style.ValueIs(u"position", u"absolute") && !Style.ValueIs(u"position", u"fixed")) return false;
  for (const char16_t* name : {u"mso-width-percent", u"mso-height-percent"})
    if (const String v = Style.GetValue(name); !v.empty() && !IsZeroValue(v)) return false;
  if (IsZeroValue(VmlChildAttr(this, u"v:stroke", u"opacity"))) return false;
  const auto read = [&](const char16_t* Name, float& Px) {
    const String v = HtTrim(Style.GetValue(Name));
    if (v.empty()) {
      Px = 0;
      return true;
    }
    return v.size() <= kMaxBoxText && VmlParseLength(v, Px);
  };
  if (!read(u"width", Width) || !read(u"height", Height)) return false;
  return Width >= 0 && Height >= 0 && (Width > 0.02f || Height > 0.02f);
}

void TDOCXLineNode::FixMarginTop() {
  if (InVmlContainer(this)) return;
  const String relation = VerticalRelation();
  if (relation != u"margin" && relation != u"bottom-margin-area") return;
  float top, bottom, height;
  if (!UniformVerticalPageMetrics(top, bottom, height)) return;
  const double at = Style.GetPx(u"top");
  Style.SetValue(u"top", VmlPxText(relation == u"margin" ? at + top : at + height - bottom, 2));
  Style.SetValue(u"position", u"fixed");
}

void TDOCXLineNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  const double k = PageLeftMargin();
  // The simple reading, corrected by the reading with units where they differ.
  double ends[4];
  std::u16string_view parts[4];
  const String from = GetAttribute(u"from"), to = GetAttribute(u"to");
  SplitPair(from, parts[0], parts[1]);
  SplitPair(to, parts[2], parts[3]);
  for (int i = 0; i < 4; ++i) ends[i] = ParsePtOrPx(parts[i]);
  TPointF p, q;
  const bool withUnits = GetFromTo(p, q);
  if (withUnits) {
    const float units[4] = {p.X, p.Y, q.X, q.Y};
    for (int i = 0; i < 4; ++i)
      if (std::fabs(ends[i] - units[i]) > 0.05) ends[i] = units[i];
  }
  // The ends are points of the group's space, origin included: the line has no left
  // and top of its own that would hold the origin (its own transform drops it).
  const auto* group = dynamic_cast<const TDOCXVMLNode*>(Parent());
  const THtMatrixData& space = group ? group->Transform : Transform;
  const TPointF f = Mapped(space, ends[0], ends[1], k), t = Mapped(space, ends[2], ends[3], k);
  const bool rotated = !Style.GetValue(u"rotation").empty();
  const String flip = Style.GetValue(u"flip");
  String svg;
  const auto open = [&] {
    Out.Add(u"<div").Add(SheetAttributes()).Add(u" style=\"position: absolute;").Add(Style.AsString()).Add(u"\">");
  };
  // The line with its ends drawn by Writer, in the box of its flipped ends.
  const auto withEnds = [&](auto Writer, TPointF A, TPointF B) {
    FlipLinePoints(flip, A, B);
    String drawing = Writer(this, A, B, std::min(A.X, B.X), std::min(A.Y, B.Y));
    if (!drawing.empty()) SetLineBoxCss(Style, A, B);
    return drawing;
  };
  if (withUnits) {
    p = Mapped(space, p.X, p.Y, k);
    q = Mapped(space, q.X, q.Y, k);
    if (!rotated && NeedsEndsSvg()) svg = withEnds(VmlLineEndsSvg, p, q);
    if (svg.empty() && !rotated && (IsPlainVmlBlockEnd(this, u"start") || IsPlainVmlBlockEnd(this, u"end")))
      svg = withEnds(VmlArrowLineSvg, p, q);
    if (svg.empty() && !rotated) {
      const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y;
      const bool degenerate = std::fabs(dx) <= 0.02 && std::fabs(dy) <= 0.02;
      const bool leftToRight = std::fabs(dy) <= 2.0 / 3.0 && dx > 0.02;
      if (!degenerate && !leftToRight) {
        FlipLinePoints(flip, p, q);
        SetLineBoxCss(Style, p, q);
        open();
        Out.Add(VmlLineSvg(this, p, q, std::min(p.X, q.X), std::min(p.Y, q.Y)));
        BoxChildrenAsHTML(Out);
        Out.Add(u"</div>");
        return;
      }
    }
  }
  float w, h;
  if (svg.empty() && GetBoxSize(w, h)) {
    TPointF a{0, 0}, b{w, h};
    FlipLinePoints(flip, a, b);
    svg = VmlLineSvg(this, a, b, 0, 0);
    if (!svg.empty()) {
      FixMarginTop();
      Style.SetValue(u"width", VmlPxText(w, 2));
      Style.SetValue(u"height", VmlPxText(h, 2));
      ClearBoxPaint(Style);
      Style.SetValue(u"opacity", u"");
    }
  }
  if (!svg.empty()) {
    open();
    Out.Add(svg);
    BoxChildrenAsHTML(Out);
    Out.Add(u"</div>");
    return;
  }
  // The border line of the simple ends.
  Style.SetValue(u"top", VmlPxText(f.Y, 2));
  Style.SetValue(u"left", VmlPxText(f.X, 2));
  Style.SetValue(u"width", VmlPxText(double(t.X) - f.X, 2));
  Out.Add(u"<div").Add(SheetAttributes()).Add(u" style=\"position: absolute;border-style: solid none none none;");
  Out.Add(Style.AsString()).Add(u"\">");
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

}  // namespace vyk
