// TOORelations: the tree of a package relationships part (OPC "_rels/*.rels", ECMA-376
// Part 2, 9.3): "Relationship" children with the attributes "Id", "Type" and "Target".
// A reader loads it with LoadXMLPart(name, TOORelations), sets Folder to the folder of
// the part the relationships belong to, and asks for the package path behind an id;
// relationships it adds get free ids from a small index of the numbers in use.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htxml/XMLNode.h"

namespace vyk {

class TOORelations : public THtXMLNode {
  HT_NODE_CLASS(TOORelations)

 public:
  TOORelations() = default;

  // The folder of the part the relationships belong to, with a trailing "/" ("word/",
  // "xl/drawings/"); empty for the package's own relationships.
  String Folder;

  // The "Target" of the first child whose "Id" is RelID; empty when none.
  String Target(std::u16string_view RelID) const;
  // Target(RelID) as a package path; empty when none.
  String GetFileName(std::u16string_view RelID) const;
  // A target relative to Folder as a package path: "/" starts at the package's root,
  // each "../" goes one folder up.
  String RelativetoAbsolute(std::u16string_view RelativePath) const;
  // A package path as a target relative to Folder.
  String AbsolutetoRelative(std::u16string_view AbsolutePath) const;
  // "rId" and a number no child's "Id" has. The id is not taken until it is added.
  String GenRelID();
  // Appends a "Relationship" child with Type, Target and Id; answers it.
  THtXMLNode* AddRelation(std::u16string_view Type, std::u16string_view ATarget, std::u16string_view Id);

  // The number of an id "rId" + 1 to 9 digits without a leading zero; 0 for any other.
  static uint32_t RelIdNumber(std::u16string_view Id);

 private:
  bool IndexIsCurrent() const;
  void RebuildIndex();
  void Mark(uint32_t Number);
  void TakeSnapshot();

  // The id index: Used[n] for the numbers 1..UsedCapacity in use.
  uint32_t UsedCapacity = 0;
  std::vector<uint8_t> Used;
  uint32_t NextFree = 1;
  // The children when the index was made.
  int32_t SnapshotCount = 0;
  const THtNode* SnapshotLast = nullptr;
  String SnapshotLastId;
};

}  // namespace vyk
