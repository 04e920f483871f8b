// Drawings read into shape trees from byte tables, and drawings found at any container
// depth of a record stream.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/officeart/OfficeArtDrawing.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

namespace tests::office {
namespace {

using vyk::TOfficeArtShapes;

// A 24-byte shape container: its own header around a 0xF00A record whose 8-byte body is the id,
// then the flags. Of the flags used here, 0x1 marks a group, 0x4 the drawing's top group and 0x400
// the background.
TOfficeArtBytes ShapeContainer(uint32_t Id, uint32_t Flags) {
  return B().Container(0xF004, B().Record(0xF00A, 1, 2, B().U32(Id).U32(Flags)));
}

// The first shape in a 0xF003 container describes the group itself, so the order of the appends
// decides the tree: 1024 holds 1025 and the group 1026, which holds 1027. The background 1028
// follows the top group instead of standing in it.
TOfficeArtBytes Drawing() {
  const auto inner = B().Append(ShapeContainer(1026, 0x1)).Append(ShapeContainer(1027, 0));
  const auto top = B().Append(ShapeContainer(1024, 0x5)).Append(ShapeContainer(1025, 0)).Container(0xF003, inner);
  return B().Atom(0xF008, B().U32(4).U32(1028)).Container(0xF003, top).Append(ShapeContainer(1028, 0x400));
}

TEST(OfficeArtDrawing, GroupsHoldTheirMembersAndTheTopGroupsMembersStandAtTheTop) {
  const auto bytes = Drawing();
  auto stream = bytes.Stream();
  TOfficeArtShapes shapes;
  vyk::ReadOfficeArtDrawing(*stream, bytes.Size(), nullptr, vyk::TOfficeArtOwnerKind::okWord, shapes);
  ASSERT_EQ(shapes.Count(), 3);
  EXPECT_EQ(shapes.GetShape(0)->ShapeId, 1025u);
  EXPECT_EQ(shapes.GetShape(1)->ShapeId, 1026u);
  EXPECT_EQ(shapes.GetShape(2)->ShapeId, 1028u);
  EXPECT_TRUE(shapes.GetShape(2)->IsBackground());
  EXPECT_EQ(shapes.GetShape(0)->Parent, nullptr);
  ASSERT_TRUE(shapes.GetShape(1)->Children);
  ASSERT_EQ(shapes.GetShape(1)->Children->Count(), 1);
  EXPECT_EQ(shapes.GetShape(1)->Children->GetShape(0)->Parent, shapes.GetShape(1));
  EXPECT_EQ(shapes.FindShape(1027), shapes.GetShape(1)->Children->GetShape(0));
  EXPECT_EQ(stream->Position(), bytes.Size());
}

TEST(OfficeArtDrawing, DrawingsAreFoundInsideOtherContainers) {
  const auto ppDrawing = B().Container(0x040C, B().Container(0xF002, Drawing()));
  const auto slide = B().Container(0x03EE, B().Atom(0x03EF, B().U32(0)).Append(ppDrawing));
  const auto bytes = B().Append(slide).Atom(0x0FF5, B().U32(1)).Append(slide);
  auto stream = bytes.Stream();
  int32_t found = 0, shapes = 0;
  vyk::FindOfficeArtDrawings(*stream, bytes.Size(), [&](const vyk::TOfficeArtRecordHeader& H) {
    ++found;
    TOfficeArtShapes drawing;
    vyk::ReadOfficeArtDrawing(*stream, H.End, nullptr, vyk::TOfficeArtOwnerKind::okPowerPoint, drawing);
    // Count covers the top level only: 1025, 1026 and 1028 for each slide, 3 + 3 = 6, without the
    // nested 1027.
    shapes += drawing.Count();
  });
  EXPECT_EQ(found, 2);
  EXPECT_EQ(shapes, 6);
}

// Groups nested past the depth limit are skipped, not followed down the stack.
TEST(OfficeArtDrawing, DeepNestingStopsAtTheLimit) {
  TOfficeArtBytes group = ShapeContainer(1, 0x1);
  // Each turn wraps what is built so far, so 201 ends outermost and 1 lies 200 levels below it.
  // Shape 180, 21 levels below 201, must survive the limit, while 1 must not.
  for (int i = 0; i < 200; ++i)
    group = B().Append(ShapeContainer(static_cast<uint32_t>(i + 2), 0x1)).Container(0xF003, group);
  const auto bytes = B().Container(0xF003, B().Append(ShapeContainer(1024, 0x5)).Container(0xF003, group));
  auto stream = bytes.Stream();
  TOfficeArtShapes shapes;
  vyk::ReadOfficeArtDrawing(*stream, bytes.Size(), nullptr, vyk::TOfficeArtOwnerKind::okWord, shapes);
  ASSERT_EQ(shapes.Count(), 1);
  EXPECT_EQ(shapes.FindShapeDeep(1), nullptr);
  EXPECT_NE(shapes.FindShapeDeep(180), nullptr);
  int32_t found = 0;
  auto walk = bytes.Stream();
  // There is no 0xF002 container in these bytes, so the callback never runs, yet the walk must
  // still end at the last byte despite the nesting.
  vyk::FindOfficeArtDrawings(*walk, bytes.Size(), [&](const vyk::TOfficeArtRecordHeader&) { ++found; });
  EXPECT_EQ(found, 0);
  EXPECT_EQ(walk->Position(), bytes.Size());
}

}  // namespace
}  // namespace tests::office
