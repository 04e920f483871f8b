/*
 * Rebuilds a Word text box as HTML by tracing each character of its plain text back to the file
 * position it was stored at. The chain runs from the index in the stripped text to the index in
 * the raw story, then through the piece table to a file position, and from there to the paragraph
 * and character table entries whose CSS is written. Any break in the chain before styling starts
 * makes the rebuild return false with empty HTML. A separate test decides whether the box hides
 * overflowing text.
 */
#include "vyk/htoffice/officeart/OfficeArtWordTextBox.h"

#include <algorithm>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr char16_t kParagraphMark = 13;

// A shape without the property counts as horizontal, the same as a stored 0.
bool FlowIsHorizontal(const TOfficeArtShape& Shape) {
  const TOfficeArtProperty* flow = FindOfficeArtProperty(Shape.Properties, TOfficeArtShape::kTxflTextFlow);
  return !flow || flow->Value == 0;
}

}  // namespace

// Positions are 1-based: c counts the characters of the pieces passed, so a piece covers c + 1 to
// c + CharCount. With pieces of 5 8-bit characters at 100 and 10 16-bit ones at 400, positions 4
// to 7 give 103, 104, 400 and 402. On false, Fcs may hold the positions found before the failure.
bool StoryCpsToFcs(const std::vector<TWordPiece>& Pieces, int64_t First, int64_t Count, std::vector<int64_t>& Fcs) {
  Fcs.clear();
  Fcs.reserve(static_cast<size_t>(std::max<int64_t>(Count, 0)));
  // Story positions only grow: the walk goes on from the piece the last one lay in.
  size_t j = 0;
  int64_t c = 0;
  for (int64_t i = 0; i < Count; ++i) {
    const int64_t cp = First + i;
    while (j < Pieces.size() && cp > c + Pieces[j].CharCount) {
      c += Pieces[j].CharCount;
      ++j;
    }
    // The second test catches a First below 1, which lies before the first piece.
    if (j >= Pieces.size() || cp <= c) return false;
    Fcs.push_back(Pieces[j].Fc + ((cp - c - 1) << (Pieces[j].Shift & 1)));
  }
  return true;
}

// Binary search, so the ranges must be in ascending order and must not overlap. A position in a
// gap between two ranges gives -1.
int32_t FindFcRange(const std::vector<TWordFcRange>& Table, int64_t Fc) {
  int64_t low = 0, high = static_cast<int64_t>(Table.size()) - 1;
  while (low <= high) {
    const int64_t mid = low + (high - low) / 2;
    const TWordFcRange& r = Table[static_cast<size_t>(mid)];
    if (r.FirstFc > Fc)
      high = mid - 1;
    else if (r.LastFc >= Fc)
      return static_cast<int32_t>(mid);
    else
      low = mid + 1;
  }
  return -1;
}

String DropPageBreakCss(const String& Css) {
  String out;
  size_t from = 0;
  while (from < Css.size()) {
    size_t end = Css.find(u';', from);
    // Each piece keeps its semicolon, so the kept ones join up unchanged; the last may have none.
    // "color: red; page-break-before: always; margin: 0" becomes "color: red; margin: 0".
    end = end == String::npos ? Css.size() : end + 1;
    const String piece = Css.substr(from, end - from);
    if (!HtTrim(piece).starts_with(u"page-break-")) out += piece;
    from = end;
  }
  return out;
}

// An empty text is not blank here.
bool IsSpacesOrTabs(const String& Text) {
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C == u' ' || C == u'\t'; });
}

String TextBoxRunToHtml(const String& Text) {
  return IsSpacesOrTabs(Text) ? HtEncodeEntities(Text) : TextSegmentsToHtml(Text);
}

// A negative index, FindFcRange's "not found", gives no CSS. Paragraph and run CSS are cached
// apart because the same index means different entries in the two tables.
String TWordTextBoxStyles::TextBoxParagraphCss(int32_t Index) {
  if (Index < 0) return {};
  if (auto found = FParagraphs.find(Index); found != FParagraphs.end()) return found->second;
  TCSSStyleSet style;
  FDocument.CharacterPropsToStyle(Index, true, style);
  // The character declarations come last, so they win where both set the same property.
  const String css = DropPageBreakCss(FDocument.ParagraphPropsCss(Index)) + style.AsString();
  FParagraphs.emplace(Index, css);
  return css;
}

String TWordTextBoxStyles::TextBoxRunCss(int32_t Index) {
  if (Index < 0) return {};
  if (auto found = FRuns.find(Index); found != FRuns.end()) return found->second;
  TCSSStyleSet style;
  FDocument.CharacterPropsToStyle(Index, false, style);
  const String css = style.AsString();
  FRuns.emplace(Index, css);
  return css;
}

bool WordTextBoxHtml(IWordTextBoxDocument& Document, const TOfficeArtShape& Shape, String& Html) {
  Html.clear();
  const int32_t k = Shape.WordTextBox;
  const std::vector<TWordPiece>* pieces = Document.Pieces();
  const std::vector<TWordFcRange>* paragraphs = Document.ParagraphTable();
  const std::vector<TWordFcRange>* characters = Document.CharacterTable();
  // Shapes with runs of their own are refused. The character table may be missing: every run then
  // gets index -1 and no CSS, while paragraphs can still be styled.
  if (k < 1 || k > Document.TextBoxCount() || !Shape.ParagraphRuns.empty() || !Shape.CharacterRuns.empty() ||
      !paragraphs || !pieces || !FlowIsHorizontal(Shape))
    return false;
  const String raw = Document.TextBoxRawText(k);
  std::vector<int32_t> positions;
  String text = Document.StripFieldCodes(raw, positions);
  // A story made up wholly of field codes strips to nothing; it is treated as one empty paragraph
  // placed at the first raw character.
  if (text.empty() && !raw.empty()) {
    text = String(1, kParagraphMark);
    positions = {0};
  }
  // The box number alone is not enough: the text must equal the shape's exactly, and each
  // character needs a position, or formatting would land on the wrong characters.
  if (text.empty() || text != Shape.Text || positions.size() != text.size()) return false;
  std::vector<int64_t> fcs;
  if (!StoryCpsToFcs(*pieces, Document.TextBoxFirstCp(k), static_cast<int64_t>(raw.size()), fcs)) return false;
  const auto fcOf = [&](size_t Index) -> int64_t {
    // The index is capped because a last paragraph without a mark asks for the position just past
    // the text; it then uses the last character's.
    const int32_t at = positions[std::min(Index, positions.size() - 1)];
    return at >= 0 && static_cast<size_t>(at) < fcs.size() ? fcs[static_cast<size_t>(at)] : -1;
  };
  const auto charEntry = [&](size_t Index) { return characters ? FindFcRange(*characters, fcOf(Index)) : -1; };
  TWordTextBoxStyles styles(Document);
  const size_t n = text.size() - (text.back() == kParagraphMark ? 1 : 0);
  bool styled = false;
  String html;
  size_t h = 0;
  // With "A", mark, "B", mark, n is 3 and the paragraphs are 0 to 1 and 2 to 3, giving two divs.
  // The body runs at least once so that a lone mark, where n is 0, still gives a div.
  do {
    size_t p = text.find(kParagraphMark, h);
    if (p == String::npos || p > n) p = n;
    // The paragraph's entry is looked up at its mark, not at its first character.
    const int32_t t = FindFcRange(*paragraphs, fcOf(p));
    const String paragraph = text.substr(h, p - h);
    String content;
    if (!IsSpacesOrTabs(paragraph)) {
      // Neighbouring characters are joined while they share a table entry: entries 4, 4, 4, 7 make
      // a piece of three and a piece of one.
      for (size_t s = h; s < p;) {
        const int32_t w = charEntry(s);
        size_t e = s + 1;
        while (e < p && charEntry(e) == w) ++e;
        const String css = styles.TextBoxRunCss(w);
        const String piece = text.substr(s, e - s);
        if (!css.empty()) {
          content += u"<span style=\"" + css + u"\">" + TextBoxRunToHtml(piece) + u"</span>";
          styled = true;
        } else {
          content += TextBoxRunToHtml(piece);
        }
        s = e;
      }
    }
    // Empty and blank-only paragraphs get a non-breaking space, styled like their mark, so that
    // the line keeps its height.
    if (content.empty()) {
      const String css = styles.TextBoxRunCss(charEntry(p));
      if (!css.empty()) {
        content = u"<span style=\"" + css + u"\">&nbsp;</span>";
        styled = true;
      } else {
        content = u"&nbsp;";
      }
    }
    const String pcss = styles.TextBoxParagraphCss(t);
    if (!pcss.empty()) {
      html += u"<div style=\"" + pcss + u"\">" + content + u"</div>";
      styled = true;
    } else {
      html += u"<div>" + content + u"</div>";
    }
    h = p + 1;
  } while (h < n);
  // Without any style the result would say no more than the plain text, so it is reported as not
  // rebuilt.
  if (!styled || html.empty()) return false;
  Html = std::move(html);
  return true;
}

bool WordTextBoxClips(const IWordTextBoxDocument& Document, const TOfficeArtShape& Shape) {
  const int32_t k = Shape.WordTextBox;
  if (k < 1 || k > Document.TextBoxCount() || Shape.Children || Shape.Text.empty() || !FlowIsHorizontal(Shape))
    return false;
  const TOfficeArtProperty* text = FindOfficeArtProperty(Shape.Properties, TOfficeArtShape::kTextBooleans);
  const uint32_t bits = text ? static_cast<uint32_t>(text->Value) : 0;
  // Both bits must be set for the box not to clip. Either one alone, or no such property at all,
  // still means clipping.
  return (bits & 0x00020002u) != 0x00020002u;
}

}  // namespace vyk
