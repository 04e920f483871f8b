// The Word reader's style sheet: the page box, the running boxes, the counters, the tab
// model, the document CSS and classes and the list-marker rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using vyk::TLVLF;
using vyk::TWordDocument;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

const std::string kHead =
    ".pageheader {position: running(heading); font-size: 10px; left: 0%; width: 100%; box-sizing:border-box }\r\n"
    ".pagefooter {position: running(footer); font-size: 10px; left: 0%; width: 100%; box-sizing:border-box}\r\n"
    ".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}\r\n"
    "@media print {.docheader, .docfooter {display: none}}";
const std::string kScreen =
    "@media screen {.pageheader, .pagefooter {display: none}}  div {tab-interval: 48px} span {white-space: pre-wrap} "
    "h1,h2,h3,h4,h5 {margin:0}";

// A document as the section reader leaves it without sections: 16 px margins.
TEST(WordPageCss, TheWholeTextInOrder) {
  TWordDocument doc;
  doc.FPageWidthPx = 794;
  doc.FPageHeightPx = 1123;
  EXPECT_EQ(Utf8(doc.GetStyles()), ".part {color: black; background: white} @page {size: A4 portrait; margin: 16px 16px 16px "
                                   "16px}" + kHead + kScreen + " }");
  // With the style indexer (not in text mode) the document CSS and the classes follow.
  doc.FStyleIndexer = std::make_unique<vyk::TStyleIndexer>();
  doc.FDocCss = u"p {margin: 0px}";
  const platform::String cls = doc.FStyleIndexer->AddStyle(u"color: red", u"");
  const std::string styles = Utf8(doc.GetStyles());
  const std::string tail = "\r\np {margin: 0px}" + Utf8(doc.FStyleIndexer->AsCSS());
  ASSERT_FALSE(cls.empty());
  EXPECT_NE(doc.FStyleIndexer->AsCSS().find(cls), platform::String::npos);
  ASSERT_GE(styles.size(), tail.size());
  EXPECT_EQ(styles.substr(styles.size() - tail.size()), tail);
  EXPECT_EQ(styles.find(kScreen + " }\r\n"), styles.size() - tail.size() - kScreen.size() - 2);
}

TEST(WordPageCss, PageSizeMarginsAndStacking) {
  TWordDocument doc;
  doc.FPageWidthPx = 700;
  doc.FPageHeightPx = 900.4f;
  // Left, top, right, bottom as read; the rule gives top, right, bottom, left.
  doc.FMarginsPx = {10, 20, 30, 40};
  doc.FHasBackShapes = true;
  const std::string styles = Utf8(doc.GetStyles());
  EXPECT_EQ(styles.substr(0, styles.find(kHead)),
            ".part {color: black; background: white; z-index: 0; isolation: isolate} @page {size: 700px 900px; margin: "
            "20px 30px 40px 10px}");
  EXPECT_EQ(styles.find("background: transparent"), std::string::npos);
  doc.FHasBackShapes = false;
  doc.FPageWidthPx = 1123;
  doc.FPageHeightPx = 794;
  EXPECT_EQ(Utf8(doc.GetStyles()).find(".part {color: black; background: white} @page {size: A4 landscape;"), 0u);
}

TEST(WordPageCss, RunningBoxesMakeThePrintedPartTransparent) {
  const std::string rule = kHead + " @media print {.part {background: transparent}}" + kScreen;
  for (int which = 0; which < 2; ++which) {
    TWordDocument doc;
    auto* box = new vyk::TWordPageHeaderFooter(&doc);
    box->PageType = vyk::THtHeaderFooterPageType::hfpDefault;
    (which == 0 ? doc.FHeaders : doc.FFooters).Add(box);
    EXPECT_NE(Utf8(doc.GetStyles()).find(rule), std::string::npos) << which;
  }
}

TEST(WordPageCss, TheTabModel) {
  const std::string common =
      " h1,h2,h3,h4,h5,h6,li,td,th {tab-interval: %} div,p,h1,h2,h3,h4,h5,h6,li,td,th {tab-origin: 0px} "
      "div,p,h1,h2,h3,h4,h5,h6,li,td,th {tab-wrap: 0px} }";
  const auto with = [&](const std::string& Interval) {
    std::string s = common;
    s.replace(s.find('%'), 1, Interval);
    return s;
  };
  struct TCase {
    bool HasTabs;
    int32_t Twips;
    std::string End;
  };
  const TCase cases[] = {
      {false, 567, kScreen + " }"},
      {true, 0, kScreen + with("48px")},
      {true, 720, kScreen + with("48px")},
      {true, 567, kScreen + " div {tab-interval: 37.8px}" + with("37.8px")},
      {true, 1000, kScreen + " div {tab-interval: 66.67px}" + with("66.67px")},
  };
  for (const TCase& c : cases) {
    TWordDocument doc;
    doc.FHasTabs = c.HasTabs;
    doc.FDefaultTabTwips = c.Twips;
    const std::string styles = Utf8(doc.GetStyles());
    ASSERT_GE(styles.size(), c.End.size());
    EXPECT_EQ(styles.substr(styles.size() - c.End.size()), c.End) << c.Twips;
  }
}

TLVLF Level(std::u16string Text, uint8_t Nfc) {
  TLVLF lvl;
  lvl.Text = std::move(Text);
  lvl.Lvlf[4] = Nfc;
  return lvl;
}

// The marker rules, after the document CSS.
std::string Markers(TWordDocument& Doc) {
  Doc.FStyleIndexer = std::make_unique<vyk::TStyleIndexer>();
  Doc.FDocCss = u"DOC";
  const std::string styles = Utf8(Doc.GetStyles());
  return styles.substr(styles.find("DOC") + 3);
}

TEST(WordPageCss, ListMarkerContent) {
  struct TCase {
    std::u16string Text;
    uint8_t Nfc;
    std::string Content;
  };
  const TCase cases[] = {
      {std::u16string(1, u'\0') + u".)", 0, "counter(list-item, decimal)\".)\""},
      {u"(" + std::u16string(1, u'\0') + u")", 4, "\"(\"counter(list-item, lower-alpha)\")\""},
      {std::u16string(1, u'\0') + u"." + std::u16string(1, u'\1'), 0, "attr(num)"},
      {u"Item", 0, "\"Item\""},
      // A quote or a brace of the number text stays inside its CSS string.
      {u"\"}" + std::u16string(1, u'\0'), 0, "\"\\22 }\"counter(list-item, decimal)"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Utf8(TWordDocument::ListMarkerContent(Level(c.Text, c.Nfc))), c.Content) << c.Content;
  // Only the first 64 characters count: a second placeholder past them is not seen.
  std::u16string longText(1, u'\0');
  longText += std::u16string(70, u'x') + std::u16string(1, u'\1');
  EXPECT_EQ(Utf8(TWordDocument::ListMarkerContent(Level(longText, 0))),
            "counter(list-item, decimal)\"" + std::string(63, 'x') + "\"");
}

TEST(WordPageCss, OneMarkerRulePerOverrideAndLevel) {
  TWordDocument doc;
  const std::u16string p0(1, u'\0');
  // A simple list (one level) and a nine-level list.
  doc.FLists.resize(2);
  doc.FLists[0].Lstf[26] = 1;
  doc.FListLevels.push_back(Level(u"-x-", 23));
  for (int i = 0; i < 9; ++i) doc.FListLevels.push_back(Level(i == 0 ? p0 + u".)" : i == 1 ? p0 + u"." : u"", 0));
  doc.FListLevels[3] = Level(p0 + u"." + std::u16string(1, u'\2'), 0);
  // Two characters: a placeholder and a parenthesis need a rule, a tab or a full stop not.
  doc.FListLevels[5] = Level(p0 + u")", 4);
  doc.FListLevels[6] = Level(p0 + u"\t", 0);
  // A placeholder alone (numbered headings' "%1") needs one, or the marker gains a full
  // stop; a literal character alone does not.
  doc.FListLevels[8] = Level(p0, 0);
  doc.FListLevels[9] = Level(u"x", 0);
  doc.FListOverrides.resize(3);
  // Override 1: the second list; its levels sit after the simple list's one.
  doc.FListOverrides[0].List = &doc.FLists[1];
  // Override 2: an own level 1 entry; an entry without formatting hides level 0.
  doc.FListOverrides[1].List = &doc.FLists[1];
  doc.FListOverrides[1].Levels.resize(2);
  doc.FListOverrides[1].Levels[0].Level = 0;
  doc.FListOverrides[1].Levels[1].Level = 1;
  doc.FListOverrides[1].Levels[1].Formatting = true;
  doc.FListOverrides[1].Levels[1].Lvl = Level(u"[" + p0 + u"]", 2);
  // Override 3: its list is unknown, so the levels are taken from the table's start.
  doc.FListOverrides[2].List = nullptr;
  EXPECT_EQ(Markers(doc),
            ".lfm1_0 li::marker {content:counter(list-item, decimal)\".)\"}"
            ".lfm1_2 li::marker {content:attr(num)}"
            ".lfm1_4 li::marker {content:counter(list-item, lower-alpha)\")\"}"
            ".lfm1_7 li::marker {content:counter(list-item, decimal)}"
            ".lfm2_1 li::marker {content:\"[\"counter(list-item, lower-roman)\"]\"}"
            ".lfm2_2 li::marker {content:attr(num)}"
            ".lfm2_4 li::marker {content:counter(list-item, lower-alpha)\")\"}"
            ".lfm2_7 li::marker {content:counter(list-item, decimal)}"
            ".lfm3_0 li::marker {content:\"-x-\"}"
            ".lfm3_1 li::marker {content:counter(list-item, decimal)\".)\"}"
            ".lfm3_3 li::marker {content:attr(num)}"
            ".lfm3_5 li::marker {content:counter(list-item, lower-alpha)\")\"}"
            ".lfm3_8 li::marker {content:counter(list-item, decimal)}");
}

TEST(WordPageCss, TheFileKeepsItsDocumentCssAfterThePageRules) {
  TWordFileBuilder b;
  auto doc = std::make_unique<TWordDocument>();
  doc->LoadFromBytes(b.Build());
  const std::string styles = Utf8(doc->GetStyles());
  EXPECT_EQ(styles.find(".part {color: black; background: white} @page {size: "), 0u);
  EXPECT_NE(styles.find(kScreen + " }\r\n" + Utf8(doc->FDocCss)), std::string::npos);
}

}  // namespace
}  // namespace tests::word
