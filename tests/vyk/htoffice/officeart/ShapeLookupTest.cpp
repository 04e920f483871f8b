// Shapes found by their identifier: the list first and one level into groups, or depth
// first through every group.
#include <gtest/gtest.h>

#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

namespace tests::office {
namespace {

using vyk::TOfficeArtShape;
using vyk::TOfficeArtShapes;

// The pointer returned is the one handed to the list, so tests can compare it with what a search
// gives back.
TOfficeArtShape* AddShape(TOfficeArtShapes& List, uint32_t Id) {
  auto* shape = new TOfficeArtShape(nullptr, vyk::TOfficeArtOwnerKind::okWord);
  shape->ShapeId = Id;
  List.Add(shape);
  return shape;
}

// Call it once per group: a second call replaces the list, and the children added before go with
// it.
TOfficeArtShapes& ChildrenOf(TOfficeArtShape* Group) {
  Group->Children = std::make_unique<TOfficeArtShapes>();
  return *Group->Children;
}

TEST(OfficeArtShapes, AnEmptyListFindsNothing) {
  TOfficeArtShapes list;
  EXPECT_EQ(list.FindShape(1025), nullptr);
  EXPECT_EQ(list.FindShapeDeep(1025), nullptr);
  // An index past the end throws, where an identifier not found gives null.
  EXPECT_THROW(list.GetShape(0), std::exception);
}

TEST(OfficeArtShapes, TopLevelWinsForFindShapeTheGroupChildForFindShapeDeep) {
  TOfficeArtShapes list;
  TOfficeArtShape* group = AddShape(list, 1024);
  TOfficeArtShape* child = AddShape(ChildrenOf(group), 1025);
  // Identifier 1025 is now at index 1 and inside the group at index 0, so the result shows which
  // place is searched first.
  TOfficeArtShape* second = AddShape(list, 1025);
  EXPECT_EQ(list.FindShape(1025), second);
  EXPECT_EQ(list.FindShapeDeep(1025), child);
  EXPECT_EQ(list.GetShape(1), second);
  EXPECT_EQ(list.FindShape(1024), group);
}

TEST(OfficeArtShapes, TwoGroupsDeepOnlyFindShapeDeep) {
  TOfficeArtShapes list;
  // Shape 1 gets no children, so both searches must pass a plain shape before the group.
  AddShape(list, 1);
  TOfficeArtShape* outer = AddShape(list, 2);
  TOfficeArtShape* inner = AddShape(ChildrenOf(outer), 3);
  TOfficeArtShape* deep = AddShape(ChildrenOf(inner), 4);
  EXPECT_EQ(list.FindShape(3), inner);
  EXPECT_EQ(list.FindShape(4), nullptr);
  EXPECT_EQ(list.FindShapeDeep(4), deep);
  EXPECT_EQ(list.FindShapeDeep(5), nullptr);
}

}  // namespace
}  // namespace tests::office
