// Footnote stories written as formatted runs over hand-made paragraph and character runs:
// the reference mark alone first, one span per paragraph, breaks between paragraphs,
// the direction of the first; the stories that decline and leave the body their cleaned
// text; the run state put back afterwards. And the corpus footnote beside LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

constexpr int32_t kFc = 0x800;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

// The main story, then the footnote stories, as one 16-bit piece at kFc; paragraph and
// character runs over CP ranges (0-based, both ends included).
class TRunNoteDocument : public vyk::TWordDocument {
 public:
  using vyk::TWordDocument::WriteFootnoteRuns;
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;

  TRunNoteDocument(const std::u16string& Main, const std::u16string& Notes) {
    FFib[0] = static_cast<uint8_t>(kWord97Ident);
    FFib[1] = static_cast<uint8_t>(kWord97Ident >> 8);
    FFibRgLw[3] = static_cast<int32_t>(Main.size());
    const std::u16string all = Main + Notes;
    FText.AddBlock(kFc, kFc + 2 * static_cast<int32_t>(all.size()) - 1, 0, all, false, 0,
                   static_cast<int32_t>(all.size()));
  }
  vyk::TWordParaStyle* Style(std::vector<vyk::TWordProperty> Props) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = Props;
    Styles.back()->MergedProps.Props = std::move(Props);
    return Styles.back().get();
  }
  void Para(int32_t First, int32_t Last, std::vector<vyk::TWordProperty> Props = {}) {
    FParaRuns.push_back({kFc + 2 * First, kFc + 2 * Last + 1, Style(std::move(Props))});
  }
  void Run(int32_t First, int32_t Last, std::vector<vyk::TWordProperty> Props = {}) {
    FCharRuns.push_back({kFc + 2 * First, kFc + 2 * Last + 1, Style(std::move(Props))});
  }
  // A footnote whose story is the CPs First..Last of the text (0-based).
  void Note(int32_t First, int32_t Last) {
    vyk::TWordFootnote note;
    note.TextFirst = First + 1;
    note.TextLast = Last + 1;
    note.Text = vyk::StripFootnoteText(FText.TextByCp(note.TextFirst, note.TextLast));
    FFootnotes.push_back(note);
  }
  // The footnote span after WriteFootnoteRuns, and its answer.
  std::string Write(int32_t Index, bool& Written) {
    std::unique_ptr<vyk::THtmlNode> root(vyk::THtmlNode::Create(platform::String()));
    vyk::THtmlNode* span = vyk::THtmlNode::Create(u"span");
    span->SetAttr(u"style", u"float:footnote");
    root->AddNode(span);
    Written = WriteFootnoteRuns(span, Index);
    return Utf8(root->InnerHTML());
  }
};

const vyk::TWordProperty kBold{0x0835, {1}};
const vyk::TWordProperty kBiDi{0x2441, {1}};

TEST(WordFootnoteRuns, TheMarkStandsAloneBeforeTheParagraphSpan) {
  // Main "Body\x02\r" (6), the story "\x02 Word\r" at 6..12: the mark a run of its own.
  TRunNoteDocument doc(u"Body\x02\r", u"\x02 Word\r");
  doc.Para(0, 5);
  doc.Para(6, 12);
  doc.Run(0, 5);
  doc.Run(6, 6);
  doc.Run(7, 12, {kBold});
  doc.Note(6, 12);
  bool written = false;
  EXPECT_EQ(doc.Write(0, written), "<span style=\"float:footnote;direction:ltr;overflow-wrap:break-word\">&#2;<span>"
                                   "<span style=\"font-weight:bold;\"> Word</span></span></span>");
  EXPECT_TRUE(written);
}

TEST(WordFootnoteRuns, TwoParagraphsGetABreakAndTheFirstDecidesTheDirection) {
  TRunNoteDocument doc(u"Body\x02\r", u"\x02 One\rTwo\r");
  doc.Para(0, 5);
  doc.Para(6, 11, {kBiDi});
  doc.Para(12, 15);
  doc.Run(0, 15);
  doc.Note(6, 15);
  bool written = false;
  EXPECT_EQ(doc.Write(0, written),
            "<span style=\"float:footnote;direction:rtl;overflow-wrap:break-word\">&#2;<span> One</span><br/><span>Two</span></span>");
  EXPECT_TRUE(written);
  // Only the mark goes with the mark count; doubled blanks keep their width.
  TRunNoteDocument blanks(u"Body\x02\r", u"\x02  a  b\r");
  blanks.Para(0, 5);
  blanks.Para(6, 13);
  blanks.Run(0, 13);
  blanks.Note(6, 13);
  EXPECT_EQ(blanks.Write(0, written),
            "<span style=\"float:footnote;direction:ltr;overflow-wrap:break-word\">&#2;<span> &nbsp;a &nbsp;b</span></span>");
}

TEST(WordFootnoteRuns, DeletedMarksJoinParagraphsAndSymbolsReplaceTheirText) {
  // The first paragraph's "One" and mark are deleted: no break before "Two", whose "w"
  // is a symbol run of U+F0E0.
  TRunNoteDocument doc(u"Body\x02\r", u"\x02 One\rTwo\r");
  doc.FHasDeletedRuns = true;
  doc.Para(0, 5);
  doc.Para(6, 11);
  doc.Para(12, 15);
  doc.Run(0, 7);
  doc.Run(8, 11, {{vyk::wsprm::kCFRMarkDel, {1}}});
  doc.Run(12, 12);
  doc.Run(13, 13, {{0x6A09, {0x28, 0, 0xE0, 0xF0}}});
  doc.Run(14, 15);
  doc.Note(6, 15);
  bool written = false;
  const std::string html = doc.Write(0, written);
  EXPECT_TRUE(written);
  EXPECT_EQ(html.find("One"), std::string::npos) << html;
  EXPECT_EQ(html.find("<br/>"), std::string::npos) << html;
  EXPECT_NE(html.find("T"), std::string::npos) << html;
  EXPECT_NE(html.find("\xEF\x83\xA0"), std::string::npos) << html;
  EXPECT_EQ(html.find("Two"), std::string::npos) << html;
  // Without tracking the deleted run is written, and the break stands.
  doc.FHasDeletedRuns = false;
  const std::string kept = doc.Write(0, written);
  EXPECT_NE(kept.find("One"), std::string::npos) << kept;
  EXPECT_NE(kept.find("<br/>"), std::string::npos) << kept;
}

TEST(WordFootnoteRuns, TheParagraphsSmallCapsAndSpacingReachItsRuns) {
  struct TCase {
    const char* What;
    vyk::TWordParaChars Chars;
    std::vector<vyk::TWordProperty> Run;
    const char* RunCss;
    const char* Expected;
  };
  const vyk::TWordParaChars smallCaps{u"", false, true, false};
  const vyk::TWordParaChars upper{u"", false, false, true};
  const vyk::TWordParaChars spaced{u"1.5pt", true, false, false};
  const TCase cases[] = {
      {"small capitals go to a plain run", smallCaps, {}, "", "font-variant:small-caps;"},
      {"a run that turns them off", smallCaps, {{0x083A, {0}}}, "", "text-transform:none;"},
      {"an upper-case run keeps its case", smallCaps, {}, "text-transform:uppercase", "text-transform:uppercase;"},
      {"upper case drops the run's variant", upper, {}, "font-variant:small-caps", ""},
      {"the spacing goes to a run without one", spaced, {}, "", "letter-spacing:1.5pt;"},
      {"a run that sets 0", spaced, {{0x8840, {0, 0}}}, "", ""},
      {"a run with its own", spaced, {}, "letter-spacing:3pt", "letter-spacing:3pt;"},
  };
  for (const TCase& c : cases) {
    vyk::TCSSStyleSet css;
    css.Parse(platform::Utf8ToString(c.RunCss));
    vyk::TWordPropertyList props;
    props.Props = c.Run;
    c.Chars.ApplyToRun(&props, css);
    EXPECT_EQ(Utf8(css.AsString()), c.Expected) << c.What;
  }
}

TEST(WordFootnoteRuns, StoriesTheRunsCannotHoldDecline) {
  struct TCase {
    const char* What;
    std::u16string Story;
    bool Written;
  };
  const TCase cases[] = {
      {"a plain story", u"\x02 text\r", true},
      {"one field", u"\x02 \x13 PAGE \x14" u"1\x15\r", true},
      {"a nested field", u"\x02 \x13 A \x13 B \x15\x14x\x15\r", false},
      {"a cell mark", u"\x02 a\x07\r", false},
      {"a drawn object", u"\x02 a\x08\r", false},
      {"a page break", u"\x02 a\x0C\r", false},
      {"a column break", u"\x02 a\x0E\r", false},
      {"a picture outside an instruction", u"\x02 a\x01\r", false},
      {"a paragraph mark inside a field", u"\x02 \x13 A \x14x\ry\x15\r", false},
      {"a field left open", u"\x02 \x13 A \x14x\r", false},
  };
  for (const TCase& c : cases) {
    TRunNoteDocument doc(u"Body\x02\r", c.Story);
    const int32_t last = 6 + static_cast<int32_t>(c.Story.size()) - 1;
    doc.Para(0, 5);
    doc.Para(6, last);
    doc.Run(0, last);
    doc.Note(6, last);
    bool written = true;
    const std::string html = doc.Write(0, written);
    EXPECT_EQ(written, c.Written) << c.What;
    if (!c.Written) {
      EXPECT_EQ(html, "<span style=\"float:footnote\"></span>") << c.What;
    }
  }
}

TEST(WordFootnoteRuns, StoriesThatAreNotWholeParagraphsDecline) {
  TRunNoteDocument doc(u"Body\x02\r", u"\x02 One\rTwo\r");
  doc.Para(0, 5);
  doc.Para(6, 11);
  doc.Para(12, 15);
  doc.Run(0, 15);
  bool written = true;
  // A story that starts inside a paragraph, one that ends inside one, a reversed one,
  // and an index past the footnotes.
  doc.Note(7, 15);
  doc.Note(6, 13);
  doc.Note(12, 11);
  for (int32_t i : {0, 1, 2, 3}) {
    EXPECT_EQ(doc.Write(i, written), "<span style=\"float:footnote\"></span>") << i;
    EXPECT_FALSE(written) << i;
  }
  // A table paragraph.
  TRunNoteDocument table(u"Body\x02\r", u"\x02 One\r");
  table.Para(0, 5);
  table.Para(6, 11, {{0x6649, {1, 0, 0, 0}}});
  table.Run(0, 11);
  table.Note(6, 11);
  table.Write(0, written);
  EXPECT_FALSE(written);
  // Without character runs.
  TRunNoteDocument bare(u"Body\x02\r", u"\x02 One\r");
  bare.Para(0, 5);
  bare.Para(6, 11);
  bare.Note(6, 11);
  bare.Write(0, written);
  EXPECT_FALSE(written);
}

TEST(WordFootnoteRuns, TheRunStatePutsBack) {
  TRunNoteDocument doc(u"Body\x02\r", u"\x02 \x13 PAGE \x14" u"1\x15\r");
  doc.Para(0, 5);
  doc.Para(6, 18);
  doc.Run(0, 18);
  doc.Note(6, 18);
  const vyk::TWordPropertyList outer;
  doc.FParaProps = &outer;
  doc.FFieldStack.push_back({});
  doc.FParaClass = u"c1";
  doc.FRunClass = u"r1";
  doc.FParaSerial = 77;
  doc.FInheritedBold = true;
  doc.FSuppressText = true;
  bool written = false;
  doc.Write(0, written);
  EXPECT_TRUE(written);
  EXPECT_EQ(doc.FParaProps, &outer);
  EXPECT_EQ(doc.FFieldStack.size(), 1u);
  EXPECT_EQ(Utf8(doc.FParaClass), "c1");
  EXPECT_EQ(Utf8(doc.FRunClass), "r1");
  EXPECT_EQ(doc.FParaSerial, 77);
  EXPECT_TRUE(doc.FInheritedBold);
  EXPECT_TRUE(doc.FSuppressText);
  EXPECT_EQ(doc.FNode, nullptr);
}

// footnote.doc beside LibreOffice's PDF text (tests/data/office/word/peers): LibreOffice
// sets the body "Test text" with the reference, then at the page's foot the footnote
// "TestFootnote" (and the endnote, which no footnote table holds). The reader writes
// the story's runs in the footnote span right after the body text before the
// reference, which the pager moves to the page's foot.
TEST(WordFootnoteRuns, TheCorpusFootnoteStandsAfterItsReferenceAsLibreOfficePlacesIt) {
  const std::filesystem::path file = CorpusDir() / "doc" / "document_footnote.doc";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  const std::string peer = ReadFileText(DataDir() / "office" / "word" / "peers" / "document_footnote.pdf.txt");
  const size_t body = peer.find("Test text");
  ASSERT_NE(body, std::string::npos) << peer;
  EXPECT_NE(peer.find("TestFootnote", body + 9), std::string::npos) << peer;
  vyk::TWordDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(file.string()));
  ASSERT_EQ(doc.FFootnotes.size(), 1u);
  const std::string html = Utf8(doc.GetHTML());
  const size_t note = html.find("<span style=\"float:footnote;direction:ltr;overflow-wrap:break-word\">&#2;<span class=");
  ASSERT_NE(note, std::string::npos) << html;
  EXPECT_NE(html.rfind("Test text</span>", note), std::string::npos) << html;
  const size_t text = html.find("TestFootnote", note);
  ASSERT_NE(text, std::string::npos) << html;
  EXPECT_LT(text, html.find("</span></span></span>", note)) << html;
}

}  // namespace
}  // namespace tests::word
