// A text box anchored in Word text: a box of its anchor's size holding its own story,
// inline, placed absolutely on the paragraph or the margin (behind the text when its
// shape or anchor says so), or floated beside the text. Header and footer boxes are
// placed on the page. The story converts with the run state of the text around it kept.
#include <algorithm>
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFloatPlacement.h"

namespace vyk {

namespace {

String Px(int64_t N) { return platform::AsciiToString(std::to_string(N)) + u"px"; }

// Pixels of a twips difference that a lying anchor may make huge.
int32_t TwipsSpanPx(int32_t From, int32_t To) {
  const int64_t d = static_cast<int64_t>(To) - From;
  return TwipsToPx(static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)));
}

// The run and list-item state a story changes, put back also when its conversion raises.
struct TSavedStoryState {
  TWordDocument& D;
  THtmlNode* Node;
  THtNode* LabelPara;
  String ParaClass;
  THtNode* LabelSpan;
  THtNode* SplitListItem;
  int64_t ParaSerial, LabelSerial, RunClassSerial;
  String RunClass;
  TSavedStoryState(TWordDocument& Doc, THtmlNode* Home)
      : D(Doc), Node(Home), LabelPara(Doc.FLabelPara), ParaClass(Doc.FParaClass), LabelSpan(Doc.FLabelSpan),
        SplitListItem(Doc.FSplitListItem), ParaSerial(Doc.FParaSerial), LabelSerial(Doc.FLabelSerial),
        RunClassSerial(Doc.FRunClassSerial), RunClass(Doc.FRunClass) {
    ++D.FStoryDepth;
  }
  ~TSavedStoryState() {
    --D.FStoryDepth;
    D.FLabelPara = LabelPara;
    D.FParaClass = ParaClass;
    D.FLabelSpan = LabelSpan;
    D.FSplitListItem = SplitListItem;
    D.FParaSerial = ParaSerial;
    D.FLabelSerial = LabelSerial;
    D.FRunClassSerial = RunClassSerial;
    D.FRunClass = RunClass;
    D.FNode = Node;
  }
};

}  // namespace

bool TWordDocument::WriteTextBox(const TWordProperty* /*Location*/, int32_t Cp) {
  const int32_t index = FindTextBoxAt(Cp);
  if (index < 0 || !FNode) return false;
  // A box met again inside its own story (a damaged story range that holds its anchor)
  // is left out there: each level wrote the whole story again, down to the nesting depth.
  if (std::find(FOpenTextBoxes.begin(), FOpenTextBoxes.end(), index) != FOpenTextBoxes.end()) return true;
  const TWordTextBox& box = FTextBoxes[static_cast<size_t>(index)];
  TOfficeArtShape* shape = FShapes ? FShapes->FindShapeDeep(box.ShapeId) : nullptr;
  const bool behind = IsBehindText(shape, box.WrapType, box.BelowText != 0);
  const int32_t mode = TextBoxPlacementMode(box, shape, behind);
  int64_t x = TwipsToPx(box.XaLeft);
  int64_t y = TwipsToPx(box.YaTop);
  const int32_t w = TwipsSpanPx(box.XaLeft, box.XaRight);
  const int32_t h = TwipsSpanPx(box.YaTop, box.YaBottom);
  const int32_t indent = mode == 1 ? AncestorIndentPx(FNode).Sum : 0;
  THtmlNode* const home = FNode;

  // The outer element: a relative span for a box on the paragraph, a float's div.
  if (mode == 1) {
    FNode = AddChild(u"span");
    FNode->SetAttr(u"style", u"position:relative");
  } else if (mode == 3) {
    TRect top{0, static_cast<int32_t>(y), 0, static_cast<int32_t>(y)};
    ClampCellFloatTop(top, FNode, FInHeaderFooter);
    y = top.Top;
    const TWordFloatPlacement placed = FloatPlacement(static_cast<int32_t>(x), w, box.HorzRelation, FNode, shape);
    THtmlNode* outer = AddChild(u"div");
    if (placed.Kind != 0) outer->SetAttr(u"float-atx", u"1");
    outer->SetAttr(u"style", FloatCss(static_cast<int32_t>(x), box.WrapSide, shape, static_cast<int32_t>(y), h, placed.Kind,
                                      placed.Offset) +
                                 FloatBottomMarginCss(static_cast<int32_t>(y), h, shape));
    FNode = outer;
  }

  THtmlNode* div = AddChild(u"div");
  FNode = div;
  TCSSStyleSet css;
  css.SetValue(u"display", u"inline-block");
  css.SetValue(u"resize", u"both");
  css.SetValue(u"draggable", u"true");
  css.SetValue(u"width", Px(std::max(w, 0)));
  css.SetValue(u"height", Px(std::max(h, 0)));
  const auto place = [&](const String& Position, int64_t Left, int64_t Top) {
    CssRemoveAll(css, u"display");
    css.SetValue(u"position", Position);
    css.SetValue(u"left", Px(Left));
    css.SetValue(u"top", Px(Top));
  };
  const TWordSection* first = FSections.empty() ? nullptr : &FSections.front();
  if (FStoryObjectsOnly) {
    place(u"absolute", x + FMarginsPx[0], y);
  } else if (FInFooter && first) {
    css.SetValue(u"position", u"absolute");
    css.SetValue(u"top", Px(y + first->FooterDistPx + first->BottomPx - first->PageHeightPx));
    css.SetValue(u"left", Px(x + first->LeftPx));
  }
  if (shape && !FInFooter && IsPageAnchored(shape, box.VertRelation)) {
    const bool inHeader = FInHeaderFooter && FStoryDepth == 0;
    place(u"absolute", x, y - (inHeader ? FHfHeaderDist : FMarginsPx[1]));
  }
  if (shape && (FindOfficeArtProperty(shape->Properties, TOfficeArtShape::kLineColor) ||
                !OfficeArtLineStyleName(shape->Properties).empty()))
    css.SetValue(u"border", u"solid " + ColorRefToHtml(OfficeArtLineColor(shape->Properties)) + u" 1px");
  if (mode == 3) place(u"relative", 0, y);
  if (mode == 1 || mode == 2) {
    if (box.HorzRelation == 1) x -= FMarginsPx[0];
    if (mode == 1 && box.HorzRelation == 1) x -= FSectionSideMargin;
    if (mode == 2 && box.HorzRelation != 1) x += FSectionSideMargin;
    if (mode == 1) x -= indent;
    place(u"absolute", x, y);
    if (behind) {
      css.SetValue(u"z-index", u"-100");
      FHasBackShapes = true;
    }
  }
  const bool absolute = css.GetValue(u"position") == u"absolute";
  String frame;
  if ((mode != 0 || absolute) && !FInHeaderFooter)
    frame = TextBoxFrameCss(shape, css.GetValue(u"border").empty() ? 0 : 1, w, h);
  div->SetAttr(u"style", css.AsString() + frame);
  if (absolute && !FInHeaderFooter) div->SetAttr(u"txbx-onsheet", u"1");

  // The story, within the budget of text-box characters.
  const TSavedStoryState saved(*this, home);
  const int64_t length = std::max<int64_t>(0, static_cast<int64_t>(box.TextLast) - box.TextFirst + 1);
  int32_t firstPara = 0, lastPara = 0;
  if (length > 0 && FTextBoxConverted + length <= kMaxTextBoxStoryChars &&
      StoryParagraphs(box.TextFirst, box.TextLast, firstPara, lastPara)) {
    FTextBoxConverted += length;
    FOpenTextBoxes.push_back(index);
    struct TClose {
      std::vector<int32_t>& Open;
      ~TClose() { Open.pop_back(); }
    } close{FOpenTextBoxes};
    ConvertStoryRange(firstPara, lastPara);
  }
  return shape != nullptr;
}

}  // namespace vyk
