// Float maps: for each side of a block, the sorted vertical bands in which floats reach
// into its content box, with the queries line building and block layout ask (room at a
// height, where a box fits, how far down to clear). Coordinates are px in the owner's
// content box, y growing downwards.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

class TStyledHTMLNode;

struct TBlockSideRec {
  float Top = 0;
  float Bottom = 0;  // exclusive
  float Width = 0;   // from the side's edge to the far edge of the floats
  TStyledHTMLNode* Element = nullptr;  // the float that made the band; not owned
};

class TBlockSide {
 public:
  std::vector<TBlockSideRec> Items;  // ascending Top

  // The new band's width replaces older widths where they overlap.
  void Add(float Top, float Bottom, float Width, TStyledHTMLNode* E);
  // The larger width is kept where the new band overlaps older ones.
  void Merge(float Top, float Bottom, float Width, TStyledHTMLNode* E);
  // Source's bands shifted into a nested block's coordinates.
  void ImportFrom(const TBlockSide& Source, float dx, float dy);
  void Clear() { Items.clear(); }
  float Bottom() const { return Items.empty() ? 0 : Items.back().Bottom; }
  // The widest band overlapping y1..y2 by at least a pixel; 0 when none.
  float WidthAt(float y1, float y2) const;
  // The widest band (the later one on a tie); zeros when empty.
  void Widest(float& Width, float& ABottom) const;
  // The lowest y at or below Y where a box fits beside this side's floats.
  float FindPlace(float BoxWidth, float Y, float Height, float AvailWidth, const TStyledHTMLNode* Node,
                  float& SideWidth) const;
};

class TBlockFloats {
 public:
  explicit TBlockFloats(TStyledHTMLNode* AOwner) : Owner(AOwner) {}

  TBlockSide Left, Right;
  // The owner's content width as last seen.
  float Width = 0;
  // A band was merged since the last Reset (or the container's map had merged bands).
  bool MergedBands = false;
  TStyledHTMLNode* Owner;  // not owned

  void Reset();
  // Enters a laid-out float (its OuterRect in the owner's content coordinates), and into
  // the maps of the enclosing blocks up to one that starts its own formatting context.
  void AddFloat(TStyledHTMLNode* E, bool ApplyRelative, bool AMerge);
  void AddArea(float Top, float Bottom, float LeftWidth, float RightWidth, TStyledHTMLNode* E, bool AMerge);
  // Takes over the container's floats in this block's coordinates.
  void ImportContainerFloats();
  // Where a box of BoxWidth × Height at or below Y goes, and the floats' widths beside it.
  float FitBox(float BoxWidth, float Y, float Height, const TStyledHTMLNode* Node, float& LeftWidth,
               float& RightWidth, bool ClearLeft, bool ClearRight);
  // The free width at Y for Height.
  float SpaceAt(float Y, float Height, float& LeftWidth, float& RightWidth);
};

// Below this many px of 1-px steps FitBox gives up and answers the position reached.
constexpr float BlockFloatsFitLimit = 3000;

}  // namespace vyk
