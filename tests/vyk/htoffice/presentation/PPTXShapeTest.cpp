// Presentation shapes: placeholder classes and the master placeholder they find, the
// level style chain a paragraph inherits through, text boxes, wrapping, hidden shapes,
// slide-number fields and symbol runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/presentation/PptxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::THtXMLNode;
using vyk::TLevelStyleChain;
using vyk::TPPTXShape;
using vyk::TPPTXSlide;

// These tests build a master, a layout and slides directly from XML in memory, without a zip
// package, and ask the shapes what they inherit. List styles carry a made-up "from" attribute
// naming their source. ChainOf collects the chain for a paragraph and joins those names, so an
// expected string such as "own,layoutTitle,default" shows both which sources were used and their
// order. Other tests check the placeholder class, wrapping, hidden flags, number fields and symbol
// runs through the same deck.
std::string U8(const String& S) { return platform::StringToUtf8(S); }

// A level-1 list style whose entry says where it comes from.
std::string List(const std::string& From, const std::string& Level = "1") {
  // Level is the number in the element name and counts from 1, while the functions under test take
  // levels from 0. A list for level "5" is found by asking for 4.
  return "<a:lstStyle><a:lvl" + Level + "pPr from=\"" + From + "\"/></a:lstStyle>";
}

// A shape with its placeholder (none when Ph is empty), non-visual attributes and body.
std::string Sp(const std::string& Ph, const std::string& Body, const std::string& CNvSpPr = "",
               const std::string& CNvPr = "") {
  // An empty Ph writes no placeholder element at all, which makes an ordinary shape and not a
  // placeholder without a type. The attribute arguments must start with a space.
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"" + CNvPr + "/><p:cNvSpPr" + CNvSpPr + "/><p:nvPr>" +
         (Ph.empty() ? "" : "<p:ph " + Ph + "/>") + "</p:nvPr></p:nvSpPr><p:spPr/>" + Body + "</p:sp>";
}

std::string Body(const std::string& Lists, const std::string& Paragraphs = "<a:p><a:r><a:t>x</a:t></a:r></a:p>",
                 const std::string& BodyPr = "<a:bodyPr/>") {
  return "<p:txBody>" + BodyPr + Lists + Paragraphs + "</p:txBody>";
}

// The styles have gaps on purpose: the body style has levels 1, 5 and 9, the others just level 1.
// The one font size here is the title's 1000, which is 10 pt.
const char* kTextStyles =
    "<p:txStyles><p:titleStyle><a:lvl1pPr from=\"titleStyle\"><a:defRPr sz=\"1000\"/></a:lvl1pPr>"
    "</p:titleStyle><p:bodyStyle><a:lvl1pPr from=\"bodyStyle\"/><a:lvl5pPr from=\"bodyStyle5\"/>"
    "<a:lvl9pPr from=\"bodyStyle9\"/></p:bodyStyle><p:otherStyle><a:lvl1pPr from=\"otherStyle\"/></p:otherStyle>"
    "</p:txStyles>";

// A master, a layout and slides built in memory, each part's shapes read in order.
struct TDeck {
  // Parts are built from the master down, because each one takes a plain pointer to its parent,
  // whose shapes have then been read already. Each slide's Index is its place in the list.
  TDeck(const std::string& MasterShapes, const std::string& LayoutShapes, const std::vector<std::string>& Slides) {
    // The presentation's default style has levels 1 and 5, so a chain for another level gets no
    // entry from it.
    Doc.DocumentXml = THtXMLNode::Create(platform::Utf8ToString(
        "<p:presentation" + kPptxNs +
        "><p:defaultTextStyle><a:lvl1pPr from=\"default\"><a:defRPr sz=\"1200\" b=\"1\"/></a:lvl1pPr>"
        "<a:lvl5pPr from=\"default5\"/></p:defaultTextStyle></p:presentation>"));
    Master = Part("sldMaster", MasterShapes, kTextStyles, nullptr);
    Layout = Part("sldLayout", LayoutShapes, "", Master.get());
    for (size_t i = 0; i < Slides.size(); ++i) {
      SlideParts.push_back(Part("sld", Slides[i], "", Layout.get()));
      SlideParts.back()->Index = int32_t(i);
    }
  }
  std::unique_ptr<TPPTXSlide> Part(const std::string& Tag, const std::string& Shapes, const std::string& Tail,
                                   TPPTXSlide* Parent) {
    auto part = std::make_unique<TPPTXSlide>(&Doc, u"p:");
    part->Xml = THtXMLNode::Create(platform::Utf8ToString("<p:" + Tag + kPptxNs + "><p:cSld><p:spTree>" + Shapes +
                                                          "</p:spTree></p:cSld>" + Tail + "</p:" + Tag + ">"));
    // The parent is linked before the shapes are read, so it is there for whatever the reading
    // looks up.
    part->Parent = Parent;
    part->ReadShapes();
    return part;
  }
  // These trees have no property elements of their own, so the first shape is index 0. The pointer
  // belongs to the slide and is good as long as the deck lives.
  TPPTXShape* SlideShape(size_t Slide = 0, int32_t Index = 0) { return SlideParts[Slide]->GetShape(Index); }
  // Declared first so that it is destroyed last: each part was given a pointer to it. The slides
  // are declared after the layout and master they point to and go before them.
  vyk::TPPTXDocument Doc;
  std::unique_ptr<TPPTXSlide> Master, Layout;
  std::vector<std::unique_ptr<TPPTXSlide>> SlideParts;
};

// Returns null for a shape without a text body or without a paragraph in it.
const THtXMLNode* FirstParagraph(const TPPTXShape* Shape) {
  const THtXMLNode* body = Shape->OwnNode(u"p:txBody");
  return body ? body->NodebyName(u"a:p") : nullptr;
}

// The "from" of every chain entry, nearest first.
std::string ChainOf(const TPPTXShape* Shape, int32_t Level = 0, bool TextBoxRule = true,
                    const THtXMLNode* Paragraph = nullptr) {
  // The chain holds plain pointers into the deck's XML, so the names are read while the deck is
  // alive.
  TLevelStyleChain chain;
  vyk::LevelStyleChain(Shape, Paragraph ? Paragraph : FirstParagraph(Shape), Level, TextBoxRule, chain);
  std::string out;
  for (int32_t i = 0; i < chain.Count; ++i) out += (out.empty() ? "" : ",") + U8(chain.Entries[i]->GetAttribute(u"from"));
  return out;
}

TEST(PPTXShape, ASlideTitleInheritsFiveLevelsInOrder) {
  // All three parts have a title placeholder with its own list, so each possible source adds one
  // entry and any missing or swapped one shows.
  TDeck deck(Sp("type=\"title\"", Body(List("masterTitle"))), Sp("type=\"title\"", Body(List("layoutTitle"))),
             {Sp("type=\"title\"", Body(List("own")))});
  EXPECT_EQ(ChainOf(deck.SlideShape()), "own,layoutTitle,masterTitle,titleStyle,default");
  // On the layout: its own, the master's placeholder, the master's style, the default.
  EXPECT_EQ(ChainOf(deck.Layout->GetShape(0)), "layoutTitle,masterTitle,titleStyle,default");
  // On the master the placeholder is itself and counts once.
  EXPECT_EQ(ChainOf(deck.Master->GetShape(0)), "masterTitle,titleStyle,default");
  // Nearer run defaults win: the title style's 10 pt over the default's 12 pt, the bold kept.
  vyk::TCSSStyleSet style;
  TLevelStyleChain chain;
  vyk::LevelStyleChain(deck.SlideShape(), FirstParagraph(deck.SlideShape()), 0, true, chain);
  vyk::ApplyRunDefaults(deck.SlideShape(), chain, style);
  EXPECT_EQ(U8(style.GetValue(u"font-size")), "10pt");
  EXPECT_EQ(U8(style.GetValue(u"font-weight")), "bold");
}

TEST(PPTXShape, PlaceholderClassesAndTheMasterPlaceholderTheyFind) {
  // The order matters, since the checks below name master shapes by index: title 0, dt 1, ftr 2,
  // sldNum 3, hdr 4, body 5.
  const std::string master = Sp("type=\"title\"", Body(List("masterTitle"))) + Sp("type=\"dt\"", Body("")) +
                             Sp("type=\"ftr\"", Body("")) + Sp("type=\"sldNum\"", Body("")) +
                             Sp("type=\"hdr\"", Body("")) + Sp("type=\"body\" idx=\"1\"", Body(List("masterBody")));
  TDeck deck(master, "", {Sp("idx=\"7\"", Body(List("own"))) + Sp("type=\"ctrTitle\"", Body("")) +
                          Sp("type=\"sldNum\"", Body("")) + Sp("", Body(""))});
  String type;
  // A placeholder with an index but no type is in class 2, the body class, and its type comes back
  // empty.
  EXPECT_EQ(vyk::PlaceholderClass(deck.SlideShape(0, 0), type), 2);
  EXPECT_EQ(U8(type), "");
  // The layout is empty, so there is no shape to inherit from. The master's body is still found by
  // class, which puts masterBody in the chain.
  EXPECT_EQ(deck.SlideShape(0, 0)->Inherited, nullptr);
  EXPECT_EQ(vyk::FindMasterPlaceholder(deck.Master.get(), 2, u""), deck.Master->GetShape(5));
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 0)), "own,masterBody,bodyStyle,default");
  // A ctrTitle is in class 1, as a title is, and so finds the master's plain title.
  EXPECT_EQ(vyk::PlaceholderClass(deck.SlideShape(0, 1), type), 1);
  EXPECT_EQ(vyk::FindMasterPlaceholder(deck.Master.get(), 1, type), deck.Master->GetShape(0));
  EXPECT_EQ(vyk::PlaceholderClass(deck.SlideShape(0, 2), type), 0);
  EXPECT_EQ(U8(type), "sldNum");
  // Class 0 is matched by the type name, which picks sldNum among the master's other small
  // placeholders.
  EXPECT_EQ(vyk::FindMasterPlaceholder(deck.Master.get(), 0, type), deck.Master->GetShape(3));
  // A shape that is no placeholder is in class 0 too, but its empty type must match nothing on the
  // master.
  EXPECT_EQ(vyk::PlaceholderClass(deck.SlideShape(0, 3), type), 0);
  EXPECT_EQ(vyk::FindMasterPlaceholder(deck.Master.get(), 0, u""), nullptr);
  EXPECT_EQ(vyk::FindMasterPlaceholder(nullptr, 1, u"title"), nullptr);
  // A placeholder inside a master group is found after the group itself.
  TDeck grouped("<p:grpSp>" + Sp("type=\"title\"", Body("")) + "</p:grpSp>" + Sp("type=\"title\"", Body("")), "",
                {""});
  // The search goes into a group before it moves on, so the title inside the first group wins over
  // the one that follows it.
  EXPECT_EQ(vyk::FindMasterPlaceholder(grouped.Master.get(), 1, u""), grouped.Master->GetShape(0)->Child(0));
}

TEST(PPTXShape, LevelsPickTheirOwnElements) {
  // A level past the last is brought down to 8. Text that is no number and a negative level both
  // count as 0.
  const std::string deep = "<a:p><a:pPr lvl=\"4\"/></a:p><a:p><a:pPr lvl=\"12\"/></a:p><a:p><a:pPr lvl=\"x\"/></a:p>"
                           "<a:p><a:pPr lvl=\"-2\"/></a:p>";
  TDeck deck("", "", {Sp("type=\"body\"", Body(List("own5", "5") + List("x", "2"), deep))});
  const THtXMLNode* body = deck.SlideShape()->OwnNode(u"p:txBody");
  std::vector<int32_t> levels;
  // Counts just the paragraphs, as the body also holds its properties and list styles.
  for (int32_t i = 0; i < body->Count(); ++i)
    if (body->GetNode(i)->Tag() == u"a:p")
      levels.push_back(vyk::ParagraphLevel(static_cast<const THtXMLNode*>(body->GetNode(i))));
  EXPECT_EQ(levels, (std::vector<int32_t>{4, 8, 0, 0}));
  EXPECT_EQ(U8(vyk::LevelPPrName(0)), "a:lvl1pPr");
  EXPECT_EQ(U8(vyk::LevelPPrName(8)), "a:lvl9pPr");
  EXPECT_EQ(ChainOf(deck.SlideShape(), 4), "own5,bodyStyle5,default5");
  // Neither the shape nor the default has a ninth level. Those sources are skipped, with no lower
  // level used in their place.
  EXPECT_EQ(ChainOf(deck.SlideShape(), 8), "bodyStyle9");
}

TEST(PPTXShape, ATableCellHasOnlyItsListStyleAndTheDefault) {
  const std::string frame =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody><a:bodyPr/>" +
      List("cell") + "<a:p/></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  // The master has a body list and the text styles have an otherStyle, so their absence from the
  // chain is a real result.
  TDeck deck(Sp("type=\"body\"", Body(List("masterBody"))), "", {frame});
  // The paragraph is fetched by its full path, because FirstParagraph looks in the shape's own
  // p:txBody and a table's text is in its cells.
  const THtXMLNode* paragraph =
      deck.SlideShape()->OwnNode(u"a:graphic/a:graphicData/a:tbl/a:tr/a:tc/a:txBody/a:p");
  ASSERT_NE(paragraph, nullptr);
  EXPECT_EQ(ChainOf(deck.SlideShape(), 0, true, paragraph), "cell,default");
}

TEST(PPTXShape, TextBoxesTakeTheDefaultBeforeTheOtherStyle) {
  // The flag counts as set for "1" and "true". The value "on" does not count, so that shape gets
  // the ordinary order.
  TDeck deck("", "", {Sp("", Body(List("box")), " txBox=\"1\"") + Sp("", Body(List("rect"))) +
                      Sp("", Body(List("true")), " txBox=\"true\"") + Sp("", Body(List("on")), " txBox=\"on\"")});
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 0)), "box,default,otherStyle");
  // With the rule switched off the same text box has the ordinary order, the other style before
  // the default.
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 0), 0, false), "box,otherStyle,default");
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 1)), "rect,otherStyle,default");
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 2)), "true,default,otherStyle");
  EXPECT_EQ(ChainOf(deck.SlideShape(0, 3)), "on,otherStyle,default");
  // Six entries at most.
  TLevelStyleChain chain;
  const auto node = THtXMLNode::Create(u"<a:lvl1pPr/>");
  // Eight entries are offered and the last two are dropped, so the count stays at six.
  for (int i = 0; i < 8; ++i) chain.Add(node.get());
  chain.Add(nullptr);
  EXPECT_EQ(chain.Count, 6);
}

TEST(PPTXShape, AttributesComeFromTheParagraphThenTheChain) {
  // The empty marL on the slide must not hide the master's value. An attribute that is there but
  // empty counts as not set.
  TDeck deck(Sp("type=\"body\"", Body("<a:lstStyle><a:lvl1pPr marL=\"5\" algn=\"r\"/></a:lstStyle>")), "",
             {Sp("type=\"body\"", Body("<a:lstStyle><a:lvl1pPr marL=\"\"/></a:lstStyle>"))});
  TLevelStyleChain chain;
  vyk::LevelStyleChain(deck.SlideShape(), FirstParagraph(deck.SlideShape()), 0, true, chain);
  const auto pPr = THtXMLNode::Create(u"<a:pPr algn=\"ctr\" marL=\"\"/>");
  // For algn the paragraph's own "ctr" wins over the master's "r". For marL both the paragraph and
  // the slide's list are empty, so the master's 5 is reached.
  EXPECT_EQ(U8(vyk::ChainAttribute(pPr.get(), chain, u"algn")), "ctr");
  EXPECT_EQ(U8(vyk::ChainAttribute(pPr.get(), chain, u"marL")), "5");
  // Without paragraph properties the search starts at the chain. An attribute found nowhere gives
  // an empty string.
  EXPECT_EQ(U8(vyk::ChainAttribute(nullptr, chain, u"algn")), "r");
  EXPECT_EQ(U8(vyk::ChainAttribute(nullptr, chain, u"indent")), "");
}

TEST(PPTXShape, ALayoutThatDoesNotWrapWinsOverTheShapesSquare) {
  // The first shape is a body placeholder and meets the layout's "none". The other two are no
  // placeholders, so their own value decides.
  TDeck deck("", Sp("type=\"body\"", Body("", "", "<a:bodyPr wrap=\"none\"/>")),
             {Sp("type=\"body\"", Body("", "", "<a:bodyPr wrap=\"square\"/>")) +
              Sp("", Body("", "", "<a:bodyPr wrap=\"square\"/>")) + Sp("", Body("", "", "<a:bodyPr wrap=\"none\"/>"))});
  EXPECT_TRUE(vyk::NoWrap(deck.SlideShape(0, 0)));
  EXPECT_FALSE(vyk::NoWrap(deck.SlideShape(0, 1)));
  EXPECT_TRUE(vyk::NoWrap(deck.SlideShape(0, 2)));
}

TEST(PPTXShape, HiddenIsExactlyOneOrTrue) {
  // The comparison is by case: "True" leaves the shape visible, as does a missing attribute.
  TDeck deck("", "", {Sp("", "", "", " hidden=\"1\"") + Sp("", "", "", " hidden=\"true\"") +
                      Sp("", "", "", " hidden=\"True\"") + Sp("", "")});
  EXPECT_TRUE(deck.SlideShape(0, 0)->IsHidden());
  EXPECT_TRUE(deck.SlideShape(0, 1)->IsHidden());
  EXPECT_FALSE(deck.SlideShape(0, 2)->IsHidden());
  EXPECT_FALSE(deck.SlideShape(0, 3)->IsHidden());
}

TEST(PPTXShape, SlideNumberFieldsCountFromTheFirstSlideNumber) {
  // Two empty slides come first so that the shape is on the slide with index 2.
  TDeck deck("", "", {"", "", Sp("", "")});
  deck.Doc.FirstSlideNumber = 0;
  TPPTXShape* shape = deck.SlideShape(2);
  const auto number = THtXMLNode::Create(u"<a:fld type=\"slidenum\"><a:t>9</a:t></a:fld>");
  const auto date = THtXMLNode::Create(u"<a:fld type=\"datetime1\"><a:t>today</a:t></a:fld>");
  String text = u"9";
  shape->FieldText(number.get(), text);
  EXPECT_EQ(U8(text), "9") << "no slide being rendered";
  // The number is that of the slide being written, not taken from the shape. Index 2 counted from
  // a first number of 0 gives 2.
  deck.Doc.CurrentSlide = deck.SlideParts[2].get();
  shape->FieldText(number.get(), text);
  EXPECT_EQ(U8(text), "2");
  text = u"today";
  // A field of another type keeps the text stored in the file.
  shape->FieldText(date.get(), text);
  EXPECT_EQ(U8(text), "today");
  // The pointer is cleared because the slide parts are destroyed before the document that holds
  // it.
  deck.Doc.CurrentSlide = nullptr;
}

TEST(PPTXShape, SymbolRunsKeepTheirFont) {
  TDeck deck("", "", {Sp("", "")});
  const auto sym = THtXMLNode::Create(u"<a:sym typeface=\"Wingdings\"/>");
  String html;
  // The escape takes exactly four hex digits, so the string is the symbol U+F0E0 followed by the
  // letter A.
  EXPECT_TRUE(deck.SlideShape()->SymbolText(sym.get(), String(u"\uF0E0A"), html));
  // The span with the symbol font covers just the symbol, written as its three UTF-8 bytes. The
  // ordinary letter stays outside and keeps the run's font.
  EXPECT_EQ(U8(html), "<span style=\"font-family:'Wingdings'\">\xEF\x83\xA0</span>A");
}

}  // namespace
}  // namespace tests::office
