/*
 * Starts a page section when drawing reaches it, and finds the header and footer that apply to the
 * page being made. Draw links the section to the one current before it, makes itself current, then
 * fixes its first page and its numbering. The numbering is kept as a shift from page index to
 * printed number, which a following section can continue. Band searches walk the same links
 * backwards, so both the link and the first page must be set before a band is asked for.
 */
#include "vyk/htmldraw/document/PageBreakElement.h"

#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TPageBreakElement, TElement);

namespace {

constexpr int32_t kMaxChain = 100000;
constexpr int32_t kPageFirst = 1, kPageLast = -9991, kPageOdd = -9992, kPageEven = -9993, kPageNotLast = -9994;

// At most nine characters, sign included, so the value cannot overflow. "-12" gives -12; "+",
// "1.5" and an empty text fail and leave N untouched.
bool WholeNumber(const String& S, int32_t& N) {
  if (S.empty() || S.size() > 9) return false;
  size_t i = S[0] == u'-' || S[0] == u'+' ? 1 : 0;
  if (i == S.size()) return false;
  int32_t v = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return false;
    v = v * 10 + (S[i] - u'0');
  }
  N = S[0] == u'-' ? -v : v;
  return true;
}

int32_t PageCode(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return s ? s->Page() : 0;
}

}  // namespace

thread_local constinit int64_t HtSectionChainSteps = 0;

void TPageBreakElement::Draw(TFlow*, const THtDrawInfo&) {
  SetFlag(efDrawn, true);
  THtDocument* d = Document;
  if (!d) return;
  TPageBreakElement* current = d->CurrentSection;
  // The link is made once; a section drawn again keeps its first predecessor.
  if (!FPrevSection && current && current != this) {
    // Never a loop through this section. A section never current is on no chain: the
    // walk is needed only for one drawn before, else a document of n sections walked
    // its chain n times.
    bool seen = false;
    int32_t steps = 0;
    for (TPageBreakElement* s = current; FChained && s && steps < kMaxChain; s = s->FPrevSection, ++steps) {
      ++HtSectionChainSteps;
      if (s == this) {
        seen = true;
        break;
      }
    }
    if (!seen) FPrevSection = current;
  }
  // Only now, since the link above needed the previous value.
  d->CurrentSection = this;
  FChained = true;
  // Must precede UpdatePageNumbering, which reads it. A later section reached on page index 2
  // starts at index 3.
  FirstPage = FIsFirstSection ? 0 : d->Page + 1;
  UpdatePageNumbering();
  // The sheet of the pages that follow; NextPage hands it to the canvas.
  if (const String size = GetAttribute(u"size"); !size.empty()) {
    d->ApplyPageSize(size);
    d->NextPageOrientation = d->Orientation();
  }
}

// With FirstPage 4 and "page-number" 1 the shift is 1 - 4 - 1 = -4, so index 4 prints 4 + 1 - 4 =
// 1.
void TPageBreakElement::UpdatePageNumbering() {
  FHasPageNumber = false;
  FPageNumberShift = 0;
  FPageNumberStyle = GetAttribute(u"page-number-style");
  FBandsBySectionPage = GetAttribute(u"band-pages") == u"section";
  const String number = GetAttribute(u"page-number");
  if (number.empty()) return;
  FHasPageNumber = true;
  const int32_t e = FirstPage;
  const int32_t c = FPrevSection && FPrevSection->FHasPageNumber ? FPrevSection->FPageNumberShift : 0;
  int32_t v;
  // Text that is no whole number continues the previous numbering: shift -4 and FirstPage 10 give
  // 7, or 8 when "page-side" is "even".
  if (!WholeNumber(number, v)) {
    v = c + e + 1;
    const String side = GetAttribute(u"page-side");
    if ((side == u"odd" && v % 2 == 0) || (side == u"even" && v % 2 != 0)) v = c + e + 2;
  }
  FPageNumberShift = v - e - 1;
}

// Printed parity can differ from sheet parity: with shift -3, page index 3 is the fourth sheet but
// prints 1, so an odd band applies.
bool TPageBreakElement::BandApplies(TElement* Child, int32_t First) {
  const int32_t code = PageCode(Child);
  if (FHasPageNumber && !FBandsBySectionPage && (code == kPageOdd || code == kPageEven)) {
    const int32_t printed = Document->Page + 1 + FPageNumberShift;
    return code == kPageOdd ? printed % 2 != 0 : printed % 2 == 0;
  }
  return Child->PageRuleApplies(First);
}

TElement* TPageBreakElement::Header() { return Band(u"header"); }
TElement* TPageBreakElement::Footer() { return Band(u"footer"); }

TElement* TPageBreakElement::Band(std::u16string_view Tag) {
  THtDocument* d = Document;
  if (!d) return nullptr;
  // A link back to this section or to itself counts as the end of the chain.
  const auto next = [this](TPageBreakElement* S) -> TPageBreakElement* {
    TPageBreakElement* n = S ? S->FPrevSection : nullptr;
    return n && n != this && n != S ? n : nullptr;
  };
  const auto running = [d](const String& Ref) -> TElement* {
    for (TElement* e : d->FRunningElements)
      if (e->GetAttribute(u"id") == Ref) return e;
    return nullptr;
  };
  TPageBreakElement* s = this;
  TPageBreakElement* r = this;
  while (s) {
    // On the section's first page a first-page band wins; then any band that applies.
    for (int32_t pass = d->Page == s->FirstPage ? 0 : 1; pass < 2; ++pass)
      for (int32_t i = 0; i < s->Count(); ++i) {
        TElement* c = From(s->ChildNodes(i));
        if (!c || c->Tag() != Tag) continue;
        // The first match decides, even if its "ref" names no running element; earlier sections
        // are then not asked.
        if (pass == 0 ? PageCode(c) == kPageFirst : BandApplies(c, s->FirstPage))
          return running(c->GetAttribute(u"ref"));
      }
    TPageBreakElement* n = next(s);
    if (!n) return nullptr;
    // The earlier section takes over this first page, so its first-page bands are judged by where
    // the asking section starts. The value stays after the call.
    n->FirstPage = s->FirstPage;
    // r moves two links for each one of s, so in a longer loop it meets n and the search ends.
    r = next(next(r));
    if (r == n) return nullptr;
    s = n;
  }
  return nullptr;
}

}  // namespace vyk
