/*
 * Moves a paragraph's letter spacing and small caps out of its own CSS and onto its runs:
 * ParaLevelCharCss takes them out of the paragraph's set, and ApplyToRun adds them to a run whose
 * CSS doesn't already settle them.
 */
#include "vyk/htoffice/word/WordParaChars.h"

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

namespace {

constexpr uint16_t kCFSmallCaps = 0x083A;
constexpr uint16_t kCDxaSpace = 0x8840;

}  // namespace

void TWordParaChars::ApplyToRun(const TWordPropertyList* RunProps, TCSSStyleSet& RunCss) const {
  if (Upper) {
    RemoveCssValue(RunCss, u"font-variant");
  } else if (SmallCaps && RunCss.GetValue(u"font-variant").empty() && RunCss.GetValue(u"text-transform") != u"uppercase") {
    // An explicit 0 on the run opts it out of the paragraph's small caps; a missing entry inherits
    // them.
    const TWordProperty* caps = RunProps ? RunProps->Find(kCFSmallCaps) : nullptr;
    if (caps && caps->Byte(0) == 0)
      RunCss.SetValue(u"text-transform", u"none");
    else
      RunCss.SetValue(u"font-variant", u"small-caps");
  }
  if (Spaced && RunCss.GetValue(u"letter-spacing").empty()) {
    // A run entry of 0 likewise keeps the run unspaced.
    const TWordProperty* space = RunProps ? RunProps->Find(kCDxaSpace) : nullptr;
    if (!space || space->AsWord() != 0) RunCss.SetValue(u"letter-spacing", Spacing);
  }
}

TWordParaChars TWordDocument::ParaLevelCharCss(const TWordPropertyList& Props, TCSSStyleSet& Css) {
  Css.Clear();
  FParaLevelChars = true;
  WordCharPropsToCss(Props, Css);
  FParaLevelChars = false;
  InheritedToggles(Css);
  TWordParaChars chars;
  chars.Spacing = Css.GetValue(u"letter-spacing");
  // A spacing of "0px" leaves Spaced false, yet is still removed from Css below.
  chars.Spaced = HasNonZeroDigit(chars.Spacing);
  if (!chars.Spacing.empty()) RemoveCssValue(Css, u"letter-spacing");
  chars.SmallCaps = Css.GetValue(u"font-variant") == u"small-caps";
  // Small caps win over uppercase, which stays in Css.
  chars.Upper = !chars.SmallCaps && Css.GetValue(u"text-transform") == u"uppercase";
  if (chars.SmallCaps) RemoveCssValue(Css, u"font-variant");
  return chars;
}

}  // namespace vyk
