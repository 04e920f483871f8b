// Completing shape text styles over a fake slide chain: the style levels of the master (and
// its master and so on), then the slide's own (the document's defaults), then the master
// shape's defaults, in that order.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/officeart/ShapeTextStyles.h"

namespace tests::office {
namespace {

using vyk::TCSSStyleSet;
using vyk::TOfficeArtShape;
using vyk::TOfficeTextRun;

std::string Css(const TCSSStyleSet& Style) { return platform::StringToUtf8(Style.AsString()); }

TCSSStyleSet Style(std::u16string_view Declarations) {
  TCSSStyleSet s;
  s.Parse(platform::String(Declarations));
  return s;
}

class TFakeSlide : public vyk::IPptTextStyleSlide {
 public:
  vyk::TOfficeArtShapes Shapes;
  TFakeSlide* Master = nullptr;
  vyk::TStyleTypeLevelArray Paragraphs;
  vyk::TStyleTypeLevelArray Characters;
  int32_t MasterAsked = 0;

  vyk::TOfficeArtShapes& TextShapes() override { return Shapes; }
  vyk::IPptTextStyleSlide* TextMaster() override {
    ++MasterAsked;
    return Master;
  }
  const vyk::TStyleTypeLevelArray& ParagraphStyleLevels() override { return Paragraphs; }
  const vyk::TStyleTypeLevelArray& CharacterStyleLevels() override { return Characters; }

  void SetLevel(vyk::TStyleTypeLevelArray& Levels, size_t Type, size_t Level, std::u16string_view Css,
                int32_t Color = 0) {
    if (Levels.size() <= Type) Levels.resize(Type + 1);
    if (Levels[Type].size() <= Level) Levels[Type].resize(Level + 1);
    Levels[Type][Level].Style = Style(Css);
    Levels[Type][Level].Color = Color;
  }
  TOfficeArtShape* AddShape(uint32_t Id, std::u16string_view Text, int32_t MasterId = 0) {
    auto* shape = new TOfficeArtShape(nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint);
    shape->ShapeId = Id;
    shape->Text = platform::String(Text);
    shape->TextType = 1;
    if (MasterId) shape->Properties.push_back({TOfficeArtShape::kHspMaster, MasterId, {}});
    Shapes.Add(shape);
    return shape;
  }
};

class ShapeTextStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    TOfficeArtShape* masterShape = master.AddShape(10, u"");
    masterShape->ParagraphDefaultStyle = Style(u"color:blue");
    masterShape->CharacterDefaultStyle = Style(u"font-family:A");
    masterShape->AddParagraphRun(1, 1, Style(u"text-align:left"), u"", 0);
    const TCSSStyleSet bold = Style(u"font-weight:bold");
    masterShape->AddCharRun(1, 1, &bold, 7, 0);
    master.SetLevel(master.Paragraphs, 1, 0, u"margin-left:10px;color:green");
    master.SetLevel(master.Paragraphs, 1, 1, u"margin-left:20px");
    master.SetLevel(master.Characters, 1, 0, u"font-size:20pt", 3);
    slide.SetLevel(slide.Paragraphs, 1, 0, u"margin-left:5px");
    slide.SetLevel(slide.Characters, 1, 0, u"font-size:10pt;font-style:italic");
    slide.Master = &master;
    // A master that names the slide again: the chain stops at a slide it has passed.
    master.Master = &slide;
  }
  TFakeSlide slide, master;
};

// The master's levels of the shape's text type come before the slide's own levels (the
// document's defaults) and the master shape's defaults: a centred subtitle placed on the
// master's body took the body's left alignment from them.
TEST_F(ShapeTextStyles, RunsOfTheShapeTakeTheMastersLevelsThenTheSlidesThenTheMasterShapes) {
  TOfficeArtShape* a = slide.AddShape(1, u"abc", 10);
  a->AddParagraphRun(1, 4, TCSSStyleSet(), u"", 0);
  a->AddCharRun(1, 4, nullptr, 0, 0);
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(a->MasterShape, master.Shapes.GetShape(0));
  ASSERT_EQ(a->ParagraphRuns.size(), 1u);
  EXPECT_EQ(Css(a->ParagraphRuns[0].Style), "color:green;margin-left:10px;");
  ASSERT_EQ(a->CharacterRuns.size(), 1u);
  EXPECT_EQ(Css(a->CharacterRuns[0].Style), "font-family:A;font-size:20pt;font-style:italic;");
  EXPECT_EQ(a->CharacterRuns[0].Color, 3);
}

// A second-level paragraph takes its own level of the chain first, then the first level:
// not the master shape's defaults, which are its first level's (a second level was drawn
// with the first level's margin and size). A character run that spans both levels is cut
// where the second begins, and each piece takes its paragraph's levels.
TEST_F(ShapeTextStyles, DeeperLevelsTakeTheirOwnLevelsThenTheLevelsAbove) {
  master.SetLevel(master.Characters, 1, 1, u"font-size:16pt");
  TOfficeArtShape* a = slide.AddShape(1, u"ab\rcd", 10);
  a->AddParagraphRun(1, 3, TCSSStyleSet(), u"", 0);
  a->AddParagraphRun(4, 3, TCSSStyleSet(), u"", 1);
  a->AddCharRun(1, 6, nullptr, 0, 0);
  TOfficeArtShape* b = slide.AddShape(2, u"ab\rcd");
  b->AddParagraphRun(1, 3, TCSSStyleSet(), u"", 0);
  b->AddParagraphRun(4, 3, TCSSStyleSet(), u"", 1);
  vyk::ResolveShapeTextStyles(slide);
  ASSERT_EQ(a->ParagraphRuns.size(), 2u);
  EXPECT_EQ(Css(a->ParagraphRuns[0].Style), "color:green;margin-left:10px;");
  // The master's second level's margin comes before the slide's first level's.
  EXPECT_EQ(Css(a->ParagraphRuns[1].Style), "color:green;margin-left:20px;");
  ASSERT_EQ(a->CharacterRuns.size(), 2u);
  EXPECT_EQ(a->CharacterRuns[0].Start, 1);
  EXPECT_EQ(a->CharacterRuns[0].Length, 3);
  EXPECT_EQ(a->CharacterRuns[1].Start, 4);
  EXPECT_EQ(a->CharacterRuns[1].Length, 3);
  EXPECT_EQ(Css(a->CharacterRuns[0].Style), "font-family:A;font-size:20pt;font-style:italic;");
  EXPECT_EQ(Css(a->CharacterRuns[1].Style), "font-size:16pt;font-style:italic;");
  EXPECT_EQ(a->CharacterRuns[1].Color, 3);
  // A shape without runs of its own gets one over its text, cut the same way.
  ASSERT_EQ(b->CharacterRuns.size(), 2u);
  EXPECT_EQ(Css(b->CharacterRuns[0].Style), "font-size:20pt;font-style:italic;");
  EXPECT_EQ(Css(b->CharacterRuns[1].Style), "font-size:16pt;font-style:italic;");
}

TEST_F(ShapeTextStyles, AShapeWithoutRunsGetsOneFromTheFirstLevelThatHasOne) {
  TOfficeArtShape* b = slide.AddShape(2, u"xy");
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(b->MasterShape, nullptr);
  ASSERT_EQ(b->ParagraphRuns.size(), 1u);
  EXPECT_EQ(b->ParagraphRuns[0].Start, 1);
  EXPECT_EQ(b->ParagraphRuns[0].Length, 2);
  EXPECT_EQ(Css(b->ParagraphRuns[0].Style), "color:green;margin-left:10px;");
  EXPECT_EQ(Css(b->ParagraphDefaultStyle), "color:green;margin-left:10px;");
  ASSERT_EQ(b->CharacterRuns.size(), 1u);
  EXPECT_EQ(Css(b->CharacterRuns[0].Style), "font-size:20pt;font-style:italic;");
  EXPECT_EQ(b->CharacterRuns[0].Color, 3);
  // The first slide of the chain with a level, the master, leaves its style as the default.
  EXPECT_EQ(Css(b->CharacterDefaultStyle), "font-size:20pt;");
}

TEST_F(ShapeTextStyles, AShapeWithoutRunsStartsFromItsMasterShapesFirstRuns) {
  TOfficeArtShape* c = slide.AddShape(3, u"q", 10);
  vyk::ResolveShapeTextStyles(slide);
  ASSERT_EQ(c->ParagraphRuns.size(), 1u);
  EXPECT_EQ(Css(c->ParagraphRuns[0].Style), "color:green;margin-left:10px;text-align:left;");
  ASSERT_EQ(c->CharacterRuns.size(), 1u);
  EXPECT_EQ(Css(c->CharacterRuns[0].Style), "font-size:20pt;font-style:italic;font-weight:bold;");
  EXPECT_EQ(c->CharacterRuns[0].Color, 7);
}

TEST_F(ShapeTextStyles, CharacterRunsLongerThanTheTextBecomeOneRunOverTheText) {
  TOfficeArtShape* d = slide.AddShape(4, u"hello");
  const auto atom = B().U32(6).U16(0).U32(0).U32(50).U32(0);
  auto stream = atom.Stream();
  d->ReadParagraphRuns(*stream, atom.Size(), 5);
  d->ReadCharRuns(*stream, atom.Size(), 5);
  ASSERT_TRUE(d->CharacterRuns.empty());
  vyk::ResolveShapeTextStyles(slide);
  ASSERT_EQ(d->CharacterRuns.size(), 1u);
  EXPECT_EQ(d->CharacterRuns[0].Start, 1);
  EXPECT_EQ(d->CharacterRuns[0].Length, 5);
  // The master named by hspMaster is looked for only when the slide has a master.
  TFakeSlide alone;
  TOfficeArtShape* e = alone.AddShape(5, u"z", 10);
  vyk::ResolveShapeTextStyles(alone);
  EXPECT_EQ(e->MasterShape, nullptr);
  EXPECT_EQ(e->ParagraphRuns.size(), 1u);
}

// The master's bulleted body style gives its bullet to paragraphs that leave the bullet
// to their style; a paragraph that turns it off, or names its own character, keeps its
// say; one that has a bullet but names no character takes the level's.
TEST_F(ShapeTextStyles, ParagraphsTakeTheirLevelsBullet) {
  master.Paragraphs[1][0].HasBullet = 1;
  master.Paragraphs[1][0].Text = u"&#8226;";
  master.Paragraphs[1][1].HasBullet = 0;
  TOfficeArtShape* s = slide.AddShape(6, u"a\rb\rc\rd\re");
  s->AddParagraphRun(1, 2, TCSSStyleSet(), u"", 0);
  s->AddParagraphRun(3, 2, TCSSStyleSet(), u"", 0, 0);
  s->AddParagraphRun(5, 2, TCSSStyleSet(), u"li", 0, 1);
  s->AddParagraphRun(7, 2, TCSSStyleSet(), u"&#9679;", 0, 1);
  s->AddParagraphRun(9, 2, TCSSStyleSet(), u"", 1);
  // The one character past the text's end is no paragraph of its own.
  s->AddParagraphRun(10, 1, TCSSStyleSet(), u"", 0);
  // A shape whose runs come from its levels takes the bullet too.
  TOfficeArtShape* plain = slide.AddShape(7, u"p");
  // The slide's own level says nothing of bullets, so the master decides.
  vyk::ResolveShapeTextStyles(slide);
  ASSERT_EQ(s->ParagraphRuns.size(), 6u);
  EXPECT_EQ(s->ParagraphRuns[5].Text, u"");
  EXPECT_EQ(s->ParagraphRuns[0].Text, u"&#8226;");
  EXPECT_EQ(s->ParagraphRuns[1].Text, u"");
  EXPECT_EQ(s->ParagraphRuns[2].Text, u"&#8226;");
  EXPECT_EQ(s->ParagraphRuns[3].Text, u"&#9679;");
  EXPECT_EQ(s->ParagraphRuns[4].Text, u"");
  ASSERT_EQ(plain->ParagraphRuns.size(), 1u);
  EXPECT_EQ(plain->ParagraphRuns[0].Text, u"&#8226;");
  // Another text type has no such level: no bullet.
  TOfficeArtShape* title = slide.AddShape(8, u"t");
  title->TextType = 0;
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(title->ParagraphRuns[0].Text, u"");
  // A level that does not say follows the level above it, with its own character.
  master.Paragraphs[1][1].HasBullet = -1;
  master.Paragraphs[1][1].Text = u"&#8211;";
  TOfficeArtShape* second = slide.AddShape(9, u"s");
  second->AddParagraphRun(1, 2, TCSSStyleSet(), u"", 1);
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(second->ParagraphRuns[0].Text, u"&#8211;");
}

// A level's bullet in a face named with the letters "li" is still a bullet: a paragraph
// that has one but names no character takes it, and one that names its own keeps it.
TEST_F(ShapeTextStyles, BulletsInFontsNamedWithLiAreInherited) {
  const platform::String calibri = u"<span style=\"font-family: 'Calibri'\">&#8226;</span>";
  master.Paragraphs[1][0].HasBullet = 1;
  master.Paragraphs[1][0].Text = calibri;
  TOfficeArtShape* s = slide.AddShape(6, u"a\rb\rc");
  s->AddParagraphRun(1, 2, TCSSStyleSet(), u"li", 0, 1);
  s->AddParagraphRun(3, 2, TCSSStyleSet(), u"<span style=\"font-size: 90%\">li</span>", 0, 1);
  s->AddParagraphRun(5, 2, TCSSStyleSet(), u"<span style=\"font-family: 'Calibri Light'\">&#8211;</span>", 0, 1);
  vyk::ResolveShapeTextStyles(slide);
  ASSERT_EQ(s->ParagraphRuns.size(), 3u);
  EXPECT_EQ(s->ParagraphRuns[0].Text, calibri);
  EXPECT_EQ(s->ParagraphRuns[1].Text, calibri);
  EXPECT_EQ(s->ParagraphRuns[2].Text, u"<span style=\"font-family: 'Calibri Light'\">&#8211;</span>");
}

// A run that names no font takes the font of the first level of its chain that names one
// (a body in the master's Times New Roman, font 1, came out in the document's first
// font); one that names a font keeps it; without a level font the run shows font 0.
TEST_F(ShapeTextStyles, RunsWithoutAFontTakeTheLevelsFont) {
  slide.Characters[1][0].Font = vyk::kPptRunFontNotGiven;
  master.Characters[1][0].Font = 1;
  TOfficeArtShape* read = slide.AddShape(6, u"ab");
  // Two character runs, the first without a font, the second with font 2.
  const auto atom = B().U32(3).U16(0).U32(0).U32(1).U32(0).U32(2).U32(0x10000).U16(2);
  auto stream = atom.Stream();
  read->ReadParagraphRuns(*stream, atom.Size(), 2);
  read->ReadCharRuns(*stream, atom.Size(), 2);
  ASSERT_EQ(read->CharacterRuns.size(), 2u);
  EXPECT_EQ(read->CharacterRuns[0].Font, vyk::kPptRunFontNotGiven);
  TOfficeArtShape* plain = slide.AddShape(7, u"p");
  TOfficeArtShape* other = slide.AddShape(8, u"t");
  other->TextType = 0;
  other->AddCharRun(1, 2, nullptr, 0, vyk::kPptRunFontNotGiven);
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(read->CharacterRuns[0].Font, 1);
  EXPECT_EQ(read->CharacterRuns[1].Font, 2);
  ASSERT_EQ(plain->CharacterRuns.size(), 1u);
  EXPECT_EQ(plain->CharacterRuns[0].Font, 1);
  EXPECT_EQ(other->CharacterRuns[0].Font, 0);
  // The master's level naming font 1 comes before the slide's own (the document's) font 0;
  // without the master's, the slide's counts.
  slide.Characters[1][0].Font = 0;
  TOfficeTextRun* run = &slide.AddShape(9, u"d")->CharacterRuns.emplace_back();
  run->Start = 1;
  run->Length = 2;
  run->Font = vyk::kPptRunFontNotGiven;
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(slide.Shapes.GetShape(slide.Shapes.Count() - 1)->CharacterRuns[0].Font, 1);
  master.Characters[1][0].Font = vyk::kPptRunFontNotGiven;
  TOfficeTextRun* last = &slide.AddShape(10, u"e")->CharacterRuns.emplace_back();
  last->Start = 1;
  last->Length = 2;
  last->Font = vyk::kPptRunFontNotGiven;
  vyk::ResolveShapeTextStyles(slide);
  EXPECT_EQ(slide.Shapes.GetShape(slide.Shapes.Count() - 1)->CharacterRuns[0].Font, 0);
}

TEST(MergeCharRunStyle, FillsWhatTheRunLacks) {
  TOfficeTextRun run, from;
  run.Style = Style(u"color:red");
  from.Style = Style(u"color:blue;font-size:9pt");
  from.Color = 4;
  from.Text = platform::String(1, u'x');
  vyk::MergeCharRunStyle(run, from);
  EXPECT_EQ(Css(run.Style), "color:red;font-size:9pt;");
  EXPECT_EQ(run.Color, 4);
  EXPECT_EQ(run.Text, u"x");
  from.Color = 8;
  vyk::MergeCharRunStyle(run, from);
  EXPECT_EQ(run.Color, 4);
  // A font only for a run that names none.
  EXPECT_EQ(run.Font, 0);
  from.Font = 3;
  vyk::MergeCharRunStyle(run, from);
  EXPECT_EQ(run.Font, 0);
  run.Font = vyk::kPptRunFontNotGiven;
  vyk::MergeCharRunStyle(run, from);
  EXPECT_EQ(run.Font, 3);
  from.Font = 4;
  vyk::MergeCharRunStyle(run, from);
  EXPECT_EQ(run.Font, 3);
}

}  // namespace
}  // namespace tests::office
