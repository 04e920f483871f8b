/*
 * Tracks how far floats reach in from the left and right edges of a block's content box, and finds
 * where boxes fit between them. Each side is a top-to-bottom list of vertical bands, each with a
 * width measured from its own edge. Adding a float records it in its owner's map and then, shifted
 * into each container's coordinates, in the maps further out until a block keeps its floats
 * inside. Importing goes the other way, so a nested block starts from the bands its container
 * already holds. Placement queries then read both sides.
 */
#include "vyk/htmlcss/BlockFloats.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

bool Near(float A, float B) { return std::fabs(A - B) <= 0.0001f; }

// A block whose floats stay inside it.
bool Closed(TStyledHTMLNode* N) { return !N->HasFlag(efText) && !N->Tag().empty() && N->IsBlockContainer(); }

// Where the owner's content box lies in its container's content coordinates, and the
// container; false when floats stay in the owner.
bool Enclosing(TStyledHTMLNode* Owner, TRectF& I, TStyledHTMLNode*& C) {
  if (!Owner->StyledParent() || Closed(Owner)) return false;
  C = Owner->Container;
  if (!C || C == Owner) return false;
  I = Owner->InnerRect();
  return true;
}

// Returns a relative offset in pixels. A missing style or property, an auto or initial value and a
// non-finite result all count as no shift, so bad input cannot push NaN into the bands.
float OffsetPx(TBaseElementStyle* S, std::u16string_view Name, const float* Base) {
  const TCSSPropRec* rec = FindPropRec(Name);
  if (!S || !rec) return 0;
  TMeasure m;
  m.Init(S);
  S->GetMeasureProp(rec->ID, m, Base, false);
  if (m.GetAuto() || m.Flags.Contains(mfInitial)) return 0;
  const float v = m.PxF();
  return std::isfinite(v) ? v : 0;
}

}  // namespace

// Returns the widest band touching y1 to y2, with one pixel of slack at the lower ends so that
// rounding does not make neighbours collide. A band from 0 to 50 no longer counts at y1 = 49. With
// y1 equal to y2 only the second test can match, so a zero-height query still sees the band around
// it.
float TBlockSide::WidthAt(float y1, float y2) const {
  float w = 0;
  for (const TBlockSideRec& b : Items)
    if ((b.Top >= y1 && b.Top < y2 - 1) || (y1 >= b.Top && y1 < b.Bottom - 1)) w = std::max(w, b.Width);
  return w;
}

void TBlockSide::Widest(float& Width, float& ABottom) const {
  Width = ABottom = 0;
  for (const TBlockSideRec& b : Items)
    if (b.Width >= Width) {
      Width = b.Width;
      ABottom = b.Bottom;
    }
}

// Inserts a float by overwriting: where it overlaps older bands its width replaces theirs, even if
// smaller. With a band 0 to 50 of width 100, adding 20 to 80 of width 60 leaves 0 to 20 at 100 and
// 20 to 80 at 60. Merge keeps the larger width instead.
void TBlockSide::Add(float Top, float Bottom, float Width, TStyledHTMLNode* E) {
  const float t = std::max(0.0f, Top);
  // Written as a negated comparison so that NaN is rejected along with zero and negative widths.
  if (!(Width > 0)) return;
  if (!Items.empty() && Items.front().Top >= Bottom) {
    Items.insert(Items.begin(), {t, Bottom, Width, E});
    return;
  }
  size_t i = 0;
  while (i < Items.size() && !(Items[i].Bottom > t)) ++i;
  if (i == Items.size()) {
    Items.push_back({t, Bottom, Width, E});
    return;
  }
  // A range equal to an existing band within the tolerance only widens it, which avoids sliver
  // bands from rounding.
  if (Near(Items[i].Top, t) && Near(Items[i].Bottom, Bottom)) {
    Items[i].Width = std::max(Items[i].Width, Width);
    return;
  }
  // The first band ending below t starts at or after the new range, so the range falls in a gap
  // and goes in front of it.
  if (Items[i].Top >= Bottom) {
    Items.insert(Items.begin() + ptrdiff_t(i), {t, Bottom, Width, E});
    return;
  }
  // Keep the part of the old band above the new range as its own band, then step on to the
  // overlapped part.
  if (t > Items[i].Top) {
    TBlockSideRec above = Items[i];
    above.Bottom = t;
    Items.insert(Items.begin() + ptrdiff_t(i), above);
    ++i;
  }
  Items[i].Top = t;
  if (Items[i].Bottom >= Bottom) {
    // The old band outlasts the new range, so its lower remainder keeps the old width: 0 to 100
    // cut by 20 to 60 ends as three bands.
    if (Items[i].Bottom > Bottom) {
      TBlockSideRec below = Items[i];
      below.Top = Bottom;
      Items.insert(Items.begin() + ptrdiff_t(i + 1), below);
    }
    Items[i].Bottom = Bottom;
    Items[i].Width = Width;
    return;
  }
  Items[i].Bottom = Bottom;
  Items[i].Width = Width;
  // The new range runs past band i, so following bands that end within it are swallowed.
  size_t j = i + 1;
  while (j < Items.size() && !(Items[j].Bottom > Bottom)) ++j;
  if (j == Items.size()) {
    Items.resize(i + 1);
  } else if (j == i + 1) {
    if (Items[j].Top < Bottom) Items[j].Top = Bottom;
  } else {
    Items.erase(Items.begin() + ptrdiff_t(i + 1), Items.begin() + ptrdiff_t(j));
  }
}

// Rebuilds the list so that every overlapped slice keeps the larger width. With a band 0 to 50 of
// width 100, merging 20 to 80 of width 60 gives 0 to 20 and 20 to 50 at 100, then 50 to 80 at 60.
void TBlockSide::Merge(float Top, float Bottom, float Width, TStyledHTMLNode* E) {
  const float t = std::max(0.0f, Top);
  if (!(Width > 0) || t >= Bottom) return;
  std::vector<TBlockSideRec> out;
  out.reserve(Items.size() * 2 + 4);
  auto append = [&](float a, float b, float w, TStyledHTMLNode* el) {
    // Drops empty slices, so the callers below need not test for touching edges.
    if (a < b) out.push_back({a, b, w, el});
  };
  // c is the top of the part of the new range not yet written out; it moves down as bands are
  // passed.
  float c = t;
  for (const TBlockSideRec& b : Items) {
    if (t >= b.Bottom || b.Top >= Bottom) {
      // The first band beyond the range: the rest of the new range must be written before it to
      // keep the order.
      if (b.Top >= Bottom && c < Bottom) {
        append(c, Bottom, Width, E);
        c = Bottom;
      }
      append(b.Top, b.Bottom, b.Width, b.Element);
      continue;
    }
    if (t > b.Top) append(b.Top, t, b.Width, b.Element);
    else append(c, b.Top, Width, E);
    const float f = std::max(b.Top, t), g = std::min(b.Bottom, Bottom);
    if (Width > b.Width) append(f, g, Width, E);
    else append(f, g, b.Width, b.Element);
    c = g;
    if (Bottom < b.Bottom) append(Bottom, b.Bottom, b.Width, b.Element);
  }
  if (c < Bottom) append(c, Bottom, Width, E);
  Items = std::move(out);
}

// Replaces the bands with those of Source, moved into a box inset by dx from that side and dy from
// the top. A width of 120 with dx = 20 becomes 100; bands that do not reach into the box are
// dropped. Source must be another object, since clearing comes first.
void TBlockSide::ImportFrom(const TBlockSide& Source, float dx, float dy) {
  Clear();
  for (const TBlockSideRec& b : Source.Items) {
    const float w = b.Width - dx, bottom = b.Bottom - dy;
    if (w > 0 && bottom > 0) Items.push_back({std::max(0.0f, b.Top - dy), bottom, w, b.Element});
  }
}

// Finds the first y from Y down where the box fits beside this side's bands, and sets SideWidth to
// the width taken there. With 300 available, a 200 by 40 box at 0 and a band 0 to 50 of width 150,
// only 100 is free, so it lands at 50.
float TBlockSide::FindPlace(float BoxWidth, float Y, float Height, float AvailWidth, const TStyledHTMLNode* Node,
                            float& SideWidth) const {
  SideWidth = 0;
  if (Items.empty() || Y >= Bottom()) return Y;
  if (BoxWidth >= AvailWidth) return std::max(Y, Bottom());
  size_t i = 0;
  for (; i < Items.size() && Y >= Items[i].Bottom; ++i)
    if (Items[i].Element == Node && Node) return Y;
  float y = Y;
  for (; i < Items.size(); ++i) {
    const TBlockSideRec& b = Items[i];
    // Reaching the node's own band ends the search, so a float already recorded is not pushed down
    // by itself.
    if (b.Element == Node && Node) return y;
    // The box ends before this band starts, so it fits in the gap above.
    if (b.Top > y + Height || (b.Top == y + Height && Height > 0)) {
      SideWidth = 0;
      return y;
    }
    if (y + Height >= b.Bottom && AvailWidth - BoxWidth >= b.Width) {
      SideWidth = b.Width;
      return y;
    }
    SideWidth = WidthAt(y, y + Height);
    if (AvailWidth - BoxWidth >= SideWidth) return y;
    y = b.Bottom;
  }
  SideWidth = 0;
  return y;
}

void TBlockFloats::Reset() {
  Left.Clear();
  Right.Clear();
  MergedBands = false;
  Width = std::round(Owner->InnerWidth);
}

void TBlockFloats::AddFloat(TStyledHTMLNode* E, bool ApplyRelative, bool AMerge) {
  TRectF r = E->OuterRect;
  if (r.Bottom - r.Top == 0 || r.Right - r.Left == 0) return;
  TBaseElementStyle* s = E->BaseStyle();
  if (ApplyRelative && s && s->Position() == epRelative) {
    TStyledHTMLNode* c = E->Container;
    const float* w = c ? &c->InnerWidth : nullptr;
    const float* h = c ? &c->InnerHeight : nullptr;
    const float dx = OffsetPx(s, u"left", E->FixedParentSize(false) ? E->FixedParentSize(false) : w);
    const float dy = OffsetPx(s, u"top", E->FixedParentSize(true) ? E->FixedParentSize(true) : h);
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
  }
  const TFloat side = s ? s->Float() : fNone;
  if (side != fLeft && side != fRight) return;
  // Widths count from the float's own edge: in an owner 400 wide, a right float whose left is at
  // 300 takes 100.
  const float width = side == fLeft ? r.Right : Owner->InnerWidth - r.Left;
  TBlockSide& target = side == fLeft ? Left : Right;
  if (AMerge) {
    MergedBands = true;
    target.Merge(r.Top, r.Bottom, width, E);
  } else {
    target.Add(r.Top, r.Bottom, width, E);
  }
  TRectF i;
  TStyledHTMLNode* c = nullptr;
  if (!Enclosing(Owner, i, c)) return;
  // The same float in the container's coordinates. The inset between the two content boxes is
  // added to the width, so a right float taking 100 in an owner that ends 50 short of the
  // container's edge takes 150 there.
  if (side == fLeft) c->FloatMap()->AddArea(r.Top + i.Top, r.Bottom + i.Top, i.Left + r.Right, 0, E, AMerge);
  else
    c->FloatMap()->AddArea(r.Top + i.Top, r.Bottom + i.Top, 0, (Owner->InnerWidth - r.Left) + c->InnerWidth - i.Right,
                           E, AMerge);
}

void TBlockFloats::AddArea(float Top, float Bottom, float LeftWidth, float RightWidth, TStyledHTMLNode* E,
                           bool AMerge) {
  // Climbs the containers iteratively until one keeps its floats to itself.
  for (TBlockFloats* map = this; map;) {
    const bool left = LeftWidth > 0, right = RightWidth > 0;
    if (AMerge) map->MergedBands = true;
    if (left) AMerge ? map->Left.Merge(Top, Bottom, LeftWidth, E) : map->Left.Add(Top, Bottom, LeftWidth, E);
    if (right) AMerge ? map->Right.Merge(Top, Bottom, RightWidth, E) : map->Right.Add(Top, Bottom, RightWidth, E);
    TRectF i;
    TStyledHTMLNode* c = nullptr;
    // Checked after recording, so the block that stops the climb still gets the band itself.
    if (!Enclosing(map->Owner, i, c) || (!left && !right)) return;
    Top += i.Top;
    Bottom += i.Top;
    LeftWidth = left ? i.Left + LeftWidth : 0;
    RightWidth = right ? RightWidth + c->InnerWidth - i.Right : 0;
    map = c->FloatMap();
  }
}

// Overwrites both sides with the container's bands, so it has to run before the owner's own floats
// are added. It does nothing when the container has no map yet, and does not create one.
void TBlockFloats::ImportContainerFloats() {
  if (Closed(Owner)) return;
  TStyledHTMLNode* c = Owner->Container;
  if (!c || c == Owner || !c->HasFloatMap()) return;
  const TRectF i = Owner->InnerRect();
  TBlockFloats* m = c->FloatMap();
  Left.ImportFrom(m->Left, i.Left, i.Top);
  Right.ImportFrom(m->Right, c->InnerWidth - i.Right, i.Top);
  MergedBands = m->MergedBands;
}

float TBlockFloats::FitBox(float BoxWidth, float Y, float Height, const TStyledHTMLNode* Node, float& LeftWidth,
                           float& RightWidth, bool ClearLeft, bool ClearRight) {
  LeftWidth = RightWidth = 0;
  Width = Owner->InnerWidth;
  if (Left.Items.empty() && Right.Items.empty()) return Y;
  float y = Y;
  // A box wider than the block can never fit beside a float, so it is treated as clearing both
  // sides.
  const bool tooWide = BoxWidth > Width;
  if ((ClearLeft || tooWide) && Left.WidthAt(y, y + Height) != 0) y = std::max(y, Left.Bottom());
  if ((ClearRight || tooWide) && Right.WidthAt(y, y + Height) != 0) {
    y = std::max(y, Right.Bottom());
    // Moving below the right floats may have brought the box level with a left band further down,
    // so the left side is checked again.
    if ((ClearLeft || tooWide) && Left.WidthAt(y, y + Height) != 0) y = std::max(y, Left.Bottom());
  }
  if (tooWide || (ClearLeft && ClearRight) || (y >= Left.Bottom() && y >= Right.Bottom())) return y;
  if (ClearLeft || Left.Items.empty() || y >= Left.Bottom())
    return Right.FindPlace(BoxWidth, y, Height, Width, Node, RightWidth);
  if (ClearRight || Right.Items.empty() || y >= Right.Bottom())
    return Left.FindPlace(BoxWidth, y, Height, Width, Node, LeftWidth);
  // With floats on both sides the box moves down a pixel at a time until the sum fits; the limit
  // bounds the search. With width 400, a box of 250 and bands of 100 ending at 50 on the left and
  // 80 on the right, a start at 0 ends at 49, where the left band stops counting.
  for (;;) {
    LeftWidth = Left.WidthAt(y, y + Height);
    RightWidth = Right.WidthAt(y, y + Height);
    if (Width >= LeftWidth + RightWidth + BoxWidth) return y;
    y += 1;
    if (y - Y > BlockFloatsFitLimit) return y;
  }
}

// Unlike FitBox this never moves Y; it reports the width left there, and zero when the floats from
// both sides overlap.
float TBlockFloats::SpaceAt(float Y, float Height, float& LeftWidth, float& RightWidth) {
  LeftWidth = RightWidth = 0;
  Width = Owner->InnerWidth;
  if ((Left.Items.empty() && Right.Items.empty()) || (Y >= Left.Bottom() && Y >= Right.Bottom())) return Width;
  LeftWidth = Left.WidthAt(Y, Y + Height);
  RightWidth = Right.WidthAt(Y, Y + Height);
  return std::max(0.0f, Width - LeftWidth - RightWidth);
}

// Deleting needs the complete type so that the destructor runs, and it is complete here.
void TBlockFloatsDeleter::operator()(TBlockFloats* Map) const { delete Map; }

// Creates the map on first use. The getters below test HasFloatMap instead, so asking a block
// without floats allocates nothing and yields 0.
TBlockFloats* TStyledHTMLNode::FloatMap() {
  auto& map = EnsureNodeRareData().FFloatMap;
  if (!map) map.reset(new TBlockFloats(this));
  return map.get();
}

float TStyledHTMLNode::GetLeft(float y1, float y2) {
  return HasFloatMap() ? NodeRareData().FFloatMap->Left.WidthAt(y1, y2) : 0;
}
float TStyledHTMLNode::GetRight(float y1, float y2) {
  return HasFloatMap() ? NodeRareData().FFloatMap->Right.WidthAt(y1, y2) : 0;
}
float TStyledHTMLNode::GetLeftClearTop(TStyledHTMLNode*) {
  return HasFloatMap() ? NodeRareData().FFloatMap->Left.Bottom() : 0;
}
float TStyledHTMLNode::GetRightClearTop(TStyledHTMLNode*) {
  return HasFloatMap() ? NodeRareData().FFloatMap->Right.Bottom() : 0;
}

}  // namespace vyk
