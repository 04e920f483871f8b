// The fuzz entry of the SVG attribute readers (lengths, user lengths, number lists,
// transform lists and transform text, preserveAspectRatio, url references, dash lists),
// shared by the libFuzzer target and the test that replays its corpus. Header-only so
// both can compile it without a library of their own. Answers the first broken
// invariant, empty when none.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htsvg/SvgAttrValues.h"

namespace fuzz {

// Attribute values are short; longer inputs only cost time.
inline constexpr size_t kSvgAttrFuzzMaxLength = 4096;

inline bool SvgFuzzFraction(float V) { return V == 0 || V == 0.5f || V == 1; }

inline std::string SvgAttrForFuzzing(const uint8_t* Data, size_t Size) {
  try {
    platform::String text = BaseFuzzText(Data, Size);
    if (text.size() > kSvgAttrFuzzMaxLength) text.resize(kSvgAttrFuzzMaxLength);

    const vyk::TSvgLengthAttr length = vyk::SvgParseLengthAttr(text);
    if (!length.Present) return "a length attribute is not present";
    if (length.Valid && !(length.Value >= 0 && length.Value <= vyk::kSvgMaxLength)) return "a length out of range";
    if (!length.Valid && (length.Invalid || length.IsCalc)) return "an unread length marked invalid or calc";
    if (length.IsCalc && !length.Invalid) return "a calc length marked usable";
    if (!text.empty()) (void)vyk::SvgIsCalcCall(text, 0, text.size() - 1);

    for (bool fraction : {false, true}) {
      float v = -1;
      const bool ok = vyk::SvgParseUserLength(text, fraction, v);
      if (!ok && v != 0) return "a failed user length left a value";
      if (ok && !(std::fabs(v) <= 1e9f * 96)) return "a user length out of range";
      (void)vyk::SvgParseUserLengthOpt(text, fraction, v);
    }

    size_t pos = 0;
    double number = 0;
    for (int32_t n = 0; n <= static_cast<int32_t>(text.size()); ++n) {
      const size_t before = pos;
      if (!vyk::SvgReadNumberAt(text, pos, number)) break;
      if (pos <= before || pos > text.size()) return "a list number did not move forward";
      if (!(std::fabs(number) <= 1e9)) return "a list number out of range";
    }

    double sx, sy, tx, ty;
    const int32_t answer = vyk::SvgParseScaleTranslate(text, sx, sy, tx, ty);
    if (answer < 0 || answer > 2) return "a scale-and-translate answer out of range";
    if (answer == 0 && !(sx > 0 && sy > 0 && std::isfinite(tx) && std::isfinite(ty)))
      return "a usable scale-and-translate list with a bad scale";

    float ax = -1, ay = -1;
    bool slice = true;
    const bool aspect = vyk::SvgParseAspectRatio(text, ax, ay, slice);
    if (!SvgFuzzFraction(ax) || !SvgFuzzFraction(ay)) return "an aspect ratio alignment out of range";
    if (!aspect && (ax != 0.5f || ay != 0.5f || slice)) return "a failed aspect ratio left values";

    const platform::String id = vyk::SvgUrlId(text);
    for (char16_t c : id)
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'"' || c == u'\'' || c == u'(' || c == u')')
        return "a url id holds a character ids may not";
    if (!id.empty() && vyk::SvgUrlId(u"url(#" + id + u")") != id) return "a url id does not read back";

    const platform::String compact = vyk::SvgCompactTransformText(text);
    if (compact.size() > text.size()) return "compact transform text grew";
    const platform::String balanced = vyk::SvgBalanceParens(text);
    int64_t open = 0;
    for (char16_t c : balanced) open += c == u'(' ? 1 : (c == u')' ? -1 : 0);
    if (open > 0) return "balanced text has unclosed parentheses";
    const float n = vyk::SvgParseNumberAttr(text);
    if (!(std::fabs(n) < 1e30f)) return "a number attribute out of range";
    (void)vyk::SvgCountSubpaths(text);
    (void)vyk::SvgNotNegative(text);

    (void)vyk::SvgTransformTextToMatrix(nullptr, text);

    // The text as a stroke-dasharray value.
    vyk::TCSSParser parser(text, true);
    vyk::TCSSTokens tokens;
    parser.ReadTokens(tokens);
    std::vector<float> dashes;
    const bool dashed = vyk::SvgReadDashArray(tokens, 0, dashes);
    if (!dashed && !dashes.empty()) return "a refused dash list kept dashes";
    if (dashes.size() > tokens.size()) return "more dashes than tokens";
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
