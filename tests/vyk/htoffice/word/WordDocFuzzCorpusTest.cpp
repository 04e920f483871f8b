// Replays the Word reader's fuzz corpus (scripts/generate/word_doc_fuzz_corpus.py)
// through the fuzz target's own entry, and checks that the seeds reach the paths they
// were written for.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fuzz/WordDocFuzzEntry.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "tests/support/TestSupport.h"

namespace tests::word {
namespace {

std::unique_ptr<vyk::TWordDocument> LoadSeed(const std::string& Name, bool TextMode = false) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "doc" / Name);
  auto doc = std::make_unique<vyk::TWordDocument>();
  doc->SetTextMode(TextMode);
  doc->LoadFromBytes(std::vector<uint8_t>(seed.begin(), seed.end()));
  return doc;
}

TEST(WordDocFuzzCorpus, EveryInputKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "doc", fuzz::WordDocForFuzzing), 16);
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheReader) {
  const auto runs = LoadSeed("runs");
  EXPECT_EQ(runs->FCharRuns.size(), 4u);
  EXPECT_EQ(runs->FParaRuns.size(), 2u);
  EXPECT_TRUE(runs->FHasDeletedRuns);
  EXPECT_EQ(runs->FParaRuns[1].Props->DirectProps.Istd, 9);
  EXPECT_EQ(LoadSeed("zero-table")->FCharRuns.size(), 1u);
  const auto sprms = LoadSeed("table-sprms");
  ASSERT_EQ(sprms->FCharRuns.size(), 2u);
  ASSERT_NE(sprms->FCharRuns[0].Props->DirectProps.TableDef(), nullptr);
  // 271 bytes claimed in a grpprl of 44: the operand is the 40 zeros the count leaves.
  EXPECT_EQ(sprms->FCharRuns[0].Props->DirectProps.TableDef()->Operand.size(), 40u);
  const vyk::TWordProperty* tabs = sprms->FCharRuns[1].Props->DirectProps.Find(0xC615);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->Operand.size(), 12u);
  // Pages outside the stream are passed over; a grpprl of no bytes at the page's end is an empty exception.
  const auto lying = LoadSeed("lying-pages");
  ASSERT_EQ(lying->FCharRuns.size(), 1u);
  EXPECT_TRUE(lying->FCharRuns[0].Props->DirectProps.Props.empty());
  EXPECT_TRUE(lying->FParaRuns.empty());
  EXPECT_EQ(LoadSeed("lcb-past-stream")->FCharRuns.size(), 1u);
  EXPECT_TRUE(LoadSeed("crun-past-page")->FCharRuns.empty());
  EXPECT_EQ(LoadSeed("dop")->FDefaultTabTwips, 720);
  EXPECT_THROW(LoadSeed("encrypted"), vyk::EHtOfficeFileEncrypted);
  EXPECT_TRUE(LoadSeed("word95")->IsWord95());
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("word2")->GetHTML()), "<p>A<br>B</p><p>C&lt;&amp;&gt;</p>");
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("word2-reversed", true)->AsText(nullptr)), " ");
  EXPECT_THROW(LoadSeed("no-word-stream"), vyk::EHtOfficeFileCorrupted);
}

TEST(WordDocFuzzCorpus, TheSeedsReachThePieceTableAndTheWord95Model) {
  // "Hello"; a reversed piece gives no block, one past the stream an empty one; of the
  // pieces that each claim the whole stream the first takes what the stream's size
  // leaves, and the others are not read.
  const auto lying = LoadSeed("lying-pcdt", true);
  ASSERT_EQ(lying->FText.Blocks.size(), 3u);
  EXPECT_EQ(platform::StringToUtf8(lying->FText.First->Text), "Hello");
  EXPECT_TRUE(lying->FText.First->Next->Text.empty());
  EXPECT_EQ(lying->FText.Last->Length, static_cast<int32_t>(lying->FWordStream->Size()) - 5 - 7);
  // Without paragraph pages the pieces' text stands in paragraphs of the Normal style:
  // no character of the text is lost.
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("lying-pcdt")->GetHTML()),
            "<div class=\"part docbody\"><div>HelloHello</div></div>");
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("lying-pcdt")->AsText(nullptr)).substr(0, 6), "Hello ");
  EXPECT_TRUE(LoadSeed("pcdt-lcb-past-clx", true)->FText.Blocks.empty());
  // A charset-204 font reads in 1251, a charset-128 one and a run without a font in 1252.
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("word95-model", true)->AsText(nullptr)),
            "\u0410\u0411\u00C0\u00C1\u00C0\u00C1 ");
  // Style 1 has the Cyrillic font; style 2, based on it in a loop, resolves to none.
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("word95-style-loop", true)->AsText(nullptr)), "\u0410\u0411\u00C0\u00C1 ");
  // The corpus seeds reach the body conversion: paragraphs, and cells of table paragraphs.
  const std::string table = platform::StringToUtf8(LoadSeed("corpus-simple-table")->GetHTML());
  // Each paragraph and cell takes the Normal style's font as its class and that font's
  // line height; the row's padding and borders go on each cell, its widths into the columns.
  EXPECT_NE(table.find("<div class=\"part docbody\"><doc-section size=\"816px 1056px\"></doc-section><div class=\"f0\" "
                       "style=\"line-height:15.36px;\">"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<table style=\"min-width:590.4px;margin-left:-7.2px;\"><tr><td class=\"f0\" style=\"padding-top:0px;"
                       "padding-right:7.2px;padding-bottom:0px;padding-left:7.2px;border-top:solid .5pt;"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("border-right:solid .5pt;line-height:15.36px;\">Cell 1,1</td>\r\n<td class=\"f0\""),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("</tr><col width=\"196.8\"/><col width=\"196.8\"/><col width=\"196.8\"/></table>"), std::string::npos)
      << table;
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheStyleSheetAndTheListTables) {
  // Normal, the loop 1-2, the self-based 3, an empty slot and the style whose UPX lies;
  // the STD longer than the sheet ends the walk before it.
  const auto styles = LoadSeed("style-sheet-lies");
  ASSERT_EQ(styles->FStyleSheet.Styles.size(), 6u);
  EXPECT_EQ(platform::StringToUtf8(styles->FStyleSheet.Styles[3].Name), "Self");
  EXPECT_TRUE(styles->FStyleSheet.Styles[4].Name.empty());
  EXPECT_TRUE(styles->FStyleSheet.Styles[5].Props.Props.empty());
  EXPECT_EQ(styles->DefaultFontSizeHps(), 24);
  ASSERT_EQ(styles->FParaRuns.size(), 3u);
  // Six styles of the loop, then Normal's size below them.
  const vyk::TWordPropertyList& loop = styles->FParaRuns[0].Props->MergedProps;
  EXPECT_EQ(loop.Props.size(), 6u);
  EXPECT_EQ(styles->FParaRuns[1].Props->MergedProps.Props.size(), 1u);
  const auto lists = LoadSeed("list-tables-huge");
  EXPECT_EQ(lists->FLists.size(), 2u);
  EXPECT_EQ(lists->FListLevels.size(), 10u);
  ASSERT_EQ(lists->FListOverrides.size(), 1u);
  ASSERT_EQ(lists->FListOverrides[0].Levels.size(), 1u);
  EXPECT_EQ(lists->FListOverrides[0].Levels[0].Level, 2);
  // Its own level's text claims 65535 characters; the stream holds none.
  EXPECT_TRUE(lists->FListOverrides[0].Levels[0].Lvl.Text.empty());
  EXPECT_EQ(lists->FListOverrides[0].Levels[0].Lvl.StartAt(), 12);
}

int Count(const std::string& S, const std::string& Part) {
  int n = 0;
  for (size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + 1)) ++n;
  return n;
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheListWriter) {
  const auto levels = LoadSeed("list-levels");
  const std::string html = platform::StringToUtf8(levels->GetHTML());
  // Levels 9, 10, 11 and 255 are items without a definition; ilfo 0xFFFF is override 1.
  EXPECT_EQ(Count(html, "<li"), 8) << html;
  EXPECT_NE(html.find("level=\"255\""), std::string::npos) << html;
  EXPECT_EQ(html.find("level=\"12\""), std::string::npos) << html;
  const std::array<int32_t, 11>& counters = levels->FListOverrides[0].Counters;
  EXPECT_EQ(counters[0], 2);
  EXPECT_EQ(counters[10], 0);
  const std::string deep = platform::StringToUtf8(LoadSeed("list-nesting")->GetHTML());
  EXPECT_EQ(Count(deep, "<li"), 20);
  EXPECT_NE(deep.find("num=\"1.I.i.A.a.1.I.i.A.\""), std::string::npos) << deep;
  // Level 8 after level 0 counts the missing levels as 1.
  EXPECT_NE(deep.find("num=\"2.I.i.A.a.1.I.i.A.\""), std::string::npos) << deep;
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheTables) {
  // A depth of 65535 opens the deepest table the reader allows, and all of them close.
  const std::string deep = platform::StringToUtf8(LoadSeed("table-deep")->GetHTML());
  EXPECT_EQ(Count(deep, "<table"), vyk::TWordDocument::kMaxTableDepth) << deep.substr(0, 400);
  EXPECT_EQ(Count(deep, "</table>"), vyk::TWordDocument::kMaxTableDepth);
  EXPECT_NE(deep.find(">x</td>"), std::string::npos);
  // 255 cells in one row; the definition's 40 boundaries make 39 columns, and the bytes
  // of its two TC80s, read as the boundaries it claims beyond them, eight more.
  const std::string wide = platform::StringToUtf8(LoadSeed("table-255-cells")->GetHTML());
  EXPECT_EQ(Count(wide, "<tr>"), 1) << wide.substr(0, 400);
  EXPECT_EQ(Count(wide, "<td"), 255);
  EXPECT_EQ(Count(wide, "<col "), 47);
  // TC80s fewer and more than the cells: merges resolve, no marker stays.
  const std::string lying = platform::StringToUtf8(LoadSeed("table-lying-tc80")->GetHTML());
  EXPECT_EQ(Count(lying, "<tr"), 4) << lying;
  for (const char* marker : {"=\"s\"", "=\"f\"", "<td width", "\" width"}) EXPECT_EQ(lying.find(marker), std::string::npos) << marker;
}

}  // namespace
}  // namespace tests::word

namespace tests::word {
namespace {

TEST(WordDocFuzzCorpus, TheSeedsReachSectionsAndFields) {
  const auto sections = LoadSeed("many-sections");
  ASSERT_EQ(sections->FSections.size(), 300u);
  EXPECT_EQ(sections->FSections[0].ColumnCount, 3);
  EXPECT_EQ(sections->FSections[3].ColumnCount, 45);
  EXPECT_EQ(sections->FSections[5].PageWidthPx, 794);  // its SEPX lies past the stream
  const std::string html = platform::StringToUtf8(sections->GetHTML());
  EXPECT_NE(html.find("column-count:3;column-gap:48px;column-rule"), std::string::npos);
  EXPECT_NE(html.find("margin-left:140px;margin-right:0px;"), std::string::npos);
  EXPECT_EQ(html.find("doc-colbegin"), std::string::npos);
  const std::string fields = platform::StringToUtf8(LoadSeed("deep-fields")->GetHTML());
  EXPECT_NE(fields.find("<a>js</a>"), std::string::npos);
  EXPECT_NE(fields.find("<span class=\"pagenum\"></span>"), std::string::npos);
  EXPECT_EQ(fields.find("1999"), std::string::npos);
  // The unclosed instruction keeps its bound and writes nothing.
  const auto longField = LoadSeed("long-field");
  EXPECT_EQ(platform::StringToUtf8(longField->GetHTML()), "<div class=\"part docbody\"><div><span></span></div></div>");
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheFontTable) {
  // 65535 entries claimed in 220 bytes: five 40-byte entries fit, the fifth past the strings.
  const auto lies = LoadSeed("font-table-lies");
  ASSERT_EQ(lies->FFonts.size(), 5u);
  const std::u16string names[] = {u"Arial", u"KaiTi", u"SimSun", u"Open", u""};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lies->FFonts[i].Name, names[i]) << i;
  EXPECT_EQ(lies->FFonts[2].AltName, u"SimSun");
  EXPECT_EQ(lies->FFonts[3].Pitch, 1);
  // The run of font 3 names it in its class.
  EXPECT_NE(platform::StringToUtf8(lies->GetStyles()).find(".f0{font-family: 'Open', 'Courier New', monospace"),
            std::string::npos);
  // An lcb past the stream reads on to the stream's end; the names before it stand.
  const auto past = LoadSeed("font-table-past-stream");
  ASSERT_GE(past->FFonts.size(), 4u);
  EXPECT_EQ(past->FFonts[1].Name, u"KaiTi");
  // An lcb of 100 holds two entries, the second's name cut to its first two characters.
  const auto cut = LoadSeed("font-table-cut");
  ASSERT_EQ(cut->FFonts.size(), 2u);
  EXPECT_EQ(cut->FFonts[1].Name, u"KaiTi");
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheFootnotes) {
  const auto notes = LoadSeed("footnotes");
  ASSERT_EQ(notes->FFootnotes.size(), 2u);
  EXPECT_EQ(notes->FFootnotes[1].RefCp, 6);
  EXPECT_EQ(platform::StringToUtf8(notes->FFootnotes[0].Text), "\x02 One\r");
  EXPECT_EQ(platform::StringToUtf8(notes->FFootnotes[1].Text), "\x02 1\r");
  EXPECT_NE(platform::StringToUtf8(notes->GetHTML()).find("float:footnote"), std::string::npos);
  // A reference lcb past the stream reads on; the three CPs the text lcb holds give two stories.
  const auto lie = LoadSeed("footnotes-lie");
  ASSERT_EQ(lie->FFootnotes.size(), 2u);
  EXPECT_EQ(platform::StringToUtf8(lie->FFootnotes[1].Text), "\x02 1\r");
  // Stories that are paragraphs of their own are written as runs; both references lie
  // in the one character run, and both footnotes follow it; the second's PAGE field is
  // the page number.
  const std::string runs = platform::StringToUtf8(LoadSeed("footnote-runs")->GetHTML());
  const std::string note = "<span style=\"float:footnote;direction:ltr;overflow-wrap:break-word\">&#2;<span>";
  EXPECT_NE(runs.find(note + "<span style=\"font-weight:bold;\"> One</span></span></span>" + note +
                      "<span style=\"font-weight:bold;\"> </span><span class=\"pagenum\" "
                      "style=\"font-weight:bold;\"></span></span></span></div>"),
            std::string::npos)
      << runs;
  // Story CPs that overflow or run backwards give references without text.
  const auto reversed = LoadSeed("footnotes-reversed");
  ASSERT_EQ(reversed->FFootnotes.size(), 2u);
  EXPECT_TRUE(reversed->FFootnotes[0].Text.empty());
  EXPECT_TRUE(reversed->FFootnotes[1].Text.empty());
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheHeadersAndFooters) {
  const auto slots = [](const vyk::TWordDocument& Doc, size_t Section) {
    std::string out;
    for (const vyk::TWordSectionSlot& s : Doc.FSectionSlots.at(Section))
      out += (s.IsHeader ? "H " : "F ") + platform::StringToUtf8(s.Ref) + " " + platform::StringToUtf8(s.PageRule) + "|";
    return out;
  };
  // Facing pages: even, odd and first-page boxes; section 2 shows its own odd header and
  // section 1's even one with its margins, 3 (continuous) repeats 2's slots, 4 shows 3's
  // stored header with its margins and its own even header (header5, made while the
  // stories are read) of empty lines that push the body down.
  const auto sections = LoadSeed("headers-sections");
  EXPECT_EQ(sections->FHeaders.Count(), 8);
  EXPECT_EQ(sections->FFooters.Count(), 5);
  EXPECT_EQ(slots(*sections, 0), "H header1 page:even;|H header2 page:odd;|H header3 page:1;|F footer1 page:odd;|"
                                 "F footer2 page:1;|");
  EXPECT_EQ(slots(*sections, 2), slots(*sections, 1));
  EXPECT_EQ(slots(*sections, 3), "H header5 page:even;|H header7 page:odd;|H header8 page:1;|F footer4 page:odd;|"
                                 "F footer5 page:1;|");
  const std::string html = platform::StringToUtf8(sections->GetHTML());
  // The boxes come before the body, the first section's references in its doc-section.
  EXPECT_LT(html.find("<div class=\"pageheader\" id=\"header1\""), html.find("<div class=\"part docbody\">"));
  EXPECT_NE(html.find("<doc-section page-number=\"continue\" size=\"794px 1123px\"><header ref=\"header1\" "
                      "style=\"page:even;\">"), std::string::npos);
  // Without facing pages the even stories make no box and the odd ones serve every page.
  const auto plain = LoadSeed("headers-no-facing");
  EXPECT_EQ(slots(*plain, 0), "H header1 |H header2 page:1;|F footer1 |F footer2 page:1;|");
  // Lying CPs: only the first section's even header is a story.
  const auto lie = LoadSeed("headers-lie");
  EXPECT_EQ(lie->FHeaders.Count(), 3);
  EXPECT_EQ(lie->FFooters.Count(), 0);
  EXPECT_EQ(lie->FHfStories[1][1].Length, 0);
  // An lcb past the stream reads the CPs the stream holds.
  EXPECT_EQ(LoadSeed("headers-lcb-past-stream")->FHeaders.Count(), 8);
  // 200 sections of five margins: the story of 300 paragraphs converts once per margins.
  const auto many = LoadSeed("headers-many-sections");
  EXPECT_EQ(many->FHeaders.Count(), 5);
  EXPECT_EQ(many->FSectionSlots.size(), 200u);
  EXPECT_EQ(many->FHfConverted, 5 * 1500);
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheOfficeArtContent) {
  // The picture after its entry, the one in the WordDocument stream, an empty one for the
  // entry delayed past it; the top group holds the inner group, which holds its member.
  const auto nested = LoadSeed("officeart-nested");
  ASSERT_EQ(nested->FBlips.size(), 3u);
  const vyk::THtBytes first = nested->GetPicture(0), second = nested->GetPicture(1);
  EXPECT_EQ(std::string(first.begin(), first.end()), "inline");
  EXPECT_EQ(std::string(second.begin(), second.end()), "delayed");
  EXPECT_TRUE(nested->FBlips[2].Data.empty());
  ASSERT_EQ(nested->FShapes->Count(), 3);
  const vyk::TOfficeArtShape* inner = nested->FShapes->FindShapeDeep(1027);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->Parent, nullptr);
  EXPECT_EQ(inner->Parent->ShapeId, 1026u);
  EXPECT_EQ(inner->Parent->Parent, nested->FShapes->GetShape(0));
  // Lengths that lie are cut to their containers: the one entry stays, its blip empty;
  // both drawings' shapes are read.
  const auto lying = LoadSeed("officeart-lying");
  ASSERT_EQ(lying->FBlips.size(), 1u);
  EXPECT_TRUE(lying->FBlips[0].Data.empty());
  EXPECT_NE(lying->FShapes->FindShapeDeep(2), nullptr);
  EXPECT_NE(lying->FShapes->FindShapeDeep(3), nullptr);
  const auto deep = LoadSeed("officeart-deep");
  EXPECT_NE(deep->FShapes->FindShapeDeep(vyk::kOfficeArtMaxDepth), nullptr);
  EXPECT_EQ(deep->FShapes->FindShapeDeep(vyk::kOfficeArtMaxDepth + 1), nullptr);
  try {
    LoadSeed("officeart-past-stream");
    FAIL() << "loaded";
  } catch (const vyk::EHtOfficeFileCorrupted& E) {
    EXPECT_NE(std::string(E.what()).find("drawing group container at"), std::string::npos) << E.what();
  }
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheInlinePictures) {
  // Both picture characters of the good seed show the cropped PNG, inside its frame.
  const auto inline_ = LoadSeed("picture-inline");
  EXPECT_EQ(inline_->FPictures.size(), 2u);
  const std::string html = platform::StringToUtf8(inline_->GetHTML());
  EXPECT_NE(html.find("overflow:hidden"), std::string::npos) << html;
  EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos) << html;
  // PICFs that lie give no picture; the huge one stays within the limit.
  for (const char* name : {"picture-lcb-past-stream", "picture-lcb-short", "picture-offset-past-stream",
                           "picture-no-blip", "picture-no-data-stream"}) {
    const auto doc = LoadSeed(name);
    EXPECT_TRUE(doc->FPictures.empty()) << name;
    EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()).find("<img"), std::string::npos) << name;
  }
  const auto huge = LoadSeed("picture-huge");
  EXPECT_EQ(huge->FPictures.size(), 2u);
  EXPECT_NE(platform::StringToUtf8(huge->GetHTML()).find("width:" + std::to_string(vyk::TWordDocument::kMaxPicturePx) + "px"),
            std::string::npos);
}

TEST(WordDocFuzzCorpus, TheSeedsReachTheTextBoxesAndFloatingShapes) {
  // The first box is anchored at CP 1, the second nowhere; a float and a shape behind the text.
  const auto anchored = LoadSeed("textbox-anchored");
  ASSERT_EQ(anchored->FTextBoxes.size(), 2u);
  EXPECT_EQ(anchored->FTextBoxes[0].AnchorCp, 1);
  EXPECT_EQ(anchored->FTextBoxes[1].AnchorCp, 0);
  EXPECT_EQ(anchored->FFloatPics.size(), 3u);
  const std::string html = platform::StringToUtf8(anchored->GetHTML());
  EXPECT_NE(html.find("first box"), std::string::npos) << html;
  EXPECT_NE(html.find("float: right;"), std::string::npos) << html;
  EXPECT_NE(html.find("shape-id=\"1027\""), std::string::npos) << html;
  EXPECT_NE(html.find("z-index:-100;"), std::string::npos) << html;
  EXPECT_TRUE(anchored->FHasBackShapes);
  // A box anchored in a box's story, holding a floated shape, inside the first box.
  const auto nested = LoadSeed("textbox-nested");
  const std::string nestedHtml = platform::StringToUtf8(nested->GetHTML());
  const size_t outer = nestedHtml.find("in "), inner = nestedHtml.find("more"), shape = nestedHtml.find("shape-id=\"1027\"");
  ASSERT_NE(outer, std::string::npos) << nestedHtml;
  ASSERT_NE(inner, std::string::npos) << nestedHtml;
  EXPECT_LT(outer, inner);
  EXPECT_LT(inner, shape);
  EXPECT_NE(shape, std::string::npos) << nestedHtml;
  EXPECT_EQ(nested->FStoryDepth, 0);
  // Boxes anchored in each other's stories, and tables that lie, convert.
  for (const char* name : {"textbox-nested", "textbox-lying"}) {
    std::unique_ptr<vyk::TWordDocument> doc;
    EXPECT_NO_THROW(doc = LoadSeed(name)) << name;
    if (doc) {
      EXPECT_NO_THROW(doc->GetHTML()) << name;
    }
  }
  const auto lying = LoadSeed("textbox-lying");
  ASSERT_EQ(lying->FTextBoxes.size(), 2u);
  for (const vyk::TWordTextBox& box : lying->FTextBoxes) EXPECT_LE(box.Text.size(), 40u);
}

}  // namespace
}  // namespace tests::word
