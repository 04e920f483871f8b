// The page-count placeholder, page parity, decimal-tab anchors, plain body flows,
// line-block views and the keys and SVG text of "data:" images.
#include <gtest/gtest.h>

#include <set>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

// Runs line-layout helpers against literal strings, elements looked up by id in parsed HTML
// fragments, and line blocks filled in by hand. The text helpers count positions from one, which
// leaves zero free to mean "nothing found" or an invalid start. Several helpers answer twice,
// through the return value and through an output argument, and both are checked where they matter.
// The tests share no state, so they can run in any order.
TEST(LineUtils, FillPageCountMarker) {
  // The text has ten units and the five-unit marker "$$|$#" starts at position 6. The slice
  // arguments below are a one-based start and a length, so (1, 10) covers everything and (6, 5)
  // covers just the marker.
  const String text = u"Page $$|$#";
  String out;
  EXPECT_TRUE(FillPageCountMarker(3, text, 1, int32_t(text.size()), out));
  // The width decides the number of zeros: 3 turns the marker into "000", whatever the marker's
  // own length.
  EXPECT_EQ(out, u"Page 000");
  EXPECT_FALSE(FillPageCountMarker(3, text, 1, 4, out));   // too short to hold the marker
  EXPECT_FALSE(FillPageCountMarker(0, text, 1, 10, out));  // no width
  EXPECT_FALSE(FillPageCountMarker(3, text, 1, 7, out));   // the slice cuts the marker
  // A refused call can still write the slice: positions 1 to 7 come back as they are, with half a
  // marker and no zeros.
  EXPECT_EQ(out, u"Page $$");
  // Both markers in the slice are replaced, not just the first. The length is 5 + 4 + 5 = 14.
  EXPECT_TRUE(FillPageCountMarker(2, u"$$|$# of $$|$#", 1, 14, out));
  EXPECT_EQ(out, u"00 of 00");
  EXPECT_TRUE(FillPageCountMarker(1, text, 6, 5, out));
  EXPECT_EQ(out, u"0");
  EXPECT_FALSE(FillPageCountMarker(1, text, 40, 5, out));  // past the end
  // Zero is refused because positions start at one.
  EXPECT_FALSE(FillPageCountMarker(1, text, 0, 5, out));
}

TEST(LineUtils, NumPagesDigits) {
  struct TCase {
    const char16_t* Value;
    int32_t Digits;
  };
  // The digits of the number are counted, not the characters of the attribute: "007" is 7 and
  // gives 1, and the blanks around 42 are ignored. Zero, a sign, a stray letter and a sixth digit
  // give 0, so 99999 is the largest value accepted here.
  const TCase cases[] = {{u"120", 3}, {u"007", 1}, {u" 42 ", 2}, {u"0", 0},
                         {u"123456", 0}, {u"12a", 0}, {u"-5", 0}, {u"99999", 5}};
  for (const TCase& c : cases) {
    TTestDocument d(String(u"<div data-vyk-numpages='") + c.Value + u"'><p id=p>x</p></div>");
    EXPECT_EQ(NumPagesDigits(d.ById(u"p")), c.Digits) << ElementU8(c.Value);
  }
  TTestDocument d(u"<div data-vyk-numpages=120><p id=p data-vyk-numpages=''>x</p></div><p id=q>y</p>");
  EXPECT_EQ(NumPagesDigits(d.ById(u"p")), 3);  // the empty attribute defers to the parent
  EXPECT_EQ(NumPagesDigits(d.ById(u"q")), 0);
}

TEST(LineUtils, DecimalSeparators) {
  struct TCase {
    const char16_t* Text;
    int32_t Pos;
  };
  // The result is the one-based position of the separator. With both signs present the later one
  // wins, so "1,234.50" gives 6. A lone comma followed by exactly three digits reads as grouping
  // and gives 0, while "1,2345" has four digits after it and gives 2. In "1,234,5" the last comma
  // has one digit after it, hence 6. A separator at either edge of the text does not count.
  const TCase cases[] = {{u"1,234.50", 6}, {u"3,5", 2},   {u"1.234,5", 6}, {u"1,234", 0},
                         {u"12.5", 3},     {u",5", 0},    {u"5,", 0},      {u"1,2345", 2},
                         {u"", 0},         {u"1,234,5", 6}};
  for (const TCase& c : cases) EXPECT_EQ(DecimalSeparatorPos(c.Text), c.Pos) << ElementU8(c.Text);
}

TEST(LineUtils, DecimalTabAnchors) {
  struct TCase {
    const char16_t* Text;
    int32_t Anchor;
    bool NoNumber;
  };
  // With a decimal separator the anchor is its one-based position: 5 for the dot in "$ 12.50", 3
  // in "x .5". Without one the flag is set and the anchor falls after the last digit, 8 in "total
  // 42 units", or after the trimmed text when there are no digits, 3 for "abc  ". Text made of
  // blanks, the no-break space included, trims to nothing and gives 0.
  const TCase cases[] = {{u"abc  ", 3, true}, {u"$ 12.50", 5, false}, {u"x .5", 3, false},
                         {u"total 42 units", 8, true}, {u"3,5 kg", 2, false}, {u" \u00A0", 0, true},
                         {u"", 0, true}};
  for (const TCase& c : cases) {
    // Reset for each case, so a flag left by the previous text can't satisfy the check.
    bool noNumber = false;
    EXPECT_EQ(DecimalTabAnchor(c.Text, noNumber), c.Anchor) << ElementU8(c.Text);
    EXPECT_EQ(noNumber, c.NoNumber) << ElementU8(c.Text);
  }
}

TEST(LineUtils, EvenPageNow) {
  THtDocument doc;
  // Page counts from zero, so index 1 is page two.
  doc.Page = 1;
  EXPECT_TRUE(EvenPageNow(&doc));  // the second page
  doc.Page = -3;
  EXPECT_FALSE(EvenPageNow(&doc));
  TPageBreakElement section;
  doc.CurrentSection = &section;
  doc.Page = 4;
  section.FirstPage = 4;
  EXPECT_FALSE(EvenPageNow(&doc));  // the section's first page
  section.FHasPageNumber = true;
  // Page 4 in a section that starts at 4 is its first page, which is odd. A shift of 1 makes it
  // the second, so the parity flips although Page itself stays the same.
  section.FPageNumberShift = 1;
  EXPECT_TRUE(EvenPageNow(&doc));
  // The section is declared after the document and is therefore destroyed first. Clearing the
  // pointer keeps the document's destructor from seeing a dead object.
  doc.CurrentSection = nullptr;
}

TEST(LineUtils, PagedPendingMarkOf) {
  TTestDocument d(u"<div id=a><p>x</p></div>");
  TElement* a = d.ById(u"a");
  EXPECT_EQ(PagedPendingMarkOf(a), a->PagedPendingMark());
  // A null element is a valid argument and gives 0, so callers need no check of their own.
  EXPECT_EQ(PagedPendingMarkOf(nullptr), 0);
}

TEST(LineUtils, PlainBodyFlowAndWidths) {
  TTestDocument d(
      u"<div><p><span id=plain>x</span></p></div>"
      u"<div style='overflow:hidden'><span id=clipped>x</span></div>"
      u"<div style='column-count:2'><span id=cols>x</span></div>"
      u"<div style='display:inline-block'><span id=ib>x</span></div>"
      u"<div style='float:left' id=fl float-atx=1>x</div><div style='float:left' id=fl2>x</div>"
      u"<div id=fixed style='width:120px'>x</div><div id=pct style='width:50%;max-width:40px'>x</div>"
      u"<div id=tbl style='width:100px'></div><div id=run style='position:running(header)'><b id=inrun>h</b></div>");
  EXPECT_TRUE(InPlainBodyFlow(d.ById(u"plain")));
  EXPECT_FALSE(InPlainBodyFlow(d.ById(u"clipped")));
  EXPECT_FALSE(InPlainBodyFlow(d.ById(u"cols")));
  EXPECT_FALSE(InPlainBodyFlow(d.ById(u"ib")));
  EXPECT_FALSE(InPlainBodyFlow(d.ById(u"fl")));
  // Both floats have the same style; the attribute alone tells them apart.
  EXPECT_TRUE(HasFloatAtxAttr(d.ById(u"fl")));
  EXPECT_FALSE(HasFloatAtxAttr(d.ById(u"fl2")));
  EXPECT_TRUE(HasFixedBlockWidth(d.ById(u"fixed")));
  // A percentage depends on the space around the box, so it is not a fixed width, even with a
  // max-width in pixels.
  EXPECT_FALSE(HasFixedBlockWidth(d.ById(u"pct")));
  EXPECT_TRUE(HasFixedBlockWidth(d.ById(u"tbl")));
  d.ById(u"tbl")->BaseStyle()->FDisplay = dsTable;  // only table classes keep it from the style pass
  EXPECT_FALSE(HasFixedBlockWidth(d.ById(u"tbl")));
  // A width in pixels ignores the 300 on offer.
  EXPECT_FLOAT_EQ(ElementMinLineWidth(d.ById(u"fixed"), 300), 120);
  EXPECT_FLOAT_EQ(ElementMinLineWidth(d.ById(u"pct"), 60), 30);   // 50% of 60
  // 50% of 300 is 150, which max-width cuts to 40. In the check before, 30 is below the cap and
  // stands.
  EXPECT_FLOAT_EQ(ElementMinLineWidth(d.ById(u"pct"), 300), 40);  // capped by max-width
  EXPECT_TRUE(IsInRunningElement(d.ById(u"inrun")));
  EXPECT_FALSE(IsInRunningElement(d.ById(u"plain")));
}

TEST(LineUtils, AbsoluteAncestorSplits) {
  TTestDocument d(
      u"<p id=plain>x</p><div style='position:fixed'><b id=fixed>y</b></div>"
      u"<div style='page-break-inside:avoid;position:relative'><div style='position:absolute'><b id=kept>z</b></div>"
      u"</div><div style='position:relative'><div style='position:absolute'><b id=split>w</b></div></div>");
  EXPECT_FALSE(AbsoluteAncestorSplits(d.ById(u"plain")));
  EXPECT_TRUE(AbsoluteAncestorSplits(d.ById(u"fixed")));
  // The absolute box itself is the same as in the "split" case. The difference is
  // page-break-inside:avoid on the relative block around it, so the search has to look beyond the
  // nearest absolute ancestor.
  EXPECT_FALSE(AbsoluteAncestorSplits(d.ById(u"kept")));
  EXPECT_TRUE(AbsoluteAncestorSplits(d.ById(u"split")));
}

TEST(LineUtils, LineBlockViews) {
  TTestDocument d(u"<p id=p style='white-space:nowrap'>a<br id=br><b id=blk style='display:block'>b</b></p>");
  TElement* p = d.ById(u"p");
  // Starts from an empty list, so the blocks created below are the paragraph's only ones.
  p->LineBlocks.Clear();
  THtLineBlock* r = p->LineBlocks.CreateBlock(p);
  r->Left = 10;
  r->Top = 20;
  r->LogicalWidth = 30;
  r->LogicalHeight = 5;
  // In horizontal text the far edges are sums: Right is 10 + 30 and Bottom is 20 + 5.
  const TRectF h = LineBlockRect(r);
  EXPECT_EQ(h.Left, 10);
  EXPECT_EQ(h.Bottom, 25);
  EXPECT_EQ(h.Right, 40);
  p->SetFlag(efVertical, true);
  const TRectF v = LineBlockRect(r);
  EXPECT_EQ(v.Left, 20);
  EXPECT_EQ(v.Top, 10);
  EXPECT_EQ(v.Right, 15);
  EXPECT_EQ(v.Bottom, 50);
  p->SetFlag(efVertical, false);
  r->Flags = {trfText, trfBreakBefore};
  EXPECT_EQ(LineBlockWhiteSpace(r), wsNowrap);
  // The break flag alone is not enough: white-space:nowrap, taken from the paragraph, forbids the
  // break.
  EXPECT_FALSE(LineBlockCanBreakBefore(r));
  THtLineBlock* br = p->LineBlocks.CreateBlock(d.ById(u"br"));
  br->Flags = {trfBreakBefore};
  // A line break element answers pre-line even inside a nowrap paragraph, so the same break flag
  // is honoured here.
  EXPECT_EQ(LineBlockWhiteSpace(br), wsPreLine);
  EXPECT_TRUE(LineBlockCanBreakBefore(br));
  THtLineBlock* blk = p->LineBlocks.CreateBlock(d.ById(u"blk"));
  blk->Flags = {trfBreakBefore};
  // Being a block does not exempt the element: it still gets nowrap from the paragraph and refuses
  // the break.
  EXPECT_EQ(LineBlockWhiteSpace(blk), wsNowrap);
  EXPECT_FALSE(LineBlockCanBreakBefore(blk));
  MarkHanging(r);
  // Hanging is stored as a negated width. A second negation would turn -30 back into 30, which is
  // why MarkHanging must leave a marked block alone.
  EXPECT_EQ(r->LogicalWidth, -30);
  EXPECT_TRUE(r->HangMark);
  MarkHanging(r);  // already hanging: left alone
  EXPECT_EQ(r->LogicalWidth, -30);
}

TEST(LineUtils, InlineSvgPayloads) {
  String out;
  // The leading escaped blank is dropped and the plus sign survives as it is, unlike in form
  // decoding, where it would become a space.
  EXPECT_TRUE(ExtractInlineSvg(u"%20%3Csvg%20xmlns='x'%3E+%3C/svg%3E", out));
  EXPECT_EQ(out, u"<svg xmlns='x'>+</svg>");
  // An XML declaration is enough to be accepted; the svg tag need not come first.
  EXPECT_TRUE(ExtractInlineSvg(u"%3C?xml version='1.0'?%3E", out));
  EXPECT_FALSE(ExtractInlineSvg(u"<svg></svg>", out));         // no escapes: not this kind
  EXPECT_FALSE(ExtractInlineSvg(u"iVBORw0KGgo%3D", out));       // a picture's bytes
  EXPECT_FALSE(ExtractInlineSvg(String(60, u'a') + u"%3Csvg", out));  // not in the first 48
}

TEST(LineUtils, DataUrlKeys) {
  const String a = u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk";
  const String key = DataUrlKey(a);
  EXPECT_EQ(key, DataUrlKey(a));
  EXPECT_EQ(key.substr(0, 5), u"data:");
  // The key is "data:", sixteen digest characters, a dash and the payload's length in decimal. The
  // length therefore starts at index 5 + 16 + 1 = 22.
  EXPECT_EQ(key.size(), 5 + 16 + 1 + std::to_string(a.size()).size());
  EXPECT_EQ(key.substr(22), platform::Utf8ToString(std::to_string(a.size())));
  // every length of tail (whole words and an odd unit) and a change in the last unit
  std::set<String> keys;
  // The length at the end of the key already separates payloads of different sizes. The altered
  // copy of the same size is what tests the digest, because there the suffixes are equal.
  for (size_t n = 0; n <= 17; ++n) {
    String p = a.substr(0, n);
    keys.insert(DataUrlKey(p));
    if (n) {
      p.back() = char16_t(p.back() + 1);
      keys.insert(DataUrlKey(p));
    }
  }
  // Eighteen lengths from 0 to 17, plus seventeen altered copies, since the empty payload has no
  // last unit to change. One collision would make the set smaller.
  EXPECT_EQ(keys.size(), 18u + 17u);
  // An empty payload still gets a full sixteen-character digest, and its length is written as 0.
  EXPECT_EQ(DataUrlKey(u""), u"data:" + DataUrlKey(u"").substr(5, 16) + u"-0");
  // pinned against a separate reference of the digest: an odd tail and two whole blocks
  EXPECT_EQ(DataUrlKey(u"abc"), u"data:5642FD9936E6AC82-3");
  EXPECT_EQ(DataUrlKey(u"PHN2ZyB4bWxucz0i"), u"data:AFB3CCC2292E8F8B-16");
}

}  // namespace
}  // namespace vyk::tests
