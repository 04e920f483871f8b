// The style sheet parser's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus; header-only. A sheet is parsed, looked up against a small styled
// tree and written back as text, which must read back to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "fuzz/CSSSelectorFuzzEntry.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace fuzz {

// Sheets longer than this add nothing new for the fuzzer but time; the sheet takes no
// more either, so that long inputs meet its size limit.
constexpr size_t kCSSSheetFuzzMaxText = 16384;

inline std::string CSSSheetPass(const platform::String& Text, vyk::THtNode* Root) {
  using namespace vyk;
  TCSSStyleSheet sheet;
  sheet.MaxLength = kCSSSheetFuzzMaxText;
  try {
    sheet.Parse(Text);
  } catch (const ECSSParserError&) {
    return "the parser raised";
  }
  // Text that would bring the sheet past its limit is refused whole.
  if (sheet.Sections().Count() > 0 && Text.size() > sheet.MaxLength - Text.size()) {
    const int32_t count = sheet.Sections().Count();
    try {
      sheet.Parse(Text);
      return "a sheet past its size limit was taken";
    } catch (const ECSSSheetTooLarge&) {
    }
    if (sheet.Sections().Count() != count) return "a refused text changed the sheet";
  }
  uint32_t last = 0;
  for (int32_t i = 0; i < sheet.Sections().Count(); ++i) {
    const auto* section = static_cast<const TCSSSection*>(sheet.Sections().Get(i));
    if (section->Values.empty() && section->Selectors.Count() > 0) return "a kept section without declarations";
    for (int32_t k = 0; k < section->Selectors.Count(); ++k) {
      const TCSSSelector* s = section->Selectors.Items(k);
      if (s->Section != section) return "a selector points at another section";
      const uint32_t order = s->OrderNumber % CSSNestedOrderOffset;
      if (!section->FontFace && order <= last) return "order numbers do not grow";
      if (!section->FontFace) last = order;
    }
  }
  // Lookup at every element, with and without the pseudo-elements.
  sheet.TestMediaSets(cmScreen, 800, 800, 600, 600);
  TCSSWeightList list;
  for (THtNode* n = Root; n; n = n->NextNode()) {
    TStyledHTMLNode* e = HtAsStyledNode(n);
    if (!e) continue;
    list.Clear();
    sheet.GetElementSelectors(e, list, sheet.Main.get(), 0);
    for (int32_t i = 1; i < list.Count(); ++i)
      if (list.WeightAt(i) < list.WeightAt(i - 1) ||
          (list.WeightAt(i) == list.WeightAt(i - 1) && list.OrderAt(i) < list.OrderAt(i - 1)))
        return "the weight list is out of order";
    TCSSPseudo pseudo = 0;
    sheet.GetElementPseudoClasses(e, pseudo);
    if (sheet.Before) sheet.GetElementSelectors(e, list, sheet.Before.get(), CSSPseudoBit(pcBefore));
  }
  // Written text settles after one reading.
  TCSSStyleSheet once, twice;
  once.Parse(sheet.AsString());
  const platform::String text = once.AsString();
  twice.Parse(text);
  if (twice.AsString() != text) return "the text form does not read back to itself";
  return {};
}

inline std::string CSSSheetForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  platform::String text = BaseFuzzText(Data, Size);
  if (text.size() > kCSSSheetFuzzMaxText) text.resize(kCSSSheetFuzzMaxText);
  TStyledHTMLNode root;
  root.Parse(kSelectorFuzzDocument, false);
  ParseTreeClasses(&root);
  return CSSSheetPass(text, &root);
}

}  // namespace fuzz
