// Style resolution over hand-made style sheets: the chain with its bound, what a
// paragraph takes from Normal, the 10-point default, the huge PAPX of the Data stream
// and the list items' combined classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using vyk::TWordProperty;
using vyk::TWordPropertyList;

class TStyleDocument : public vyk::TWordDocument {
 public:
  explicit TStyleDocument(uint16_t Ident = kWord97Ident) {
    FFib[0] = static_cast<uint8_t>(Ident);
    FFib[1] = static_cast<uint8_t>(Ident >> 8);
  }
  // A style with sti, stk (1 paragraph, 2 character), base (-1 none) and properties.
  void AddStyle(uint16_t Sti, uint8_t Stk, int32_t Base, std::vector<TWordProperty> Props) {
    vyk::TWordStyleItem& s = FStyleSheet.Styles.emplace_back();
    const uint32_t base = Base < 0 ? 0x0FFF : static_cast<uint32_t>(Base);
    s.Base[0] = static_cast<uint8_t>(Sti);
    s.Base[1] = static_cast<uint8_t>(Sti >> 8);
    s.Base[2] = static_cast<uint8_t>(Stk | (base & 0x0F) << 4);
    s.Base[3] = static_cast<uint8_t>(base >> 4);
    s.Props.Props = std::move(Props);
  }
  void SetData(std::vector<uint8_t> B) { FDataStream = std::make_unique<platform::TMemoryStream>(std::move(B)); }
};

std::string Codes(const TWordPropertyList& L) {
  std::string s;
  for (const TWordProperty& p : L.Props) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%04x", s.empty() ? "" : " ", p.Sprm);
    s += buf;
  }
  return s;
}

TWordPropertyList Own(uint16_t Istd, std::vector<TWordProperty> Props) {
  TWordPropertyList l = List(std::move(Props));
  l.Istd = Istd;
  return l;
}

// Normal's paragraph properties apply as Word applies them: a document whose
// justification lives in Normal (document_o_kurs.doc) came out ragged when only
// Normal's characters, right-to-left flag and spacing were taken.
TEST(WordStyleResolve, StyleBasedOnNormalTakesAllOfNormalsProperties) {
  TStyleDocument doc;
  // Normal: alignment, left indent, a border, bold, 12pt, right to left, spacing after
  // and line spacing.
  doc.AddStyle(0, 1, -1,
               {Byte(0x2403, 1), Word(0x840F, 720), {0x6424, {1, 2, 3, 4}}, Byte(0x0835, 1), Word(0x4A43, 24),
                Byte(0x2441, 1), Word(0xA414, 200), {0x6412, {240, 0, 1, 0}}});
  doc.AddStyle(1, 1, 0, {Byte(0x0836, 1), Byte(0x2403, 2)});
  TWordPropertyList target;
  doc.ResolveParaProps(Own(1, {Word(0x840E, 100)}), target);
  // Normal in its order, then the style and the own list on top.
  EXPECT_EQ(Codes(target), "2403 840f 6424 0835 4a43 2441 a414 6412 0836 2403 840e");
  EXPECT_EQ(target.Istd, 1);
  // The style's alignment wins over Normal's.
  EXPECT_EQ(target.Find(0x2403)->Byte(0), 2);
  // Normal itself: its own list comes from the paragraph, not the chain.
  TWordPropertyList normal;
  doc.ResolveParaProps(Own(0, {}), normal);
  EXPECT_EQ(Codes(normal), "2403 840f 6424 0835 4a43 2441 a414 6412");
  // A style not based on Normal takes none of it.
  doc.AddStyle(2, 1, -1, {Byte(0x0837, 1)});
  TWordPropertyList apart;
  doc.ResolveParaProps(Own(2, {}), apart);
  EXPECT_EQ(Codes(apart), "0837");
}

TEST(WordStyleResolve, ChainBackToAnEarlierStyleStopsWithinSixStyles) {
  TStyleDocument doc;
  doc.AddStyle(0, 1, -1, {Word(0x4A43, 22)});
  doc.AddStyle(1, 1, 2, {Byte(0x0835, 1)});
  doc.AddStyle(2, 1, 1, {Byte(0x0836, 1)});
  doc.AddStyle(3, 1, 3, {Byte(0x0837, 1)});
  TWordPropertyList loop;
  doc.ResolveParaProps(Own(1, {}), loop);
  EXPECT_EQ(Codes(loop), "0836 0835 0836 0835 0836 0835");
  TWordPropertyList self;
  doc.ResolveParaProps(Own(3, {}), self);
  EXPECT_EQ(Codes(self), "0837");
  // An index past the sheet adds nothing.
  TWordPropertyList stray;
  doc.ResolveParaProps(Own(40, {Byte(0x2403, 1)}), stray);
  EXPECT_EQ(Codes(stray), "2403");
}

TEST(WordStyleResolve, Word97NormalWithoutSizeGivesTenPointsAtTheLowestPrecedence) {
  TStyleDocument doc;
  doc.AddStyle(0, 1, -1, {Byte(0x0835, 1)});
  doc.AddStyle(1, 1, -1, {Byte(0x0836, 1)});
  EXPECT_TRUE(doc.DefaultSize10Applies());
  EXPECT_EQ(doc.DefaultFontSizeHps(), 20);
  TWordPropertyList normal;
  doc.ResolveParaProps(Own(0, {Word(0x4A43, 30)}), normal);
  EXPECT_EQ(Codes(normal), "0835 4a43 4a43");
  EXPECT_EQ(normal.Props[1].AsWord(), 20);
  EXPECT_EQ(normal.Find(0x4A43)->AsWord(), 30);
  // A chain that does not reach Normal takes the size alone.
  TWordPropertyList other;
  doc.ResolveParaProps(Own(1, {}), other);
  EXPECT_EQ(Codes(other), "4a43 0836");
  EXPECT_EQ(other.Props[0].AsWord(), 20);

  TStyleDocument word95(0xA5DC);
  word95.AddStyle(0, 1, -1, {Byte(0x0835, 1)});
  EXPECT_FALSE(word95.DefaultSize10Applies());
  EXPECT_EQ(word95.DefaultFontSizeHps(), 0);
  TWordPropertyList old;
  word95.ResolveParaProps(Own(0, {}), old);
  EXPECT_EQ(Codes(old), "0835");
}

TEST(WordStyleResolve, DefaultSizeComesFromTheFirstNormalStyle) {
  TStyleDocument doc;
  doc.AddStyle(5, 1, -1, {Word(0x4A43, 40)});
  doc.AddStyle(0, 2, -1, {Word(0x4A43, 36)});  // a character style with Sti 0
  doc.AddStyle(0, 1, -1, {Word(0x4A43, 22)});
  doc.AddStyle(0, 1, -1, {Word(0x4A43, 30)});
  EXPECT_EQ(doc.DefaultFontSizeHps(), 22);
  EXPECT_FALSE(doc.DefaultSize10Applies());
  TStyleDocument none;
  EXPECT_EQ(none.DefaultFontSizeHps(), 0);
  EXPECT_FALSE(none.DefaultSize10Applies());
}

TEST(WordStyleResolve, HugePapxKeepsOnlyTheDataStreamProperties) {
  TStyleDocument doc;
  doc.AddStyle(0, 1, -1, {Byte(0x0835, 1), Word(0xA414, 200)});
  // At offset 4: a length of 3 and sprmPJc 2.
  doc.SetData({9, 9, 9, 9, 3, 0, 0x03, 0x24, 2});
  TWordPropertyList target;
  doc.ResolveParaProps(Own(0, {{0x6646, {4, 0, 0, 0}}, Byte(0x2403, 1)}), target);
  EXPECT_EQ(Codes(target), "2403");
  EXPECT_EQ(target.Props[0].Byte(0), 2);
  // An offset past the stream gives no properties; a length past it only what is there.
  TWordPropertyList outside;
  doc.ResolveParaProps(Own(0, {{0x6646, {8, 0, 0, 0}}}), outside);
  EXPECT_TRUE(outside.Props.empty());
  doc.SetData({0x70, 0, 0x03, 0x24, 1});
  TWordPropertyList longer;
  doc.ResolveParaProps(Own(0, {{0x6646, {0, 0, 0, 0}}}), longer);
  EXPECT_EQ(Codes(longer), "2403");
}

TEST(WordStyleResolve, ListItemClasses) {
  TStyleDocument doc;
  doc.FStyleIndexer = std::make_unique<vyk::TStyleIndexer>();
  std::unique_ptr<vyk::THtmlNode> li(vyk::THtmlNode::Create(u"li"));
  li->SetAttr(u"class", u"p1");
  doc.FParaSerial = 7;
  doc.SetListItemClass(li.get(), u"f3");
  EXPECT_EQ(Utf8(li->GetAttribute(u"class")), "p1 f3");
  EXPECT_TRUE(doc.FParaClass.empty());
  EXPECT_EQ(doc.FLabelPara, li.get());
  EXPECT_EQ(doc.FLabelSerial, 7);
  EXPECT_FALSE(doc.IsLabelClassStale(li.get()));

  // Two font classes combine; the old class is remembered and goes stale with a new run.
  vyk::TCSSStyleSet a, b;
  a.SetValue(u"font-size", u"12pt");
  b.SetValue(u"font-size", u"9pt");
  const platform::String big = doc.FStyleIndexer->FontClass(a);
  const platform::String small = doc.FStyleIndexer->FontClass(b);
  li->SetAttr(u"class", big);
  doc.SetListItemClass(li.get(), small);
  const platform::String combined = li->GetAttribute(u"class");
  EXPECT_FALSE(combined.empty());
  EXPECT_NE(combined, big);
  EXPECT_EQ(doc.FParaClass, big);
  EXPECT_FALSE(doc.IsLabelClassStale(li.get()));
  doc.FParaSerial = 8;
  EXPECT_TRUE(doc.IsLabelClassStale(li.get()));
  std::unique_ptr<vyk::THtmlNode> other(vyk::THtmlNode::Create(u"li"));
  EXPECT_FALSE(doc.IsLabelClassStale(other.get()));

  doc.ResetListItemClass(li.get(), big, u"");
  EXPECT_EQ(li->GetAttribute(u"class"), big);
  EXPECT_EQ(doc.FLabelPara, nullptr);
  EXPECT_TRUE(doc.FParaClass.empty());

  // The label span and one more child.
  vyk::THtmlNode* label = vyk::THtmlNode::Create(u"span");
  li->AddNode(label);
  doc.FLabelSpan = label;
  EXPECT_FALSE(doc.IsLabelOnlyChild(li.get()));
  li->AddNode(vyk::THtmlNode::Create(u"span"));
  EXPECT_TRUE(doc.IsLabelOnlyChild(li.get()));
  li->AddNode(vyk::THtmlNode::Create(u"span"));
  EXPECT_FALSE(doc.IsLabelOnlyChild(li.get()));
}

}  // namespace
}  // namespace tests::word
