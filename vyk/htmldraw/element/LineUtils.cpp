/*
 * Answers narrow layout questions from element styles, attributes, parent or container chains and
 * plain text, keeping no state of its own between calls. Style tests fall back to a fixed answer
 * when an element has no style. DecimalTabAnchor cuts a number out of the text and lets
 * DecimalSeparatorPos find the separator in it. For image payloads, ExtractInlineSvg decodes
 * percent-encoded markup, while DataUrlKey hashes the characters undecoded. Text positions handed
 * back are 1-based with 0 for none, but the document's Page counts from 0.
 */
#include "vyk/htmldraw/element/LineUtils.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

bool Floated(const TBaseElementStyle* S) { return S->Float() == fLeft || S->Float() == fRight; }

bool StaticOrRelative(const TBaseElementStyle* S) {
  return S->Position() == epStatic || S->Position() == epRelative;
}

}  // namespace

// --- paging

bool FillPageCountMarker(int32_t Width, std::u16string_view Text, int32_t Start, int32_t Length, String& Out) {
  Out.clear();
  // The marker has five characters, so a shorter slice cannot hold it. Start - 1 may equal the
  // text size, which gives an empty slice; beyond that substr would throw. These refusals leave
  // Out empty, whereas a slice without the marker is still handed back in Out along with false.
  if (Width <= 0 || Length < 5 || Start < 1 || size_t(Start - 1) > Text.size()) return false;
  Out = String(Text.substr(size_t(Start - 1), size_t(Length)));
  if (Out.find(HtPageCountMarker) == String::npos) return false;
  Out = HtReplaceStr(Out, HtPageCountMarker, String(size_t(Width), u'0'));
  return true;
}

int32_t NumPagesDigits(TElement* E) {
  for (TElement* e = E; e; e = e->GetParent()) {
    if (!e->Attributes()) continue;
    const String v = HtTrim(e->GetAttribute(u"data-vyk-numpages"));
    if (v.empty()) continue;
    // The nearest non-empty value decides even when malformed; the walk does not go on to an outer
    // element. The limit of five digits also keeps n far from overflow.
    if (v.size() > 5 || !std::all_of(v.begin(), v.end(), IsDigit)) return 0;
    int32_t n = 0;
    for (char16_t c : v) n = n * 10 + (c - u'0');
    int32_t digits = 0;
    // Counts the digits of the value, not of the text: "042" gives 2, and "0" never enters the
    // loop and gives 0.
    for (; n > 0; n /= 10) ++digits;
    return digits;
  }
  return 0;
}

bool IsInRunningElement(TElement* E) {
  for (TStyledHTMLNode* c = E; c; c = c->Container) {
    if (c->BaseStyle() && c->BaseStyle()->Position() == epRunning) return true;
    // A node that is its own container ends the chain; without this test the loop would not
    // finish.
    if (c->Container == c) break;
  }
  return false;
}

bool AbsoluteAncestorSplits(TElement* E) {
  TStyledHTMLNode* outer = nullptr;
  for (TStyledHTMLNode* c = E; c; c = c->Container) {
    if (const TBaseElementStyle* s = c->BaseStyle()) {
      const TElementPosition p = s->Position();
      if (p == epFixed || p == epRunning) return true;
      // Overwritten on the way up, so outer ends as the outermost absolute box. The walk must
      // still reach the top, because a fixed or running box further out overrides it.
      if (p == epAbsolute) outer = c;
    }
    if (c->Container == c) break;
  }
  if (!outer) return false;
  TStyledHTMLNode* c = outer->Container;
  return !c || c == outer || !c->BaseStyle() || c->BaseStyle()->PageBreakInside() != pbAvoid;
}

bool EvenPageNow(THtDocument* Doc) {
  const int32_t p = std::max(0, Doc->Page);
  const TPageBreakElement* s = Doc->CurrentSection;
  if (!s) return (p + 1) % 2 == 0;
  // A section with its own page number shifts the count; one without counts from its FirstPage.
  // Page index 5 in a section whose FirstPage is 4 is that section's page 2, hence even.
  if (s->FHasPageNumber) return (p + s->FPageNumberShift + 1) % 2 == 0;
  return (p - s->FirstPage + 1) % 2 == 0;
}

int64_t PagedPendingMarkOf(TElement* E) { return E ? E->PagedPendingMark() : 0; }

// --- decimal tabs

int32_t DecimalSeparatorPos(std::u16string_view Number) {
  const size_t n = Number.size();
  const size_t dot = Number.find(u'.');
  // A comma is decimal only between digits and when the digits after it are not exactly three.
  // "12,50" gives 3, "1,234" gives 0, and "1,234.5" skips the comma and takes the point at 6.
  for (size_t i = Number.find(u','); i != std::u16string_view::npos; i = Number.find(u',', i + 1)) {
    if (i == 0 || i + 1 >= n || !IsDigit(Number[i - 1]) || !IsDigit(Number[i + 1])) continue;
    size_t run = 0;
    while (i + 1 + run < n && IsDigit(Number[i + 1 + run])) ++run;
    if (run == 3) continue;
    // A decimal comma; a point after it is the separator after all ("1,5.25" is odd
    // but a point before it groups thousands, as in "1.234,5").
    const size_t later = Number.find(u'.', i + 1);
    return int32_t((later != std::u16string_view::npos ? later : i) + 1);
  }
  return dot == std::u16string_view::npos ? 0 : int32_t(dot + 1);
}

int32_t DecimalTabAnchor(std::u16string_view Text, bool& NoNumber) {
  NoNumber = false;
  // A point met before any digit is the separator at once, so ".5" anchors at 1. Otherwise the
  // first digit opens a number: in "ab 12,5" it starts at index 3, the comma is third in "12,5",
  // and the result is 6.
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'.') return int32_t(i + 1);
    if (!IsDigit(Text[i])) continue;
    size_t end = i;
    while (end < Text.size() && (IsDigit(Text[end]) || Text[end] == u'.' || Text[end] == u',')) ++end;
    if (const int32_t sep = DecimalSeparatorPos(Text.substr(i, end - i))) return int32_t(i) + sep;
    // Without a separator the tab aligns at the end of the number, so "12 kg" gives 2. NoNumber is
    // set here although digits were found.
    NoNumber = true;
    return int32_t(end);
  }
  NoNumber = true;
  for (size_t i = Text.size(); i > 0; --i)
    if (Text[i - 1] != u' ' && Text[i - 1] != u'\u00A0') return int32_t(i);
  return 0;
}

// --- line layout

bool InPlainBodyFlow(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || Floated(s) || !StaticOrRelative(s)) return false;
  int32_t depth = 0;
  // Stops before the topmost ancestor, whose style is not looked at. Overflow set on html or body
  // is tolerated, on other ancestors it refuses, and a chain of more than 256 tested levels counts
  // as not plain.
  for (TElement* p = E->GetParent(); p && p->GetParent(); p = p->GetParent()) {
    if (++depth > 256) return false;
    TBaseElementStyle* ps = p->BaseStyle();
    if (!ps || p->Tag() == u"svg") return false;
    const TDisplayStyle d = ps->Display();
    if ((d != dsInline && d != dsBlock && d != dsListItem) || Floated(ps)) return false;
    if (!StaticOrRelative(ps) || p->ColumnCount() > 1) return false;
    if (p->Tag() != u"html" && p->Tag() != u"body" && (ps->OverflowX() != eoVisible || ps->OverflowY() != eoVisible))
      return false;
  }
  return true;
}

bool HasFloatAtxAttr(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return s && Floated(s) && E->Attributes() && !E->GetAttribute(u"float-atx").empty();
}

bool IsSetRelative(const TMeasure& M) { return !M.GetAuto() && M.Relative(); }

bool HasRelativeReplacedWidth(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || !E->IsReplacedElement()) return false;
  TMeasure m;
  s->Width(m);
  // An auto width passes the question to max-width, so a replaced box with only a percentage
  // max-width counts too.
  if (m.GetAuto()) s->MaxWidth(m);
  return IsSetRelative(m);
}

bool HasFixedBlockWidth(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->HasFlag(efVertical) || s->Display() == dsTable || s->Display() == dsInlineTable ||
      E->IsReplacedElement())
    return false;
  TMeasure m;
  s->Width(m);
  return !m.Relative();
}

float ElementMinLineWidth(TElement* E, float Avail) {
  float r = E->MinWidth();
  TBaseElementStyle* s = E->BaseStyle();
  if (E->HasFlag(efVertical) || !s) return r;
  if (s->Display() == dsTable) r = std::max(r, E->MinContentWidth() + E->InnerDeltaX() + E->OuterDeltaX());
  TMeasure w;
  s->Width(w);
  if (!w.GetAuto()) {
    // Parent points at this call's own copy of Avail, so the measure must not outlive the call.
    // With width 300 px, max-width 200 px and a MinWidth of 250, px drops to 200 and the result
    // stays 250.
    w.Parent = &Avail;
    float px = w.PxF();
    TMeasure mx;
    s->MaxWidth(mx);
    if (!mx.GetAuto()) {
      mx.Parent = &Avail;
      px = std::min(px, mx.PxF());
    }
    r = std::max(r, px);
  }
  return r;
}

// --- line blocks

TRectF LineBlockRect(const THtLineBlock* Run) {
  if (Run->E && Run->E->HasFlag(efVertical))
    return TRectF{Run->Top, Run->Left, Run->Left + Run->LogicalHeight, Run->Top + Run->LogicalWidth};
  return TRectF{Run->Left, Run->Top, Run->Left + Run->LogicalWidth, Run->Top + Run->LogicalHeight};
}

TWhiteSpace LineBlockWhiteSpace(const THtLineBlock* Run) {
  TElement* e = Run->E;
  if (!e) return wsNormal;
  if (e->IsLineBreak()) return wsPreLine;
  TBaseElementStyle* s = e->GetStyle();
  if (!s) return wsNormal;
  // A run that is not text and whose element is not inline-level ignores the style's white space;
  // LineBlockCanBreakBefore refuses a break in the same case.
  if (!Run->Flags.Contains(trfText) && !InlineLevel(s->Display())) return wsNowrap;
  return s->WhiteSpace;
}

bool LineBlockCanBreakBefore(const THtLineBlock* Run) {
  // The flag is required but not sufficient: a nowrap style still refuses. Without an element or a
  // style the flag alone decides.
  if (!Run->Flags.Contains(trfBreakBefore)) return false;
  TElement* e = Run->E;
  if (!e) return true;
  if (e->IsLineBreak()) return true;
  TBaseElementStyle* s = e->GetStyle();
  if (!s) return true;
  if (!Run->Flags.Contains(trfText) && !InlineLevel(s->Display())) return false;
  return s->WhiteSpace != wsNowrap;
}

void MarkHanging(THtLineBlock* Run) {
  // Keeps a second call from turning a hanging width positive again.
  if (Run->LogicalWidth <= 0) return;
  Run->LogicalWidth = -Run->LogicalWidth;
  Run->HangMark = true;
}

// --- "data:" images

namespace {

bool StartsAsSvg(std::u16string_view S) { return S.starts_with(u"<svg") || S.starts_with(u"<?xml"); }

String TrimLeft(const String& S) {
  size_t i = 0;
  while (i < S.size() && S[i] <= u' ') ++i;
  return S.substr(i);
}

// Xor, multiplication by an odd constant and rotation are each reversible, so two different lanes
// stay different after taking in the same word.
uint32_t Step(uint32_t Lane, uint32_t W) { return std::rotl((Lane ^ W) * 0xCC9E2D51u, 13); }

}  // namespace

bool ExtractInlineSvg(std::u16string_view Payload, String& Out) {
  Out.clear();
  if (Payload.find(u'%') == std::u16string_view::npos) return false;
  // Decoding 48 characters is enough to refuse other payloads without decoding them whole. An
  // escape cut at the end of this slice does no harm, since only the start is compared.
  if (!StartsAsSvg(TrimLeft(HtUrlDecode(Payload.substr(0, 48))))) return false;
  Out = TrimLeft(HtUrlDecode(Payload));
  return StartsAsSvg(Out);
}

String DataUrlKey(std::u16string_view Payload) {
  const size_t n = Payload.size();
  uint32_t lane[4] = {0x9E3779B9u, 0x7F4A7C15u, 0x6C8E9CF5u, 0xB5297A4Du};
  const auto word = [&](size_t i) { return uint32_t(Payload[i]) | (uint32_t(Payload[i + 1]) << 16); };
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t k = 0; k < 4; ++k) lane[k] = Step(lane[k], word(i + 2 * k));
  // At most 7 units remain after the blocks of 8: up to three pairs go to lanes 0 to 2 and a lone
  // unit to the next lane, so t never passes 3. With n = 15 the last unit lands in lane 3.
  size_t t = 0;
  for (; i + 2 <= n; i += 2, ++t) lane[t] = Step(lane[t], word(i));
  if (i < n) lane[t] = Step(lane[t], uint32_t(Payload[i]) | 0x80000000u);
  const uint32_t len = uint32_t(n);
  uint32_t h1 = (((lane[0] * 0x1B873593u + lane[1]) * 0x85EBCA6Bu + lane[2]) * 0xC2B2AE35u + lane[3]) ^ len;
  h1 ^= h1 >> 16;
  h1 *= 0x85EBCA6Bu;
  h1 ^= h1 >> 13;
  h1 *= 0xC2B2AE35u;
  h1 ^= h1 >> 16;
  // Folds the lanes in the opposite order to h1, so that the two digests differ in how each lane
  // weighs in.
  uint32_t h2 = ((lane[3] * 0xC2B2AE35u + lane[2]) * 0x85EBCA6Bu + lane[1]) * 0x1B873593u + lane[0] + len;
  h2 ^= h2 >> 15;
  h2 *= 0x2C1B3C6Du;
  h2 ^= h2 >> 12;
  h2 *= 0x297A2D39u;
  h2 ^= h2 >> 15;
  // With a 64-bit size the key takes at most 5 + 16 + 1 + 20 = 42 characters and the terminator.
  char buf[64];
  std::snprintf(buf, sizeof buf, "data:%08X%08X-%zu", h1, h2, n);
  return String(buf, buf + std::char_traits<char>::length(buf));
}

}  // namespace vyk
