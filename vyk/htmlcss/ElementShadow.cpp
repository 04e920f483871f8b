#include "vyk/htmlcss/ElementShadow.h"

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

namespace {

bool IsColorStart(const TCSSToken& T) { return T.CType == ctIdent || T.CType == ctHash || T.CType == ctFunction; }

// Past the parenthesis that closes the function at TS.
void SkipFunction(TCSSTokenSequence& TS) {
  int32_t depth = 0;
  for (; TS.T; TS.Next()) {
    if (TS.T->CType == ctOpenPar) ++depth;
    else if (TS.T->CType == ctClosePar && --depth <= 0) return;
  }
}

}  // namespace

bool TElementShadow::IsEmpty() const {
  return OffsetX.GetAuto() || OffsetY.GetAuto() || Blur.GetAuto() || Opacity == 0;
}

void TElementShadow::ParseBoxShadow(TCSSTokenSequence& TS) {
  Blur.Flags = {mfNotAuto, mfZero};
  Spread.Flags = {mfNotAuto, mfZero};
  int32_t n = 0;
  bool haveColor = false;
  for (; TS.T; TS.Next()) {
    const TCSSToken& t = *TS.T;
    if (t.CType == ctComma) break;
    if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"none")) return;
    if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"inset")) {
      Inset = true;
    } else if (t.CType == ctIdent || t.CType == ctHash) {
      uint32_t c = 0;
      if (!haveColor && TS.ReadColor(c)) {
        Color = c;
        haveColor = true;
      }
    } else if (t.CType == ctNumber || t.CType == ctDimension) {
      TMeasure* slots[] = {&OffsetX, &OffsetY, &Blur, &Spread};
      if (n < 4) slots[n]->Decode(TS);
      ++n;
    } else if (t.CType == ctFunction) {
      TCSSTokenSequence copy(TS);
      uint32_t c = 0;
      if (!haveColor && copy.ReadColor(c)) {
        Color = c;
        haveColor = true;
      }
      SkipFunction(TS);
      if (!TS.T) break;
    }
  }
  if (n >= 2) {
    NoColor = !haveColor;
    Opacity = 1;
  }
}

void TElementShadow::ParseTextShadow(TCSSTokenSequence& TS) {
  Blur.Flags = {mfNotAuto, mfZero};
  if (!TS.T) return;
  auto readColor = [&] {
    uint32_t c = 0;
    if (TS.ReadColor(c)) Color = c;
  };
  if (IsColorStart(*TS.T)) {
    readColor();
    if (!TS.Next()) return;
  }
  OffsetX.Decode(TS);
  if (TS.Next()) {
    OffsetY.Decode(TS);
    if (TS.Next()) {
      if (IsColorStart(*TS.T)) {
        readColor();
      } else {
        Blur.Decode(TS);
        if (TS.Next()) readColor();
      }
    }
  }
  Opacity = 1;
}

}  // namespace vyk
