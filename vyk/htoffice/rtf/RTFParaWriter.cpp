/*
 * Turns the paragraphs of a destination into HTML in two passes. LinkRtfLists marks list
 * paragraphs with their override, the format of a list that opens there and the number of lists
 * that close after them; WriteRtfParagraphs only acts on these marks, so it has to run second.
 * Table rows are handed to WriteRtfTable. Whether a bordered block is open is kept in the
 * processor's FBorderDivOpen, which must match the div tags written so far.
 */
#include "vyk/htoffice/rtf/RTFParaWriter.h"

#include <array>
#include <vector>

#include "vyk/htoffice/rtf/RTFDestination.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htoffice/rtf/RTFTables.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

String Num(int32_t Value) { return platform::AsciiToString(std::to_string(Value)); }

// A list item carries its first-line indent in its left margin: the marker hangs.
void FoldIndent(TCSSStyleSet& Style) {
  // A margin of 48px with an indent of -24px becomes a margin of 24px. The indent is then emptied,
  // so a second call for the same paragraph, as happens where a list opens, does not apply it
  // again.
  const float left = Style.GetPx(u"margin-left") + Style.GetPx(u"text-indent");
  Style.SetValue(u"margin-left", HtFloatToStr(left, 2) + u"px");
  Style.SetValue(u"text-indent", u"");
}

}  // namespace

uint32_t RtfBorderColor(const TRTFBorder& Border, int32_t Side) {
  const auto color = static_cast<uint32_t>(Border.Colors[static_cast<size_t>(Side)]);
  return color == 0 ? 0xFF000000u : color;
}

// Unlike the format's first readers, which drew every border solid, each side keeps
// its own style (dotted, dashed, double).
void RtfBorderCss(const TRTFBorder& Border, TCSSStyleSet& Css) {
  static constexpr std::array<std::u16string_view, 4> kSides = {u"border-top", u"border-right", u"border-bottom",
                                                                u"border-left"};
  for (int32_t side = 0; side < 4; ++side) {
    const int32_t width = Border.Widths[static_cast<size_t>(side)];
    if (width <= 0) continue;
    // CSS takes a border without a style as none and would not show it, so solid stands in.
    const String& style = Border.Styles[static_cast<size_t>(side)];
    Css.SetValue(kSides[static_cast<size_t>(side)], (style.empty() ? String(u"solid") : style) + u" " +
                                                        HtColorToHTML(RtfBorderColor(Border, side)) + u" " +
                                                        Num(width) + u"px");
  }
}

void LinkRtfLists(TRTFProcessor& Processor, TRTFDestination& Destination) {
  TRTFParaList& paras = Destination.Paras;
  const int32_t count = paras.Count();
  for (int32_t i = 0; i < count; ++i) {
    TRTFPara* p = paras.Para(i);
    // A paragraph that already has its List was reached from an earlier start by the inner loop
    // and must not open a second list.
    if (!p->State || p->State->ListOverride == 0 || p->List) continue;
    TRTFListOverride* ov = Processor.FOverrides.Override(p->State->ListOverride);
    // A definition without levels has no format to give: its paragraphs stay
    // ordinary (or bullet) paragraphs.
    if (!ov || !ov->List || ov->List->Levels.empty()) continue;
    p->List = ov;
    p->ListStart = ov->List->Level(0).NumberFormat;
    // The levels opened and not closed yet, innermost last: a level jump opens one
    // list, so closing counts lists, never level numbers.
    std::vector<int32_t> open{p->State->ListLevel};
    TRTFPara* prev = p;
    for (int32_t j = i + 1; j < count; ++j) {
      TRTFPara* s = paras.Para(j);
      // Ordinary paragraphs between two items are passed over and do not end the list; only an
      // item of another override does.
      if (!s->State || s->State->ListOverride == 0) continue;
      if (s->State->ListOverride != ov->Index) break;
      s->List = ov;
      const int32_t c = s->State->ListLevel;
      // A nested ul belongs inside the item before it, so that item must not be closed yet.
      if (c > open.back()) {
        prev->KeepItemOpen = true;
        s->ListStart = ov->List->Level(c).NumberFormat;
        open.push_back(c);
      } else {
        int32_t closed = 0;
        // Levels 0, 2, 1 trace as {0}, {0, 2}, {0}: the jump to 2 opened one list, so one closes.
        // The first list always stays, even for an item of a lower level than the one it began
        // with.
        while (open.size() > 1 && open.back() > c) {
          open.pop_back();
          ++closed;
        }
        prev->CloseLevels = closed;
      }
      prev = s;
    }
    // After the last item every list still open is closed, the outermost included.
    prev->CloseLevels = static_cast<int32_t>(open.size());
  }
}

void WriteRtfParagraphs(TRTFProcessor& Processor, TRTFDestination& Destination, TFastString& Out) {
  const TRTFParaList& paras = Destination.Paras;
  TCSSStyleSet scratch;
  for (int32_t i = 0; i < paras.Count(); ++i) {
    TRTFPara& para = *paras.Para(i);
    if (!para.State) {
      if (para.Raw) Out.Add(para.Text);
      continue;
    }
    TRTFState& state = *para.State;
    // A bordered block runs on over paragraphs that keep their formatting; a paragraph with reset
    // properties or a table row ends it.
    if (Processor.FBorderDivOpen && (state.ParaReset || para.IsRowDef)) {
      Out.Add(u"</div>");
      Processor.FBorderDivOpen = false;
    }
    if (para.IsRowDef) {
      WriteRtfTable(Processor, Destination, i, Out);
      --i;
      // Makes up for the loop's own ++i: when the table leaves i at 7, this gives 6 and the next
      // round takes paragraph 7.
      continue;
    }
    TCSSStyleSet& style = state.ParaStyle;
    if (para.ListStart >= 0) {
      FoldIndent(style);
      Out.Add(u"<ul class=\"MsoNormal\" style=\"list-style-type:").Add(para.ListStyleType()).Add(u";");
      // Tested after FoldIndent, on the final margin: at 0 the marker would have no room at the
      // left.
      if (style.GetValue(u"margin-left") == u"0px") Out.Add(u"padding-left:14px;");
      Out.Add(u"\">");
    }
    scratch.Clear();
    // Only a reset paragraph opens a block, and the check above has just closed the one before, so
    // blocks do not nest.
    if (state.ParaReset) RtfBorderCss(state.Border, scratch);
    if (const String css = scratch.AsString(); !css.empty()) {
      Out.Add(u"<div style=\"").Add(css).Add(u"\">");
      Processor.FBorderDivOpen = true;
    }
    // Comes before the Raw test, so that a list item holding a picture, which makes it raw, still
    // gets its li. An item with only a PnFormat has no ul written for it and carries its marker
    // type itself.
    if (para.List || para.PnFormat != -1) {
      FoldIndent(style);
      if (!para.List) style.SetValue(u"list-style-type", para.ListStyleType());
      Out.Add(u"<li class=\"MsoNormal\" style=\"").Add(style.AsString()).Add(u"\">").Add(para.Text);
      if (!para.KeepItemOpen) Out.Add(u"</li>");
    } else if (para.Raw) {
      Out.Add(para.Text);
    } else {
      Out.Add(u"<p class=\"MsoNormal\" style=\"").Add(style.AsString()).Add(u"\">").Add(para.Text).Add(u"</p>");
    }
    for (int32_t k = 0; k < para.CloseLevels; ++k) {
      Out.Add(u"</ul>");
      // Two levels give </ul></li></ul>: the li between them is the outer item that KeepItemOpen
      // left open.
      if (k + 1 < para.CloseLevels) Out.Add(u"</li>");
    }
  }
  // Deliberately closed here: a block left open would swallow what follows the
  // destination.
  if (Processor.FBorderDivOpen) {
    Out.Add(u"</div>");
    Processor.FBorderDivOpen = false;
  }
}

}  // namespace vyk
