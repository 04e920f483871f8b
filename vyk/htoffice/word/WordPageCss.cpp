// The Word reader's style sheet: the page box of the first section, the running header
// and footer boxes, the page counters, the tab model, the document defaults, the style
// classes and one list-marker rule per list override and level.
#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/word/ListNumberFormats.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Only this much of a number text makes the marker.
constexpr size_t kMarkerTextChars = 64;
constexpr int32_t kMarkerLevels = 9;

String Int(int64_t V) { return platform::AsciiToString(std::to_string(V)); }

}  // namespace

const TLVLF* TWordDocument::MarkerLevel(const TWordListOverrideData& Lfo, int32_t Ilvl) const {
  for (const TWordLfoLevel& level : Lfo.Levels)
    if (level.Level == Ilvl) return &level.Lvl;
  size_t first = 0;
  bool found = false;
  for (const TWordListFormat& list : FLists) {
    if (&list == Lfo.List) {
      found = true;
      break;
    }
    first += static_cast<size_t>(list.LevelCount());
  }
  size_t at = static_cast<size_t>(Ilvl);
  if (found && first + at < FListLevels.size()) at += first;
  return at < FListLevels.size() ? &FListLevels[at] : nullptr;
}

String TWordDocument::ListMarkerContent(const TLVLF& Level) {
  const size_t count = std::min(Level.Text.size(), kMarkerTextChars);
  const std::u16string_view text = std::u16string_view(Level.Text).substr(0, count);
  if (std::count_if(text.begin(), text.end(), [](char16_t C) { return C <= 8; }) >= 2) return u"attr(num)";
  const String counter = u"counter(list-item, " + ListNfcToCss(Level.Nfc()) + u")";
  // Literal runs as quoted strings around the counter; an empty run writes nothing.
  String content, run;
  const auto flush = [&] {
    if (!run.empty()) content += u"\"" + HtCssStringEscape(run) + u"\"";
    run.clear();
  };
  for (const char16_t c : text) {
    if (c > 8) {
      run.push_back(c);
      continue;
    }
    flush();
    content += counter;
  }
  flush();
  return content;
}

namespace {

// Number texts of more than two characters need a rule of their own; of two, only a
// placeholder followed by something other than a tab or the full stop that the list
// style's own marker writes (Word's "%1)" lost its parenthesis); of one, a placeholder
// alone (Word's "%1" of numbered headings gained a full stop).
bool NeedsMarkerRule(const String& Text) {
  if (Text.size() > 2) return true;
  if (Text.size() == 1) return Text[0] <= 8;
  return Text.size() == 2 && Text[0] <= 8 && Text[1] > 8 && Text[1] != u'.' && Text[1] != u'\t';
}

}  // namespace

String TWordDocument::ListMarkerCss() const {
  String css;
  for (size_t i = 0; i < FListOverrides.size(); ++i) {
    for (int32_t j = 0; j < kMarkerLevels; ++j) {
      const TLVLF* level = MarkerLevel(FListOverrides[i], j);
      if (!level || !NeedsMarkerRule(level->Text)) continue;
      css += u".lfm" + Int(static_cast<int64_t>(i) + 1) + u"_" + Int(j) + u" li::marker {content:" +
             ListMarkerContent(*level) + u"}";
    }
  }
  return css;
}

String TWordDocument::GetStyles() {
  const String z = FHasBackShapes ? String(u"; z-index: 0; isolation: isolate") : String();
  const String size = PageSizeCss(std::round(FPageWidthPx), std::round(FPageHeightPx));
  String css = u".part {color: black; background: white" + z + u"} @page {size: " + size + u"; margin: " +
               Int(FMarginsPx[1]) + u"px " + Int(FMarginsPx[2]) + u"px " + Int(FMarginsPx[3]) + u"px " +
               Int(FMarginsPx[0]) + u"px}";
  css += u".pageheader {position: running(heading); font-size: 10px; left: 0%; width: 100%; box-sizing:border-box }\r\n";
  css += u".pagefooter {position: running(footer); font-size: 10px; left: 0%; width: 100%; box-sizing:border-box}\r\n";
  css += u".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}\r\n";
  css += u"@media print {.docheader, .docfooter {display: none}}";
  if (FHeaders.Count() > 0 || FFooters.Count() > 0) css += u" @media print {.part {background: transparent}}";
  String tabs;
  if (FHasTabs) {
    String interval(u"48px");
    if (FDefaultTabTwips > 0) interval = HtFloatToStr(FDefaultTabTwips / 15.0, 2) + u"px";
    if (interval != u"48px") tabs = u" div {tab-interval: " + interval + u"}";
    tabs += u" h1,h2,h3,h4,h5,h6,li,td,th {tab-interval: " + interval + u"} div,p,h1,h2,h3,h4,h5,h6,li,td,th {tab-origin: 0px}";
    tabs += u" div,p,h1,h2,h3,h4,h5,h6,li,td,th {tab-wrap: 0px}";
  }
  css += u"@media screen {.pageheader, .pagefooter {display: none}}  div {tab-interval: 48px} span {white-space: pre-wrap} "
         u"h1,h2,h3,h4,h5 {margin:0}" +
         tabs + u" }";
  if (!FStyleIndexer) return css;
  css += u"\r\n" + FDocCss + FStyleIndexer->AsCSS();
  css += ListMarkerCss();
  return css;
}

}  // namespace vyk
