// TTransform: an element's transform list reduced to what a flat painter can draw, with
// its origin. The computed style fills it on request (GetTransform); transitions read
// and write single components of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

enum TTransformType : uint8_t {
  ttNone,
  ttTranslate,
  ttTranslateX,
  ttTranslateY,
  ttTranslateZ,
  ttTranslate3d,
  ttRotate,
  ttRotateX,
  ttSkew,
  ttScale,
  ttScaleX,
  ttScaleY,
  ttMatrix,
  ttRotateZ,
  ttScale3d,
  ttSkewX,
  ttSkewY,
  ttMatrix3d,
  ttRotate3d,
  ttPerspective
};

struct TTransformItem {
  TTransformType Kind = ttNone;
  // Arguments in source order; angles in degrees.
  std::vector<TMeasure> Values;

  // 0 keep, 1 an identity to drop, 2 not drawable: ends the list.
  uint8_t Normalize();
};

struct TTransform {
  // Percentage bases of x and y translations: the border box.
  float RefWidth = 0;
  float RefHeight = 0;
  std::vector<TTransformItem> Items;
  TBaseElementStyle* Style = nullptr;
  TMeasure OriginX;
  TMeasure OriginY;

  void Parse(TCSSTokenSequence& TS);
  void ParseOrigin(TCSSTokenSequence& TS);
  void Clear();

  TMeasure* TranslateXItem(bool Create);
  TMeasure* TranslateYItem(bool Create);
  TMeasure* ScaleXItem(bool Create);
  TMeasure* ScaleYItem(bool Create);
  TMeasure* RotateItem(bool Create);
  TMeasure* RotateXItem(bool Create);

 private:
  void UpdateRefSize();
  struct TSlot {
    TTransformType Kind;
    size_t Index;
  };
  // The first item in list order of one of Slots' kinds, at that slot's value; else,
  // with Create, a new one-value item of kind New.
  TMeasure* FindOrAppend(std::initializer_list<TSlot> Slots, TTransformType New, bool Create, float Initial,
                         bool Px);
};

// Degrees of an angle token: deg and plain numbers as they are, turn, grad and rad
// converted; false for any other unit.
bool CSSAngleDegrees(const TCSSToken& T, float& Degrees);

}  // namespace vyk
