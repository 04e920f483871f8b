// The OfficeArt content of a Word file from hand-made table streams: the blip store with
// pictures after their entries, in the WordDocument stream and past it; the main and
// header drawings with nested groups; containers whose lengths lie; and the picture
// counts of the corpus files beside LibreOffice's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using office::B;
using office::TOfficeArtBytes;

constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFdgg = 0xF006;
constexpr uint16_t kFbse = 0xF007;
constexpr uint16_t kFdg = 0xF008;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kFopt = 0xF00B;
constexpr uint16_t kBlipPng = 0xF01E;
constexpr uint32_t kNoDelay = 0xFFFFFFFF;
// Where the content starts in the test table streams.
constexpr uint32_t kFc = 16;

// A PNG blip of one identifier holding Data.
TOfficeArtBytes PngBlip(const std::string& Data) {
  TOfficeArtBytes body;
  for (int i = 0; i < 16; ++i) body.U8(0x11);
  body.U8(0xFF).Ascii(Data);
  return B().Record(kBlipPng, 0x6E0, 0, body);
}

// An FBSE whose blip follows it (foDelay none) or lies at Delay of the WordDocument stream.
TOfficeArtBytes Fbse(uint32_t Delay, const TOfficeArtBytes& After = {}) {
  TOfficeArtBytes body;
  body.U8(6).U8(6);
  for (int i = 0; i < 16; ++i) body.U8(0x22);
  body.U16(0xFF).U32(0).U32(1).U32(Delay).U8(0).U8(0).U8(0).U8(0);
  body.Append(After);
  return B().Record(kFbse, 6, 2, body);
}

// A shape container: its FSP, and a text id property when Txid is not 0.
TOfficeArtBytes Shape(uint32_t Id, uint32_t Txid = 0) {
  TOfficeArtBytes body;
  body.Record(kFsp, 1, 2, B().U32(Id).U32(0));
  if (Txid != 0) body.Record(kFopt, 1, 3, B().U16(0x0080).U32(Txid));
  return B().Container(kSpContainer, body);
}

TOfficeArtBytes Drawing(uint8_t Label, const TOfficeArtBytes& Records) {
  return B().U8(Label).Container(kDgContainer, B().Record(kFdg, 1, 0, B().U32(0).U32(0)).Append(Records));
}

TOfficeArtBytes DrawingGroup(const TOfficeArtBytes& Store) {
  return B().Container(kDggContainer, B().Atom(kFdgg, B().U32(0).U32(0).U32(0).U32(0)).Append(Store));
}

// A document whose table stream holds Content at kFc; the text ids its shapes asked for
// with the header-drawing flag at the time.
class TArtDocument : public vyk::TWordDocument {
 public:
  std::vector<std::pair<int32_t, bool>> Asked;

  explicit TArtDocument(const TOfficeArtBytes& Content, std::vector<uint8_t> Word = std::vector<uint8_t>(64, 0),
                        uint32_t Lcb = 0) {
    std::vector<uint8_t> table(kFc, 0);
    table.insert(table.end(), Content.Bytes.begin(), Content.Bytes.end());
    FFibRgFcLcb[vyk::wfib::kDggInfo] = {kFc, Lcb ? Lcb : static_cast<uint32_t>(Content.Bytes.size())};
    FTableStream = std::make_unique<platform::TMemoryStream>(std::move(table));
    FWordStream = std::make_unique<platform::TMemoryStream>(std::move(Word));
  }
  vyk::TOfficeText GetText(int32_t Index) override {
    Asked.emplace_back(Index, FReadingHeaderDrawing);
    return {};
  }
};

std::string DataOf(const vyk::TOfficeArtPicture* P) { return P ? std::string(P->Data.begin(), P->Data.end()) : "(none)"; }

TEST(WordOfficeArt, TheBlipStoreTakesPicturesAfterTheEntryAndInTheWordStream) {
  // The WordDocument stream holds a blip at 8; an entry delayed past the stream stays empty.
  std::vector<uint8_t> word(8, 0);
  const TOfficeArtBytes delayed = PngBlip("delayed");
  word.insert(word.end(), delayed.Bytes.begin(), delayed.Bytes.end());
  const TOfficeArtBytes store = B().Record(kBStoreContainer, 3, 0xF,
                                           Fbse(kNoDelay, PngBlip("inline")).Append(Fbse(8)).Append(Fbse(0x7FFF0000)));
  TArtDocument doc(DrawingGroup(store), word);
  doc.ReadOfficeArtContent();
  ASSERT_EQ(doc.FBlips.size(), 3u);
  EXPECT_EQ(DataOf(doc.GetOfficeArtPicture(0)), "inline");
  EXPECT_EQ(platform::StringToUtf8(doc.FBlips[0].Kind), "PNG");
  EXPECT_EQ(DataOf(doc.GetOfficeArtPicture(1)), "delayed");
  EXPECT_TRUE(doc.FBlips[2].Data.empty());
  EXPECT_EQ(doc.GetOfficeArtPicture(-1), nullptr);
  EXPECT_EQ(doc.GetOfficeArtPicture(3), nullptr);
  const vyk::THtBytes bytes = doc.GetPicture(1);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "delayed");
  EXPECT_TRUE(doc.GetPicture(3).empty());
  EXPECT_EQ(doc.FShapes->Count(), 0);
}

TEST(WordOfficeArt, NestedGroupsAndBothDrawings) {
  // Main drawing: the top group (1024) holds 1025, the inner group 1026 with 1027, and
  // 1028; the background 1029 stands after it. Header drawing: 2048.
  const TOfficeArtBytes inner = B().Container(kSpgrContainer, Shape(1026).Append(Shape(1027)));
  const TOfficeArtBytes top =
      B().Container(kSpgrContainer, Shape(1024).Append(Shape(1025, 0x10000)).Append(inner).Append(Shape(1028)));
  const TOfficeArtBytes content = DrawingGroup(B().Record(kBStoreContainer, 0, 0xF, B()))
                                      .Append(Drawing(0, TOfficeArtBytes(top).Append(Shape(1029))))
                                      .Append(Drawing(1, Shape(2048, 0x20000)));
  TArtDocument doc(content);
  doc.ReadOfficeArtContent();
  const vyk::TOfficeArtShapes& shapes = *doc.FShapes;
  ASSERT_EQ(shapes.Count(), 3);
  const vyk::TOfficeArtShape* group = shapes.GetShape(0);
  EXPECT_EQ(group->ShapeId, 1024u);
  ASSERT_TRUE(group->Children);
  ASSERT_EQ(group->Children->Count(), 3);
  EXPECT_EQ(group->Children->GetShape(0)->ShapeId, 1025u);
  const vyk::TOfficeArtShape* nested = group->Children->GetShape(1);
  EXPECT_EQ(nested->ShapeId, 1026u);
  EXPECT_EQ(nested->Parent, group);
  ASSERT_TRUE(nested->Children);
  ASSERT_EQ(nested->Children->Count(), 1);
  EXPECT_EQ(nested->Children->GetShape(0)->ShapeId, 1027u);
  EXPECT_EQ(nested->Children->GetShape(0)->Parent, nested);
  // After the inner group's end the walk is back in the outer group.
  EXPECT_EQ(group->Children->GetShape(2)->ShapeId, 1028u);
  EXPECT_EQ(group->Children->GetShape(2)->Parent, group);
  EXPECT_EQ(shapes.GetShape(1)->ShapeId, 1029u);
  EXPECT_EQ(shapes.GetShape(1)->Parent, nullptr);
  EXPECT_EQ(shapes.GetShape(2)->ShapeId, 2048u);
  EXPECT_EQ(shapes.GetShape(0)->Owner, &doc);
  EXPECT_EQ(shapes.GetShape(0)->OwnerKind, vyk::TOfficeArtOwnerKind::okWord);
  // The text ids were asked while each drawing was read.
  ASSERT_EQ(doc.Asked.size(), 2u);
  EXPECT_EQ(doc.Asked[0], std::make_pair(0x10000, false));
  EXPECT_EQ(doc.Asked[1], std::make_pair(0x20000, true));
  EXPECT_FALSE(doc.FReadingHeaderDrawing);
  EXPECT_EQ(shapes.FindShapeDeep(1027), nested->Children->GetShape(0));
}

TEST(WordOfficeArt, ADrawingGroupPastTheStreamIsCorrupt) {
  // The container claims 4096 bytes more than the table stream holds.
  TOfficeArtBytes content = DrawingGroup(B());
  content.Bytes[4] = 0x00;
  content.Bytes[5] = 0x10;
  TArtDocument doc(content);
  try {
    doc.ReadOfficeArtContent();
    FAIL() << "no error";
  } catch (const vyk::EHtOfficeFileCorrupted& E) {
    EXPECT_EQ(std::string(E.what()), "The drawing group container at 16 of the table stream ends past the stream");
  }
  // So does content that holds less than a record header; content that starts past the
  // stream is none, as the reader's other tables are.
  TArtDocument shortOne(B().U32(0));
  EXPECT_THROW(shortOne.ReadOfficeArtContent(), vyk::EHtOfficeFileCorrupted);
  TArtDocument past(content);
  past.FFibRgFcLcb[vyk::wfib::kDggInfo] = {0x10000, 8};
  EXPECT_NO_THROW(past.ReadOfficeArtContent());
  EXPECT_TRUE(past.FBlips.empty());
  // Without the pair nothing is read.
  TArtDocument none(content);
  none.FFibRgFcLcb[vyk::wfib::kDggInfo] = {kFc, 0};
  EXPECT_NO_THROW(none.ReadOfficeArtContent());
}

TEST(WordOfficeArt, InnerLengthsThatLieAreCut) {
  struct TCase {
    const char* What;
    TOfficeArtBytes Content;
    uint32_t Lcb;
    size_t Blips;
    int32_t Shapes;
  };
  // A store that claims to run past its drawing group keeps the entries it holds.
  TOfficeArtBytes store = B().Record(kBStoreContainer, 1, 0xF, Fbse(kNoDelay, PngBlip("a")));
  store.Bytes[4] = 0xF0;
  // An entry whose blip claims more than the stream: the picture is left out.
  TOfficeArtBytes lyingBlip = PngBlip("b");
  lyingBlip.Bytes[6] = 0x10;
  const TOfficeArtBytes emptyStore = B().Record(kBStoreContainer, 0, 0xF, B());
  // A drawing that claims to run past the content, and a shape container past its drawing.
  TOfficeArtBytes longDrawing = Drawing(0, Shape(1).Append(Shape(2)));
  longDrawing.Bytes[1 + 6] = 0x40;
  TOfficeArtBytes longShape = Shape(1);
  longShape.Bytes[6] = 0x40;
  // A group container past its drawing: its shapes still become its members.
  TOfficeArtBytes longGroup = B().Container(kSpgrContainer, Shape(1).Append(Shape(2)));
  longGroup.Bytes[6] = 0x40;
  TCase cases[] = {
      {"store past its group", DrawingGroup(store), 0, 1, 0},
      {"blip past the stream", DrawingGroup(B().Record(kBStoreContainer, 1, 0xF, Fbse(kNoDelay, lyingBlip))), 0, 1, 0},
      {"drawing past the content", DrawingGroup(emptyStore).Append(longDrawing), 0, 0, 2},
      {"shape past its drawing", DrawingGroup(emptyStore).Append(Drawing(0, longShape)), 0, 0, 1},
      {"group past its drawing", DrawingGroup(emptyStore).Append(Drawing(0, longGroup)), 0, 0, 1},
      // An lcb past the stream reads what the stream holds.
      {"lcb past the stream", DrawingGroup(emptyStore).Append(Drawing(0, Shape(1))), 0x7FFFFFF0, 0, 1},
      // A drawing cut before its FDG, and a lone label byte.
      {"cut drawing", DrawingGroup(emptyStore).U8(0).Container(kDgContainer, B()), 0, 0, 0},
      {"label alone", DrawingGroup(emptyStore).U8(1), 0, 0, 0},
  };
  for (TCase& c : cases) {
    TArtDocument doc(c.Content, std::vector<uint8_t>(64, 0), c.Lcb);
    doc.ReadOfficeArtContent();
    EXPECT_EQ(doc.FBlips.size(), c.Blips) << c.What;
    EXPECT_EQ(doc.FShapes->Count(), c.Shapes) << c.What;
    if (c.Blips > 0) {
      EXPECT_EQ(DataOf(doc.GetOfficeArtPicture(0)), std::string(c.What) == "blip past the stream" ? "" : "a") << c.What;
    }
  }
}

TEST(WordOfficeArt, GroupsNestToABoundedDepth) {
  // 40 groups inside each other, each with its own shape and a member after the inner group.
  TOfficeArtBytes nested = Shape(5000);
  for (uint32_t i = 40; i > 0; --i) nested = B().Container(kSpgrContainer, Shape(i).Append(nested).Append(Shape(1000 + i)));
  TArtDocument doc(DrawingGroup(B().Record(kBStoreContainer, 0, 0xF, B())).Append(Drawing(0, nested)));
  doc.ReadOfficeArtContent();
  ASSERT_EQ(doc.FShapes->Count(), 1);
  // Groups open to the depth bound; the deeper ones are passed over whole, and the
  // deepest open group keeps the member after them.
  const int32_t deepest = vyk::kOfficeArtMaxDepth;
  const vyk::TOfficeArtShape* last = doc.FShapes->FindShapeDeep(deepest);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Parent, doc.FShapes->FindShapeDeep(deepest - 1));
  EXPECT_EQ(doc.FShapes->FindShapeDeep(deepest + 1), nullptr);
  EXPECT_EQ(doc.FShapes->FindShapeDeep(5000), nullptr);
  const vyk::TOfficeArtShape* after = doc.FShapes->FindShapeDeep(1000 + deepest);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Parent, last);
  EXPECT_NE(doc.FShapes->FindShapeDeep(1001), nullptr);
}

// The pictures of the blip store of corpus files, beside LibreOffice 24.2's HTML export
// of the same files. FloatingPictures.doc: two store entries, the first unused (no
// references, no blip after it), the second the PNG that LibreOffice writes as its one
// picture file (placed 19 times; its second file is the replacement of an embedded
// object). testCroppedPictures.doc has no blip store: its two pictures, LibreOffice's
// two JPEG files, are inline pictures of the Data stream.
TEST(WordOfficeArt, CorpusPictureCounts) {
  struct TCase {
    const char* File;
    size_t Blips;
    size_t WithData;
  };
  const TCase cases[] = {
      {"document_FloatingPictures.doc", 2, 1},
      {"document_testCroppedPictures.doc", 0, 0},
  };
  for (const TCase& c : cases) {
    const std::filesystem::path file = CorpusDir() / "doc" / c.File;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(file.string()));
    size_t withData = 0;
    for (const vyk::TOfficeArtPicture& p : doc.FBlips) withData += p.Data.empty() ? 0 : 1;
    EXPECT_EQ(doc.FBlips.size(), c.Blips) << c.File;
    EXPECT_EQ(withData, c.WithData) << c.File;
    if (c.WithData > 0) {
      EXPECT_EQ(platform::StringToUtf8(doc.FBlips[1].Kind), "PNG");
      EXPECT_EQ(doc.GetPicture(1), doc.FBlips[1].Data);
    }
  }
}

}  // namespace
}  // namespace tests::word
