// TElementBackground: the background of one computed style: the image URL, a linear or
// radial gradient, the repeat, origin, attachment and size keywords and the measures of
// size and position. The style makes it on first use; the painter draws from it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class TBaseHtImage;

enum TBackgroundSize : uint8_t { bsAuto, bsSize, bsCover, bsContain };
enum TGradientDirection : uint8_t {
  gsTop,
  gsLeft,
  gsRight,
  gsBottom,
  gsTopLeft,
  gsTopRight,
  gsBottomLeft,
  gsBottomRight
};

// Degrees of each direction keyword; 0 points up, 90 to the right.
extern const float GradientDirectionAngles[8];

struct TGradientStop {
  TMeasure Position;  // auto until read or assigned
  uint32_t Color = 0;
  // A bare 0 followed the colour: the painter puts the stop at the largest offset before it.
  bool ZeroPosition = false;
};

struct TGradient {
  bool Radial = false;
  TMeasure CenterX;
  TMeasure CenterY;
  TGradientDirection Direction = gsTop;
  float Angle = 0;
  std::vector<TGradientStop> Stops;
  // The value began while an image URL was already set.
  bool HadImage = false;
  // 0 not given, 1 circle, 2 ellipse.
  uint8_t Shape = 0;
  // 0 not given, 1 closest-side, 2 closest-corner, 3 farthest-side, 4 farthest-corner,
  // 5 explicit radii.
  uint8_t SizeKind = 0;
  int32_t RadiusCount = 0;
  TMeasure RadiusX;
  TMeasure RadiusY;

  // Ending shape, size and centre, up to the first comma at depth 0.
  void ReadRadialShape(TCSSTokenSequence& TS);
};

class TElementBackground : public TObject {
 public:
  // Settles var() inside stop colours; empty leaves them unresolved.
  std::function<void(TCSSTokenSequence&)> OnResolveVars;
  // The colour currentColor stands for in stop colours; empty leaves it unresolved.
  std::function<uint32_t()> OnCurrentColor;
  String ImageURL;
  // Written by the painter: the URL Image was loaded for.
  String LoadedURL;
  // Shared, not owned.
  TBaseHtImage* Image = nullptr;
  TBaseHtImage* LastImage = nullptr;
  TGradient Gradient;
  TBackgroundRepeat Repeat = brRepeat;
  TBackgroundOrigin Origin = boPaddingBox;
  TBackgroundAttachment Attachment = baScroll;
  TBackgroundSize Size = bsAuto;
  TMeasure SizeX;
  TMeasure SizeY;
  // Keyword positions carry mfLeft, mfRight, mfCenter (x) and mfTop, mfBottom, mfCenter (y).
  TMeasure PositionX;
  TMeasure PositionY;
  // Own copies of math-function sizes; SizeX.Calc / SizeY.Calc point here.
  TCSSTokens SizeXCalc;
  TCSSTokens SizeYCalc;
  // Base of a relative ImageURL.
  String BaseURL;

  void Assign(const TElementBackground& Source);
  // Empties the URLs and the stops.
  void Clear();
  // One background-image (or background) value from the current token on.
  void Parse(TCSSTokenSequence& TS);
  // At the "radial-gradient" function token.
  void ParseRadialGradient(TCSSTokenSequence& TS);
  bool ReadStopColor(TCSSTokenSequence& TS, uint32_t& Color);
  // background-size from TS: keywords or one or two measures.
  void ReadSize(TCSSTokenSequence& TS);
  // The effect of one applied background-* value; false for other properties.
  bool ApplyValue(const TCSSValue& Value, TCSSTokenSequence& TS);

 private:
  // Stop loop shared by both gradients; false when a stop colour could not be read.
  bool ReadStops(TCSSTokenSequence& TS, uint32_t& Color);
  void AutoPositions();
};

// circle, ellipse, the four size words, "at", "in" (ASCII case ignored), or var().
bool IsRadialShapeWord(const TCSSToken& T);
// The file a CSS url() names: %xx escapes decoded except those of "/" and "\", "+" kept.
String CSSUrlFileName(std::u16string_view Text);

}  // namespace vyk
