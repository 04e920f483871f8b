// A readable dump of the boxes built into each flow: one heading per element that owns a
// flow, with the flow's min-content and max-content widths, then the flow's chain of runs
// in order, each with its element (or its text), flags and sizes.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

// Tag with id and classes; ::before and ::after boxes by name.
inline std::string RunOwnerLabel(TElement* E) {
  if (!E) return "(none)";
  std::string label = ElementU8(E->Tag());
  if (E->HasAttribute(u"id")) label += "#" + ElementU8(E->GetAttribute(u"id"));
  for (const TCSSClassRec& c : E->ClassHashes()) label += "." + ElementU8(c.o);
  return label;
}

inline std::string RunFlags(const THtLineBlock* R) {
  static const std::pair<THtTextRunFlag, const char*> names[] = {
      {trfBlock, "block"},           {trfOutofFlow, "out-of-flow"}, {trfInlineStart, "start"},
      {trfInlineEnd, "end"},         {trfText, "text"},             {trfSpace, "space"},
      {trfCollapsible, "collapsible"}, {trfLineBreak, "break"},     {trfBreakBefore, "break-before"},
      {trfBreakAfter, "break-after"}, {trfProhibitRightBreak, "keep-next"}, {trfHidden, "hidden"}};
  std::string out;
  for (const auto& [f, name] : names)
    if (R->Flags.Contains(f)) out += std::string(out.empty() ? "" : ",") + name;
  return out.empty() ? "-" : out;
}

inline std::string RunNumber(float V) {
  // Two decimals at most, no trailing zeros: sizes stay readable and stable.
  const double r = std::round(double(V) * 100) / 100;
  std::string s = CSSNumberText(float(r));
  return s;
}

inline std::string DumpRun(const THtLineBlock* R) {
  std::string text = R->IsText() ? "\"" + CSSDumpText(R->Text()) + "\"" : RunOwnerLabel(R->E);
  text += " [" + RunFlags(R) + "]";
  text += " w=" + RunNumber(R->XSize()) + " h=" + RunNumber(R->YSize()) + " asc=" + RunNumber(R->Ascent);
  return text;
}

// Elements in document order (generated boxes beside their element); an element with a
// flow gets a heading and its chain, indented by the flow's depth.
inline std::string DumpFlows(THtDocument* Doc) {
  std::string out;
  std::function<void(TElement*, int)> visit;
  visit = [&](TElement* E, int Depth) {
    int inner = Depth;
    if (TFlow* f = E->SelfFlow.get()) {
      const std::string pad(size_t(Depth) * 2, ' ');
      out += pad + RunOwnerLabel(E) + " flow min=" + RunNumber(f->MinWidth) + " max=" + RunNumber(f->MaxContentWidth) +
             "\n";
      for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock()) {
        out += pad + "  " + DumpRun(b) + "\n";
        if (b == f->LastBlock) break;
      }
      inner = Depth + 1;
    }
    if (TElement* b = TElement::From(E->Before())) visit(b, inner);
    for (int32_t i = 0; i < E->Count(); ++i)
      if (TElement* c = TElement::From(E->ChildNodes(i))) visit(c, inner);
    if (TElement* a = TElement::From(E->After())) visit(a, inner);
  };
  visit(Doc, 0);
  return out;
}

}  // namespace vyk::tests
