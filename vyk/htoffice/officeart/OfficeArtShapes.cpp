/*
 * Looks up drawing shapes by identifier in a list whose groups hold lists of their own. One search
 * covers the whole list before looking one level into groups, the other descends into each group
 * as it meets it, so with duplicate identifiers they can return different shapes.
 */
#include "vyk/htoffice/officeart/OfficeArtShapes.h"

#include "vyk/htoffice/officeart/OfficeArtShape.h"

namespace vyk {

// The cast is unchecked, so the list must hold nothing but TOfficeArtShape objects.
TOfficeArtShape* TOfficeArtShapes::GetShape(int32_t Index) const { return static_cast<TOfficeArtShape*>(Get(Index)); }

TOfficeArtShape* TOfficeArtShapes::FindShape(uint32_t Id) const {
  // A shape of this list wins over a group member with the same identifier, even if the group
  // stands earlier.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetShape(i)->ShapeId == Id) return GetShape(i);
  for (int32_t i = 0; i < Count(); ++i) {
    const TOfficeArtShapes* children = GetShape(i)->Children.get();
    if (!children) continue;
    for (int32_t j = 0; j < children->Count(); ++j)
      if (children->GetShape(j)->ShapeId == Id) return children->GetShape(j);
  }
  return nullptr;
}

TOfficeArtShape* TOfficeArtShapes::FindShapeDeep(uint32_t Id) const { return FindShapeDeepAt(Id, 0); }

TOfficeArtShape* TOfficeArtShapes::FindShapeDeepAt(uint32_t Id, int32_t Depth) const {
  // Readers build no deeper trees than their drawings nest; this only guards the stack.
  if (Depth > kOfficeArtMaxDepth) return nullptr;
  // A group is tested before its members, and its members before the next sibling.
  for (int32_t i = 0; i < Count(); ++i) {
    TOfficeArtShape* shape = GetShape(i);
    if (shape->ShapeId == Id) return shape;
    if (shape->Children)
      if (TOfficeArtShape* found = shape->Children->FindShapeDeepAt(Id, Depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace vyk
