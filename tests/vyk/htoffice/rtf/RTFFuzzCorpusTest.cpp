// Replays the RTF reader's fuzz corpus (scripts/generate/rtf_fuzz_corpus.py) through the
// fuzz target's own entry, and checks that the seeds reach the paths they were written
// for.
#include <gtest/gtest.h>

#include "fuzz/RtfFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"

namespace tests::rtf {
namespace {

std::unique_ptr<vyk::TRTFProcessor> Seed(const std::string& Name) {
  return Parsed(ReadFileText(DataDir() / "fuzz" / "rtf" / Name));
}

TEST(RTFFuzzCorpus, EveryInputKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "rtf", fuzz::RtfForFuzzing), 20);
}

TEST(RTFFuzzCorpus, TheSeedsReachTheReader) {
  EXPECT_EQ(BodyText(*Seed("deep-nesting")), "<span>a</span><span style=\"font-weight:bold;\">deep</span><span>z</span>");
  // Every group is italic; the groups left open are closed at the end.
  EXPECT_EQ(BodyText(*Seed("deep-unclosed")), "<span style=\"font-style:italic;\">x</span>");
  // Past the bound the starred groups are skipped whole, script and all.
  EXPECT_EQ(BodyText(*Seed("deep-starred")), "");
  EXPECT_EQ(BodyText(*Seed("cut-bin")), "<span>a</span>");
  EXPECT_EQ(BodyText(*Seed("cut-bin-brace")), "<span>abc</span>");
  // Signs without digits stay text; under \\uc2 the \\par after "\\'e9" is the second
  // fallback; a fallback stops at a brace, and a \\u at the very end is no character.
  EXPECT_EQ(BodyText(*Seed("unicode-no-param")), "<span>-- x\xC3\xA9\xC3\xA9x</span>");
  // The unclosed iframe takes the rest of the HTML with it.
  EXPECT_EQ(BodyText(*Seed("htmltag")),
            "<p>|<img src=\"data:image/png;base64,AA\">|<a>l</a>");
  EXPECT_EQ(BodyText(*Seed("stray-braces")), "");
  // Entries past the tables' limits are dropped; the last kept ones still serve.
  EXPECT_EQ(BodyText(*Seed("huge-color-table")),
            "<span>a</span><span style=\"color:#090000;\">bcd</span>");
  EXPECT_EQ(BodyText(*Seed("huge-font-table")), "<span style=\"font-family:'F';\">ab</span>");
  // Huge goals stop at the extent limit; a quote of a shape property reaches no markup.
  const std::string pictures = BodyText(*Seed("pictures"));
  EXPECT_NE(pictures.find("width=\"" + std::to_string(vyk::kRTFMaxPictureExtent / 15) + "\""), std::string::npos);
  EXPECT_EQ(pictures.find("<script"), std::string::npos);
  // The second picture's \\bin claims more than the input holds and takes the rest of it.
  EXPECT_EQ(Count(pictures, "<img alt=\"\" src=\"data:image/"), 2u) << pictures.substr(0, 400);
  // Shapes: the pool stops at the depth bound, and no value of the file reaches a style.
  const auto shapes = Seed("shapes");
  EXPECT_EQ(shapes->FShapePool.size(), static_cast<size_t>(vyk::kRTFMaxShapeDepth));
  const std::string boxes = BodyText(*shapes);
  EXPECT_NE(boxes.find("<div class=\"textbox\" style=\";position:"), std::string::npos);
  EXPECT_EQ(boxes.find("onclick"), std::string::npos);
  const auto info = Seed("info");
  EXPECT_EQ(Utf8(info->FDocument->Title), "Tx");
  EXPECT_EQ(BodyText(*info), "<span>outside</span>");
}

TEST(RTFFuzzCorpus, ManySectionsWriteTheirBoundaries) {
  vyk::TRTFDocument doc;
  vyk::TRTFProcessor p(Bytes(ReadFileText(DataDir() / "fuzz" / "rtf" / "many-sections")), doc);
  p.Parse();
  p.EndPara();
  p.FinishLastSection();
  p.BuildAllSectionHF();
  p.FixupSections();
  // Every \\sect of the body makes one boundary; those in the header and the table
  // row make none. The header's element is one more, and the first section's one is
  // put before the first boundary.
  EXPECT_EQ(p.FSectionCount, 3001);
  int32_t sections = 0;
  for (int32_t i = 0; i < p.FMainDest->Paras.Count(); ++i)
    if (vyk::IsDocSectionTag(p.FMainDest->Paras.Para(i)->Text)) ++sections;
  ASSERT_EQ(p.FHFParas.size(), 1u);
  EXPECT_EQ(static_cast<size_t>(sections), p.FSecParas.size() + 2);
  EXPECT_GT(sections, 1000);
}

TEST(RTFFuzzCorpus, ManyHeadersStayBounded) {
  vyk::TRTFDocument doc;
  vyk::TRTFProcessor p(Bytes(ReadFileText(DataDir() / "fuzz" / "rtf" / "headers-many")), doc);
  p.Parse();
  p.EndPara();
  p.FinishLastSection();
  p.BuildAllSectionHF();
  p.FixupSections();
  // The nested header groups count too; the footers past the limit are dropped.
  EXPECT_EQ(p.FHFDests.Count(), vyk::kRTFMaxHeaderFooters);
  EXPECT_EQ(p.FHFRecs.size(), p.FHFParas.size());
  EXPECT_GT(p.FHFRecs.size(), 3000u);
  // Every body paragraph after the first is still in the body.
  EXPECT_NE(BodyText(p).find("<span> t2999</span>"), std::string::npos);
  EXPECT_FALSE(p.FPadRefs.empty());
  EXPECT_EQ(p.FPadRefs.size(), p.FPadCss.size());
}

}  // namespace
}  // namespace tests::rtf
