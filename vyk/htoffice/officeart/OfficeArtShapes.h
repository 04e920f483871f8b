// TOfficeArtShapes: the shapes of one binary Office drawing in document order, a group
// holding its members in a list of its own, with the look-ups by shape identifier that
// anchors, connector rules and groups use.
#pragma once

#include <cstdint>

#include "vyk/htutils/ObjectList.h"

namespace vyk {

class TOfficeArtShape;

class TOfficeArtShapes : public THtObjectList {
 public:
  explicit TOfficeArtShapes(bool AOwnsObjects = true) : THtObjectList(AOwnsObjects) {}

  // The shape at a 0-based index; an index outside the list raises the list's error.
  TOfficeArtShape* GetShape(int32_t Index) const;
  // The list first, then the members of its groups (one level); none when absent.
  TOfficeArtShape* FindShape(uint32_t Id) const;
  // Depth first in document order through groups at any depth; none when absent.
  TOfficeArtShape* FindShapeDeep(uint32_t Id) const;

 private:
  TOfficeArtShape* FindShapeDeepAt(uint32_t Id, int32_t Depth) const;
};

}  // namespace vyk
