// The PowerPoint 97-2003 reader on small files of our own: how the streams, the user
// edits and the persist directory are found, the slide and master lists, the texts,
// fonts and slide size, the slides' colour schemes and drawings, and the errors.
#include "vyk/htoffice/presentation/PowerPointDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/presentation/PptBuilder.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/presentation/PowerPointSlide.h"

namespace tests::office {
namespace {

using vyk::TPowerPointDocument;
using vyk::TPowerPointSlide;

std::unique_ptr<TPowerPointDocument> Load(const std::vector<uint8_t>& Bytes, int32_t MaxParts = INT32_MAX) {
  auto doc = std::make_unique<TPowerPointDocument>();
  doc->SetTextMode(true);
  doc->MaxParts = MaxParts;
  doc->LoadFromBytes(Bytes);
  return doc;
}

std::string ErrorOf(const std::vector<uint8_t>& Bytes) {
  try {
    Load(Bytes);
  } catch (const vyk::EHtOfficeFileCorrupted& E) {
    return platform::StringToUtf8(E.Message());
  }
  return "no error";
}

TPptSlideSpec Slide(int32_t Id, uint32_t Master = 0) {
  TPptSlideSpec s;
  s.SlideId = Id;
  s.MasterId = Master;
  return s;
}

TPptSlideSpec MasterSpec(int32_t Id) {
  TPptSlideSpec s = Slide(Id);
  s.ContainerType = 0x03F8;
  return s;
}

// A shape container: its OfficeArtFSP with id and flags, and a property table.
TOfficeArtBytes Shape(uint32_t Id, uint32_t Flags = 0, const TOfficeArtBytes& Properties = {}, int Count = 0) {
  TOfficeArtBytes body;
  body.Record(0xF00A, 1, 2, B().U32(Id).U32(Flags));
  if (Count > 0) body.Record(0xF00B, static_cast<uint16_t>(Count), 3, Properties);
  return B().Container(0xF004, body);
}

TOfficeArtBytes Drawing(const TOfficeArtBytes& Shapes) {
  TOfficeArtBytes dg;
  dg.Atom(0xF008, B().U32(3).U32(1025));
  dg.Append(Shapes);
  return B().Container(0x040C, B().Container(0xF002, dg));
}

TEST(PowerPointDocumentTest, ReadsSlidesMastersAndSlideSize) {
  TPptBuilder b;
  b.Masters.push_back(MasterSpec(int32_t(0x80000000)));
  b.Slides = {Slide(256, 0x80000000), Slide(257, 0x80000000), Slide(258)};
  auto doc = Load(b.Build());
  ASSERT_EQ(doc->GetPartCount(), 3);
  ASSERT_EQ(doc->Masters.size(), 1u);
  EXPECT_EQ(doc->SlideWidthPx(), 960u);
  EXPECT_EQ(doc->SlideHeightPx(), 720u);
  EXPECT_EQ(doc->GetSlide(1)->PersistAtom.SlideId, 257);
  EXPECT_EQ(doc->GetSlide(0)->Master, doc->Masters[0].get());
  EXPECT_EQ(doc->GetSlide(2)->Master, nullptr);
  EXPECT_EQ(doc->GetSlide(0)->Width, 960.0f);
  EXPECT_EQ(doc->GetSlide(0)->Height, 720.0f);
  EXPECT_TRUE(doc->GetSlide(2)->Read);
  EXPECT_FALSE(doc->Truncated);
  EXPECT_THROW(doc->GetPart(3), std::out_of_range);
  EXPECT_THROW(doc->GetPart(-1), std::out_of_range);

  b.Width = 5761;
  EXPECT_EQ(Load(b.Build())->SlideWidthPx(), 960u);
}

TEST(PowerPointDocumentTest, PartLimitLeavesTheOtherSlidesOut) {
  TPptBuilder b;
  b.Slides = {Slide(256), Slide(257), Slide(258)};
  auto doc = Load(b.Build(), 2);
  ASSERT_EQ(doc->GetPartCount(), 2);
  EXPECT_TRUE(doc->Truncated);
  EXPECT_EQ(doc->GetSlide(1)->PersistAtom.SlideId, 257);
  EXPECT_TRUE(doc->GetSlide(1)->Read);
  // No empty div stands for the slide left out.
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_EQ(html,
            "<div class=\"slide part\" slide-id=\"256\" style=\"position:relative;overflow:hidden;width:960px;height:720px;\"></div>"
            "<div class=\"slide part\" slide-id=\"257\" style=\"position:relative;overflow:hidden;width:960px;height:720px;\"></div>");
  EXPECT_EQ(platform::StringToUtf8(doc->GetHTML()), html);
  // One page a slide, of the slide's size.
  EXPECT_EQ(doc->GetStyles(),
            u".slide {background: white; color: black; page-break-before: always; } "
            u".slide ul {padding-left: 10px} @media screen {.slide {margin: 10px 10px; } }"
            u"@page {size: 960px 720px; margin: 0}");
}

TEST(PowerPointDocumentTest, NotesListMakesNoSlides) {
  TPptBuilder b;
  b.Slides = {Slide(256)};
  b.NotesList = true;
  auto doc = Load(b.Build());
  EXPECT_EQ(doc->GetPartCount(), 1);
  EXPECT_EQ(doc->Masters.size(), 0u);
}

TEST(PowerPointDocumentTest, FontNames) {
  TPptBuilder b;
  b.Fonts = {u"Times New Roman", std::u16string(32, u'W')};
  auto doc = Load(b.Build());
  EXPECT_EQ(doc->GetFontName(0), u"Times New Roman");
  EXPECT_EQ(doc->GetFontName(1), platform::String(32, u'W'));
  EXPECT_EQ(doc->GetFontName(-1), u"Arial");
  EXPECT_EQ(doc->GetFontName(2), u"Arial");
}

TEST(PowerPointDocumentTest, SlideListTextsAndCentredTitles) {
  TPptBuilder b;
  TPptSlideSpec s = Slide(256);
  // A paragraph run over the text and its end, no properties, then a character run.
  const TOfficeArtBytes style = B().U32(7).U16(0).U32(0).U32(7).U32(0);
  s.ListRecords.Atom(0x0F9F, B().U32(6)).Atom(0x0FA0, B().Utf16(u"Title\r")).Atom(0x0FA1, style);
  s.ListRecords.Atom(0x0F9F, B().U32(5)).Atom(0x0FA8, B().Ascii("Caf\xE9\r")).Atom(0x0FA1, B().U32(6).U16(0).U32(0).U32(6).U32(0));
  s.ListRecords.Atom(0x0FA0, B().Utf16(u"Body"));
  b.Slides = {s};
  auto doc = Load(b.Build());
  TPowerPointSlide* slide = doc->GetSlide(0);
  ASSERT_EQ(slide->Texts.size(), 3u);
  EXPECT_EQ(slide->Texts[0].Text, u"Title\r");
  EXPECT_EQ(slide->Texts[0].Type, 6);
  EXPECT_EQ(slide->Texts[1].Text, u"Caf\u00E9\r");
  EXPECT_EQ(slide->Texts[1].Type, 5);
  EXPECT_EQ(slide->Texts[2].Type, 5);  // the pending type stands until the next header
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(slide->Texts[i].ParagraphRuns.empty());
    EXPECT_EQ(slide->Texts[i].ParagraphRuns[0].Style.GetValue(u"text-align"), u"center");
    EXPECT_FALSE(slide->Texts[i].CharacterRuns.empty());
  }
  EXPECT_TRUE(slide->Texts[2].ParagraphRuns.empty());
  const vyk::TOfficeText copy = slide->GetText(1);
  EXPECT_EQ(copy.Text, u"Caf\u00E9\r");
  EXPECT_TRUE(slide->GetText(3).Text.empty());
  EXPECT_TRUE(slide->GetText(-1).ParagraphRuns.empty());
}

// An empty body (a text header with no text atom) is a text of its own: it keeps its
// style atom, so the title before it is not cut into the body's one-character runs, and
// it holds its place, so the outline text the next header starts keeps its index.
TEST(PowerPointDocumentTest, AnEmptyTextHoldsItsPlaceAndItsStyle) {
  TPptBuilder b;
  TPptSlideSpec s = Slide(256);
  s.ListRecords.Atom(0x0F9F, B().U32(0)).Atom(0x0FA8, B().Ascii("First Slide"));
  s.ListRecords.Atom(0x0F9F, B().U32(1)).Atom(0x0FA1, B().U32(1).U16(0).U32(0x800).U16(1).U32(1).U32(0));
  s.ListRecords.Atom(0x0F9F, B().U32(1)).Atom(0x0FA8, B().Ascii("Body")).Atom(0x0FA1, B().U32(5).U16(0).U32(0).U32(5).U32(0));
  // A text atom without a header of its own is a text after the others.
  s.ListRecords.Atom(0x0FA8, B().Ascii("Loose"));
  b.Slides = {s};
  auto doc = Load(b.Build());
  TPowerPointSlide* slide = doc->GetSlide(0);
  ASSERT_EQ(slide->Texts.size(), 4u);
  EXPECT_EQ(slide->Texts[0].Text, u"First Slide");
  EXPECT_TRUE(slide->Texts[0].ParagraphRuns.empty());
  EXPECT_TRUE(slide->Texts[0].CharacterRuns.empty());
  EXPECT_TRUE(slide->Texts[1].Text.empty());
  EXPECT_EQ(slide->Texts[1].Type, 1);
  EXPECT_EQ(slide->GetText(2).Text, u"Body");
  ASSERT_EQ(slide->Texts[2].ParagraphRuns.size(), 1u);
  EXPECT_EQ(slide->Texts[2].ParagraphRuns[0].Length, 5);
  EXPECT_EQ(slide->Texts[3].Text, u"Loose");
  EXPECT_EQ(slide->Texts[3].Type, 1);
}

TEST(PowerPointDocumentTest, DualStorage) {
  TPptBuilder b;
  b.Slides = {Slide(256)};
  uint32_t edit = 0;
  const std::vector<uint8_t> top = b.MainStream(edit);
  TPptBuilder inner = b;
  inner.Width = 1200;
  uint32_t innerEdit = 0;
  const std::vector<uint8_t> storage = inner.MainStream(innerEdit);
  ASSERT_EQ(edit, innerEdit);

  b.DualStorage = true;
  b.TopLevelUser = true;  // a top-level current user atom: the top level is read
  auto doc = Load(b.Pack(top, edit, storage));
  EXPECT_EQ(doc->DualStorageIndex, -1);
  EXPECT_EQ(doc->SlideWidthPx(), 960u);

  b.TopLevelUser = false;
  b.TopLevelJunkUser = true;  // a top-level stream without the atom: the storage is read
  doc = Load(b.Pack(top, edit, storage));
  EXPECT_GE(doc->DualStorageIndex, 0);
  EXPECT_EQ(doc->SlideWidthPx(), 200u);

  b.TopLevelJunkUser = false;  // no top-level stream at all
  doc = Load(b.Pack(top, edit, storage));
  EXPECT_EQ(doc->SlideWidthPx(), 200u);
}

TEST(PowerPointDocumentTest, NewestPersistOffsetWins) {
  TPptBuilder b;
  b.Slides = {Slide(256)};
  uint32_t edit = 0;
  std::vector<uint8_t> main = b.MainStream(edit);
  // A second edit saves the slide (persist id 2) again, with a colour scheme.
  TOfficeArtBytes more;
  more.Bytes = main;
  const uint32_t slide = static_cast<uint32_t>(more.Size());
  TOfficeArtBytes body;
  body.Atom(0x03EF, B().U32(0).U32(0).U32(0).U32(0).U32(0).U16(0).U16(0));
  body.Atom(0x07F0, B().U32(0x112233).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0));
  more.Container(0x03EE, body);
  const uint32_t directory = static_cast<uint32_t>(more.Size());
  more.Atom(0x1772, B().U32(1u << 20 | 2).U32(slide));
  const uint32_t newest = static_cast<uint32_t>(more.Size());
  more.Atom(0x0FF5, TPptBuilder::UserEdit(edit, directory, TPptBuilder::kDocumentRef));
  auto doc = Load(b.Pack(more.Bytes, newest));
  ASSERT_EQ(doc->GetPartCount(), 1);
  EXPECT_TRUE(doc->GetSlide(0)->HasColorScheme);
  EXPECT_EQ(doc->PersistOffset(2), static_cast<int32_t>(slide));
  EXPECT_EQ(doc->PersistOffset(1), 0);
  EXPECT_EQ(doc->FindPersistRec(2), &doc->PersistDirectory[0]);
  EXPECT_EQ(doc->FindPersistRec(7), nullptr);

  // An edit whose previous edit is itself.
  TOfficeArtBytes loop;
  loop.Bytes = main;
  const uint32_t self = static_cast<uint32_t>(loop.Size());
  loop.Atom(0x0FF5, TPptBuilder::UserEdit(self, directory, TPptBuilder::kDocumentRef));
  EXPECT_EQ(ErrorOf(b.Pack(loop.Bytes, self)), "PowerPoint user edit chain loops");
}

TEST(PowerPointDocumentTest, PersistDirectoryBounds) {
  TPptBuilder b;
  b.Slides = {Slide(256)};
  uint32_t edit = 0;
  std::vector<uint8_t> main = b.MainStream(edit);
  TOfficeArtBytes more;
  more.Bytes = main;
  // Claims 4000 offsets in a body of two; the second one lies past the stream.
  const uint32_t directory = static_cast<uint32_t>(more.Size());
  more.Atom(0x1772, B().U32(4000u << 20 | 2).U32(0x7FFFFFF0).U32(0));
  const uint32_t newest = static_cast<uint32_t>(more.Size());
  more.Atom(0x0FF5, TPptBuilder::UserEdit(edit, directory, TPptBuilder::kDocumentRef));
  auto doc = Load(b.Pack(more.Bytes, newest));
  ASSERT_GE(doc->PersistDirectory.size(), 1u);
  EXPECT_EQ(doc->PersistDirectory[0].Offsets.size(), 2u);
  EXPECT_EQ(doc->PersistDirectory[0].Offsets[0], -1);
  // Id 2's newest offset is ignored, so the older edit's stands and the slide reads.
  EXPECT_GT(doc->PersistOffset(2), 0);
  EXPECT_TRUE(doc->GetSlide(0)->Read);
}

TEST(PowerPointDocumentTest, Errors) {
  TCompoundFileBuilder cfb;
  cfb.Add(u"Current User", TPptBuilder::CurrentUser(0));
  EXPECT_EQ(ErrorOf(cfb.Build()), "PowerPoint document stream not found");

  TPptBuilder b;
  b.Slides = {Slide(256)};
  uint32_t edit = 0;
  std::vector<uint8_t> main = b.MainStream(edit);
  EXPECT_EQ(ErrorOf(b.Pack(main, edit + 4)), "PowerPoint persist directory has no DocumentContainer entry");
  // The edit names a document persist id the directory lacks.
  TOfficeArtBytes wrongRef;
  wrongRef.Bytes = main;
  wrongRef.Bytes.resize(edit);
  wrongRef.Atom(0x0FF5, TPptBuilder::UserEdit(0, 0, 9));
  EXPECT_EQ(ErrorOf(b.Pack(wrongRef.Bytes, edit)), "PowerPoint persist directory has no DocumentContainer entry");

  // The slide's persist id leads to the document atom inside the container.
  std::vector<uint8_t> wrongSlide = main;
  const size_t slideOffsetAt = main.size() - 36 - 4;  // the directory's last offset, before the user edit
  wrongSlide[slideOffsetAt] = 8;
  wrongSlide[slideOffsetAt + 1] = wrongSlide[slideOffsetAt + 2] = wrongSlide[slideOffsetAt + 3] = 0;
  EXPECT_EQ(ErrorOf(b.Pack(wrongSlide, edit)), "PowerPoint record 0x03EE expected, 0x03E9 found at offset 8");
}

TEST(PowerPointSlideTest, SchemeColours) {
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records.Atom(0x07F0, B().U32(0x000000AA).U32(1).U32(2).U32(3).U32(0x00332211).U32(5).U32(6).U32(7));
  TPptSlideSpec slide = Slide(256, 0x80000000);
  b.Masters = {master};
  b.Slides = {slide, Slide(257)};
  auto doc = Load(b.Build());
  const TPowerPointSlide* m = doc->Masters[0].get();
  EXPECT_EQ(m->SchemeColor(0x04000000), 0xFF332211u);
  EXPECT_EQ(m->SchemeColor(0xFE123456), 0xFE123456u);
  EXPECT_EQ(m->SchemeColor(0xFFFFFFFF), 0xFF0000AAu);
  EXPECT_EQ(m->SchemeColor(0x08000001), 0x08000001u);
  // Without a scheme of its own a slide asks its master; without a master the value stands.
  EXPECT_EQ(doc->GetSlide(0)->SchemeColor(0x04000000), 0xFF332211u);
  EXPECT_EQ(doc->GetSlide(1)->SchemeColor(0x04000000), 0x04000000u);
  EXPECT_EQ(doc->GetSlide(1)->SchemeColor(0xFE123456), 0xFE123456u);
  EXPECT_EQ(doc->GetSlide(0)->GetColor(0x01000000), 0xFF000001u);
}

// A master's scheme list (instance 6, after its own scheme of instance 1) offers schemes
// to the user: the master keeps its own.
TEST(PowerPointSlideTest, TheSchemeListDoesNotReplaceTheMastersScheme) {
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records.Record(0x07F0, 1, 0, B().U32(0xFFFFFF).U32(0x000000).U32(2).U32(3).U32(4).U32(0x333399).U32(6).U32(7));
  master.Records.Record(0x07F0, 6, 0, B().U32(0).U32(0xFFFFFF).U32(2).U32(3).U32(4).U32(0x2E25B9).U32(6).U32(7));
  b.Masters = {master};
  b.Slides = {Slide(256, 0x80000000)};
  auto doc = Load(b.Build());
  const TPowerPointSlide* m = doc->Masters[0].get();
  EXPECT_EQ(m->SchemeColor(0x05000000), 0xFF333399u);
  EXPECT_EQ(m->SchemeColor(0x01000000), 0xFF000000u);
}

// A slide's own scheme counts only when the slide does not follow its master's
// (fMasterScheme clear); following it, the slide's colours are the master's.
TEST(PowerPointSlideTest, ASlideFollowingItsMastersSchemeTakesTheMastersColours) {
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records.Record(0x07F0, 1, 0, B().U32(0x990000).U32(0xFFFFFF).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7));
  TPptSlideSpec follows = Slide(256, 0x80000000), own = Slide(257, 0x80000000);
  for (TPptSlideSpec* s : {&follows, &own})
    s->Records.Record(0x07F0, 1, 0, B().U32(0xFFFFFF).U32(0).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7));
  own.SlideFlags = 0x5;
  b.Masters = {master};
  b.Slides = {follows, own};
  auto doc = Load(b.Build());
  EXPECT_EQ(doc->GetSlide(0)->SchemeColor(0x00000000), 0xFF990000u);
  EXPECT_EQ(doc->GetSlide(1)->SchemeColor(0x00000000), 0xFFFFFFFFu);
  EXPECT_EQ(doc->GetSlide(1)->SchemeColor(0x01000000), 0xFF000000u);
}

TEST(PowerPointSlideTest, DrawingGroupsAndMasterOverrides) {
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records = Drawing(B().Container(0xF003, Shape(1, 5).Append(Shape(2)).Append(Shape(3))));
  // hspMaster 3: the slide's shape overrides the master's shape 3.
  TOfficeArtBytes overrides = B().U16(0x0301).U32(3);
  TOfficeArtBytes inner = B().Container(0xF003, Shape(12, 5).Append(Shape(13)));
  TOfficeArtBytes top = Shape(10, 5).Append(Shape(11, 0, overrides, 1)).Append(inner).Append(Shape(14));
  TPptSlideSpec slide = Slide(256, 0x80000000);
  slide.Records = Drawing(B().Container(0xF003, top));
  b.Masters = {master};
  b.Slides = {slide};
  auto doc = Load(b.Build());
  const TPowerPointSlide* s = doc->GetSlide(0);
  ASSERT_EQ(s->Shapes->Count(), 5);
  const auto shape = [s](int I) { return s->Shapes->GetShape(I); };
  EXPECT_EQ(shape(0)->ShapeId, 10u);
  EXPECT_EQ(shape(0)->Parent, nullptr);
  EXPECT_EQ(shape(1)->Parent, shape(0));
  EXPECT_EQ(shape(2)->ShapeId, 12u);
  EXPECT_EQ(shape(2)->Parent, shape(0));
  EXPECT_EQ(shape(3)->Parent, shape(2));
  // After the inner group container ends, shapes belong to the patriarch again.
  EXPECT_EQ(shape(4)->ShapeId, 14u);
  EXPECT_EQ(shape(4)->Parent, shape(0));
  EXPECT_TRUE(s->HasShapeForMaster(3));
  EXPECT_FALSE(s->HasShapeForMaster(2));
  EXPECT_EQ(doc->Masters[0]->Shapes->Count(), 3);
}

// The master's background, then the slide's own background, then the master's other
// shapes and the slide's: a slide with a background of its own (fMasterBackground clear)
// still shows the master's pictures and decorations over it.
TEST(PowerPointSlideTest, TheSlidesBackgroundLiesUnderTheMastersShapes) {
  const auto filled = [](uint32_t Colour) { return B().U16(0x0181).U32(Colour).U16(0x01BF).U32(0x00100010); };
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records = Drawing(B().Container(
      0xF003, Shape(1, 5).Append(Shape(2, 0x400, filled(0x0000FF), 2)).Append(Shape(3, 0, filled(0x00FF00), 2))));
  TPptSlideSpec slide = Slide(256, 0x80000000);
  slide.Records = Drawing(B().Container(
      0xF003, Shape(10, 5).Append(Shape(12, 0, filled(0xFF0000), 2)).Append(Shape(11, 0x400, filled(0xFFFFFF), 2))));
  slide.SlideFlags = 3;
  b.Masters = {master};
  b.Slides = {slide, Slide(257)};
  auto doc = Load(b.Build());
  const std::string html = platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
  std::vector<size_t> at;
  for (const char* id : {"\"2\"", "\"11\"", "\"3\"", "\"12\""}) {
    at.push_back(html.find(std::string("shape-id=") + id));
    ASSERT_NE(at.back(), std::string::npos) << id << " in " << html;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << html;
  EXPECT_NE(html.find("master:true; background: #ff0000"), std::string::npos) << html;
  // Not following the master's objects, the slide shows the master's background and
  // its own shapes only.
  b.Slides[0].SlideFlags = 2;
  auto own = Load(b.Build());
  const std::string alone = platform::StringToUtf8(own->GetSlide(0)->GetHTML());
  EXPECT_NE(alone.find("shape-id=\"2\""), std::string::npos) << alone;
  EXPECT_EQ(alone.find("shape-id=\"3\""), std::string::npos) << alone;
  EXPECT_NE(alone.find("shape-id=\"12\""), std::string::npos) << alone;
}

// A slide that follows its master's background (fMasterBackground, as PowerPoint writes
// the flags, 7) keeps a background shape of its own that the slide show does not draw:
// drawn, its flat colour hid the master's picture, title and logo.
TEST(PowerPointSlideTest, ASlideFollowingItsMastersBackgroundDrawsNotItsOwn) {
  const auto filled = [](uint32_t Colour) { return B().U16(0x0181).U32(Colour).U16(0x01BF).U32(0x00100010); };
  TPptBuilder b;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records = Drawing(B().Container(
      0xF003, Shape(1, 5).Append(Shape(2, 0x400, filled(0x0000FF), 2)).Append(Shape(3, 0, filled(0x00FF00), 2))));
  TPptSlideSpec slide = Slide(256, 0x80000000);
  slide.Records = Drawing(B().Container(
      0xF003, Shape(10, 5).Append(Shape(11, 0x400, filled(0xFFEECC), 2)).Append(Shape(12, 0, filled(0xFF0000), 2))));
  for (const uint16_t flags : {uint16_t(7), uint16_t(5), uint16_t(3)}) {
    slide.SlideFlags = flags;
    b.Masters = {master};
    b.Slides = {slide};
    auto doc = Load(b.Build());
    const std::string html = platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
    const bool follows = (flags & 4) != 0;
    EXPECT_NE(html.find("shape-id=\"2\""), std::string::npos) << flags << html;
    EXPECT_EQ(html.find("shape-id=\"11\"") == std::string::npos, follows) << flags << html;
    EXPECT_EQ(html.find("#cceeff") == std::string::npos, follows) << flags << html;
    EXPECT_NE(html.find("shape-id=\"3\""), std::string::npos) << flags << html;
    EXPECT_NE(html.find("shape-id=\"12\""), std::string::npos) << flags << html;
  }
}

// A master's text box that numbers the slides shows each slide's number in place of the
// stored "*", counted from the document's first slide number; a placeholder of the master
// still shows no prompt.
TEST(PowerPointSlideTest, SlideNumberFieldsShowTheSlidesNumber) {
  const auto textShape = [](uint32_t Id, const TOfficeArtBytes& ClientData, const TOfficeArtBytes& Box) {
    TOfficeArtBytes body;
    body.Record(0xF00A, 1, 2, B().U32(Id).U32(0));
    body.Record(0xF010, 0, 0, B().U16(0).U16(0).U16(100).U16(0).U16(200).U16(0).U16(300).U16(0));
    if (ClientData.Size()) body.Container(0xF011, ClientData);
    body.Container(0xF00D, Box);
    return B().Container(0xF004, body);
  };
  const auto text = [](std::u16string_view Chars) {
    TOfficeArtBytes units;
    for (char16_t c : Chars) units.U16(c);
    return B().Atom(0x0F9F, B().U32(4)).Atom(0x0FA0, units);
  };
  TPptBuilder b;
  b.FirstSlideNumber = 9;
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  const auto numbered = text(u"Page *").Atom(0x0FD8, B().I32(5));
  const auto prompt = B().Atom(0x0BC3, B().I32(0).U8(1).U8(0).U16(0));
  master.Records = Drawing(B().Container(
      0xF003, Shape(1, 5).Append(textShape(2, {}, numbered)).Append(textShape(3, prompt, text(u"Click here")))));
  b.Masters = {master};
  b.Slides = {Slide(256, 0x80000000), Slide(257, 0x80000000)};
  auto doc = Load(b.Build());
  const std::string first = platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
  const std::string second = platform::StringToUtf8(doc->GetSlide(1)->GetHTML());
  EXPECT_NE(first.find("Page 9"), std::string::npos) << first;
  EXPECT_NE(second.find("Page 10"), std::string::npos) << second;
  EXPECT_EQ(first.find("Page *"), std::string::npos) << first;
  EXPECT_EQ(first.find("Click"), std::string::npos) << first;
  EXPECT_EQ(second.find("Click"), std::string::npos) << second;
}

// A centred subtitle (text type 5) takes its master's centre-body style before the body
// style the document's defaults hand type 5: it was drawn left-aligned, as the body. A
// bulleted level whose bullet stands at the indent, left of the margin, hangs its first
// line out, and its bullet fills the hang, so that the text starts at the margin.
TEST(PowerPointSlideTest, ACentredBodyTakesItsMastersStyleAndBulletsHang) {
  const auto textShape = [](uint32_t Id, uint32_t Type, std::u16string_view Chars) {
    TOfficeArtBytes units;
    for (char16_t c : Chars) units.U16(c);
    TOfficeArtBytes body;
    body.Record(0xF00A, 1, 2, B().U32(Id).U32(0));
    body.Record(0xF010, 0, 0, B().U16(0).U16(0).U16(100).U16(0).U16(600).U16(0).U16(300).U16(0));
    body.Container(0xF00D, B().Atom(0x0F9F, B().U32(Type)).Atom(0x0FA0, units));
    return B().Container(0xF004, body);
  };
  // One level of a master text style: alignment (0 left, 1 centre), then for the body a
  // bullet at indent 0 with the text at margin 576; no character properties.
  const auto style = [](bool Numbered, uint16_t Align, bool Hanging) {
    TOfficeArtBytes level = B().U16(1);
    if (Numbered) level.U16(0);
    if (Hanging)
      level.U32(0x1 | 0x80 | 0x800 | 0x100 | 0x400).U16(1).U16(0x2022).U16(Align).U16(576).U16(0);
    else
      level.U32(0x800).U16(Align);
    return level.U32(0);
  };
  TPptBuilder b;
  // The document's body style is left-aligned; type 5 inherits it there.
  b.EnvironmentRecords = B().Record(0x0FA3, 1, 0, style(false, 0, false));
  TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
  master.Records = B().Record(0x0FA3, 1, 0, style(false, 0, true)).Record(0x0FA3, 5, 0, style(true, 1, false));
  master.Records.Append(Drawing(B().Container(0xF003, Shape(1, 5))));
  TPptSlideSpec slide = Slide(256, 0x80000000);
  slide.Records = Drawing(
      B().Container(0xF003, Shape(10, 5).Append(textShape(11, 5, u"Subtitle")).Append(textShape(12, 1, u"Point"))));
  b.Masters = {master};
  b.Slides = {slide};
  auto doc = Load(b.Build());
  const std::string html = platform::StringToUtf8(doc->GetSlide(0)->GetHTML());
  const size_t sub = html.find("shape-id=\"11\""), point = html.find("shape-id=\"12\"");
  ASSERT_NE(sub, std::string::npos) << html;
  ASSERT_NE(point, std::string::npos) << html;
  const std::string subtitle = html.substr(sub, point - sub), body = html.substr(point);
  EXPECT_NE(subtitle.find("text-align:center"), std::string::npos) << subtitle;
  EXPECT_EQ(subtitle.find("text-align:left"), std::string::npos) << subtitle;
  EXPECT_NE(body.find("text-align:left"), std::string::npos) << body;
  EXPECT_NE(body.find("margin-left:96px;"), std::string::npos) << body;
  EXPECT_NE(body.find("text-indent:-96px;"), std::string::npos) << body;
  EXPECT_NE(body.find("<span style=\"display:inline-block;text-indent:0;min-width:96px;\">&#8226;</span>Point"),
            std::string::npos)
      << body;
}

// The master's slide-number placeholder shows each slide's number when the headers and
// footers show slide numbers (fHasSlideNumber), the document's or the slide's own; it
// showed none, as every master placeholder's prompt.
TEST(PowerPointSlideTest, TheMastersSlideNumberPlaceholderFollowsTheHeadersAndFooters) {
  const auto numberShape = [](uint32_t Id) {
    TOfficeArtBytes units;
    for (char16_t c : std::u16string_view(u"*")) units.U16(c);
    TOfficeArtBytes body;
    body.Record(0xF00A, 1, 2, B().U32(Id).U32(0));
    body.Record(0xF010, 0, 0, B().U16(0).U16(0).U16(100).U16(0).U16(200).U16(0).U16(300).U16(0));
    // A placeholder of type 8, the master's slide number.
    body.Container(0xF011, B().Atom(0x0BC3, B().I32(3).U8(8).U8(2).U16(0)));
    body.Container(0xF00D, B().Atom(0x0F9F, B().U32(4)).Atom(0x0FA0, units).Atom(0x0FD8, B().I32(0)));
    return B().Container(0xF004, body);
  };
  const auto headersFooters = [](uint16_t Instance, uint16_t Flags) {
    return B().Record(0x0FD9, Instance, 0xF, B().Atom(0x0FDA, B().U16(0).U16(Flags)));
  };
  const auto html = [&](const TOfficeArtBytes& Document, const TOfficeArtBytes& SlideOwn) {
    TPptBuilder b;
    b.DocumentRecords = Document;
    TPptSlideSpec master = MasterSpec(int32_t(0x80000000));
    master.Records = Drawing(B().Container(0xF003, Shape(1, 5).Append(numberShape(2))));
    TPptSlideSpec first = Slide(256, 0x80000000), second = Slide(257, 0x80000000);
    second.Records = SlideOwn;
    b.Masters = {master};
    b.Slides = {first, second};
    auto doc = Load(b.Build());
    return std::pair{platform::StringToUtf8(doc->GetSlide(0)->GetHTML()),
                     platform::StringToUtf8(doc->GetSlide(1)->GetHTML())};
  };
  const auto shown = [](const std::string& Html, const char* Number) {
    return Html.find(std::string(">") + Number + "<") != std::string::npos;
  };
  // The slides' settings (instance 3) show numbers; the notes pages' (4) do not count.
  auto [first, second] = html(headersFooters(3, 0x08).Append(headersFooters(4, 0)), {});
  EXPECT_TRUE(shown(first, "1")) << first;
  EXPECT_TRUE(shown(second, "2")) << second;
  // The second slide turns them off for itself.
  std::tie(first, second) = html(headersFooters(3, 0x08), headersFooters(3, 0x20));
  EXPECT_TRUE(shown(first, "1")) << first;
  EXPECT_FALSE(shown(second, "2")) << second;
  // None shown, or no settings at all: no number, as before.
  std::tie(first, second) = html(headersFooters(3, 0x20).Append(headersFooters(4, 0x08)), {});
  EXPECT_FALSE(shown(first, "1")) << first;
  std::tie(first, second) = html({}, {});
  EXPECT_FALSE(shown(first, "1")) << first;
  EXPECT_EQ(first.find('*'), std::string::npos) << first;
}

TEST(PowerPointSlideTest, DrawingOfTheWrongType) {
  TPptBuilder b;
  TPptSlideSpec slide = Slide(256);
  slide.Records = B().Container(0x040C, B().Container(0xF003, {}));
  b.Slides = {slide};
  const std::string error = ErrorOf(b.Build());
  EXPECT_NE(error.find("PowerPoint record 0xF002 expected, 0xF003 found at offset"), std::string::npos) << error;
}

TEST(PowerPointSlideTest, NotesContainerLeavesTheSlideEmpty) {
  TPptBuilder b;
  TPptSlideSpec notes = Slide(256);
  notes.ContainerType = 0x03F0;
  notes.Records = Drawing(B().Container(0xF003, Shape(1)));
  b.Slides = {notes};
  auto doc = Load(b.Build());
  EXPECT_EQ(doc->GetSlide(0)->Shapes->Count(), 0);
  EXPECT_FALSE(doc->GetSlide(0)->Read);
}

}  // namespace
}  // namespace tests::office

namespace tests::office {
namespace {

// A presentation whose OLE object list names object 5 at persist id Ref, and that
// object's compressed storage record claiming Size bytes.
std::vector<uint8_t> WithOleObject(uint32_t Size, int& Errors, std::unique_ptr<TPowerPointDocument>& Doc) {
  TPptBuilder b;
  b.Slides = {Slide(256)};
  uint32_t edit = 0;
  std::vector<uint8_t> main = b.MainStream(edit);
  TOfficeArtBytes more;
  more.Bytes = main;
  const uint32_t object = static_cast<uint32_t>(more.Size());
  more.Record(0x1011, 1, 0, B().U32(Size).U32(0x01020304));
  const uint32_t directory = static_cast<uint32_t>(more.Size());
  more.Atom(0x1772, B().U32(1u << 20 | 9).U32(object));
  const uint32_t newest = static_cast<uint32_t>(more.Size());
  more.Atom(0x0FF5, TPptBuilder::UserEdit(edit, directory, TPptBuilder::kDocumentRef));
  Doc = std::make_unique<TPowerPointDocument>();
  Doc->SetTextMode(true);
  Doc->OnError = [&Errors](vyk::THtOfficeDocument*, const std::exception&) {
    ++Errors;
    return true;
  };
  Doc->LoadFromBytes(b.Pack(more.Bytes, newest));
  Doc->OleObjects.emplace_back(5, 9);
  return more.Bytes;
}

TEST(PowerPointSlideTest, OleStorageSizeIsBounded) {
  int errors = 0;
  std::unique_ptr<TPowerPointDocument> doc;
  // 4 stored bytes may not claim 1 GB, nor even 8 KB (past the ratio).
  for (uint32_t size : {0x40000000u, 8192u}) {
    WithOleObject(size, errors, doc);
    EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(5, 100, 100), u"");
  }
  EXPECT_EQ(errors, 2);
  // Objects not in the table, or without a directory entry, give nothing and no error.
  doc->OleObjects.emplace_back(6, 77);
  EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(6, 100, 100), u"");
  EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(1, 100, 100), u"");
  EXPECT_EQ(errors, 2);
  // A handler that declines the skip lets the refusal through; without one the object is left out.
  doc->OnError = [](vyk::THtOfficeDocument*, const std::exception&) { return false; };
  EXPECT_THROW(doc->GetSlide(0)->GetOleObjectHTML(5, 100, 100), vyk::EHtOfficeFileCorrupted);
  doc->OnError = nullptr;
  EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(5, 100, 100), u"");
  // Nothing left out is kept; a drawn object is drawn once for every slide that shows it,
  // for the way pictures are written at the time.
  EXPECT_TRUE(doc->OleObjectHtml.empty());
  doc->OleObjectHtml[{5, doc->GetImages()}] = u"<svg>kept</svg>";
  EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(5, 100, 100), u"<svg>kept</svg>");
  doc->SetImages(!doc->GetImages());
  EXPECT_EQ(doc->GetSlide(0)->GetOleObjectHTML(5, 100, 100), u"");
}

TEST(PowerPointDocumentTest, HtmlStopsBeforeTheCeiling) {
  TPptBuilder b;
  b.Slides = {Slide(256), Slide(257)};
  auto doc = Load(b.Build());
  const int32_t saved = vyk::MaxHtmlLength;
  vyk::MaxHtmlLength = 150;  // one empty slide div is about 100 characters
  EXPECT_THROW(doc->GetHTML(), vyk::EHtOfficeTooLarge);
  vyk::MaxHtmlLength = saved;
}

}  // namespace
}  // namespace tests::office
