// TOOShape: one DrawingML shape geometry (a preset of the library or a document's
// a:custGeom) evaluated from its adjust values and guide formulas into an inline svg
// element, with its paths, fill, stroke, dashes and text rectangle. The geometry
// language is that of ECMA-376 Part 1, 20.1.9 (shape definitions and attributes).
// Guides and formulas are in Shape.cpp, the svg in ShapeSvg.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/drawing/LineEndSeam.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtNode;
class THtXMLNode;
class THtObjectDictionary;
class THtSVGWriter;
class TFastString;

// Documents are outside input: a custom geometry holding more than these is refused
// (the presets hold at most 244 guides, 6 paths and 70 commands).
inline constexpr int32_t kOOMaxShapeGuides = 4096;
inline constexpr int32_t kOOMaxShapePaths = 4096;
inline constexpr int32_t kOOMaxShapeCommands = 200000;
// A guide asked for before the guide pass reached it is evaluated on demand, through
// the guides it names; such chains nest at most this deep, and one shape evaluates at
// most this many guides on demand.
inline constexpr int32_t kOOMaxGuideDepth = 64;
inline constexpr int32_t kOOMaxGuideLookups = 20000;
// Coordinates written into the svg stay within this many pixels of the origin.
inline constexpr double kOOMaxCoordinate = 1.0e6;
// Value within that bound; NaN counts 0.
double OOBoundedCoordinate(double Value);
// XML text read into a tree as far as it is well-formed: a text the tokenizer stops on
// keeps what came before (THtXMLNode::Create lets the tokenizer's error through).
std::unique_ptr<THtXMLNode> OOReadGeometryXML(const String& Xml);

// One stored guide.
class TOOFormulaValue : public TObject {
 public:
  TOOFormulaValue(const String& AName, const String& AFormula, double AValue)
      : FName(AName), FFormula(AFormula), FValue(AValue) {}

  String FName;
  // Empty for the built-in guides and for values a caller sets.
  String FFormula;
  double FValue;
};

// Four fractions or crops of a box, one per side.
struct TOOSides {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

class TOOShape {
 public:
  // Definition: the XML text of the geometry element (a preset as THtXMLNode::Code
  // writes it, or the document's a:custGeom); Prefix: "" for presets, "a:" otherwise.
  TOOShape(const String& Definition, const String& Prefix);
  virtual ~TOOShape();
  TOOShape(const TOOShape&) = delete;
  TOOShape& operator=(const TOOShape&) = delete;

  // Stores a guide; the first value stored under a name beginning with "adj" wins.
  void SetGuide(const String& Name, double Value, const String& Formula);
  // A stored guide's value, else the guide of the definition evaluated afresh, else 0.
  double GuideValue(std::u16string_view Name);
  // One guide formula: an operator and up to three operands. Raises
  // EHtOfficeFileCorrupted "Unknown formula <op>" for an operator it does not know.
  double CalcFormula(std::u16string_view Formula);
  // A formula operand or geometry attribute: a stored guide, a whole number, or a
  // guide name.
  double OperandValue(std::u16string_view Token);
  // The guide pass: built-in guides, the document's adjust values, the definition's
  // adjust defaults, then its guides.
  void EvaluateGuides();
  // EMU (times the path's scale) to pixels.
  double ToPixelsX(double Value) const;
  double ToPixelsY(double Value) const;

  // Writes the shape into Svg and answers it. Fill: a colour, the markup of a paint
  // server ("<..."), a picture source ("data:image/...", ".", "ooxml-part:") or empty;
  // Stroke: a colour or empty; ImageCounter grows by one for a picture fill; Crop: the
  // picture's crops in thousandths of a percent; DashKind 1 to 4 selects a dash pattern.
  // Renders once: the object is spent afterwards.
  String AsSVG(String& Svg, const TRectF& Bounds, String Fill, const String& Stroke, const String& StrokeWidth,
               int32_t& ImageCounter, const TOOSides& Crop, const String& Style, const String& TextHtml,
               uint8_t DashKind);

  // The fill of a sub-path in a shading mode (norm, darken, darkenLess, lighten,
  // lightenLess), as "#rrggbb" or "#rrggbbaa".
  static String ShadeFill(const String& Fill, std::u16string_view Mode);

  // --- fields; callers set the line ends, the fill rectangle and the adjust list ---

  std::unique_ptr<THtXMLNode> FDefinition;
  // EMU per path unit of the path being drawn; 1.0 outside paths.
  double FScaleX = 0;
  double FScaleY = 0;
  // Pixels when rendering starts, EMU once the guides are evaluated.
  float FWidth = 0;
  float FHeight = 0;
  TRectF FBounds;
  String FPrefix;
  std::unique_ptr<THtObjectDictionary> FGuides;
  // Pixels; written by AsSVG.
  TRectF FTextRect;
  // The picture's a:fillRect insets as fractions of the box.
  TOOSides FFillRect;
  // AsSVG's Fill is a picture source whatever its form: a picture its reader names
  // (pictures not embedded) has no form of its own.
  bool FFillIsPicture = false;
  TOOLineEnd FHeadEnd;
  TOOLineEnd FTailEnd;
  float FLineWidth = 0;
  bool FDocxLineEnds = false;
  // The instance's own a:avLst; not owned.
  THtXMLNode* FAdjustList = nullptr;

 private:
  // Stores every guide child of List, evaluated.
  void StoreGuideList(const THtXMLNode* List);
  // Refuses a geometry larger than the limits.
  void CheckSize() const;
  void WritePaintServer(TFastString& Svg, const String& Markup, String& Fill) const;
  void WritePicture(TFastString& Svg, const String& Source, int32_t ImageCounter, const TOOSides& Crop) const;
  void WritePath(TFastString& Svg, THtXMLNode* Path, const String& Fill, const String& Stroke,
                 const String& StrokeWidth, uint8_t DashKind);
  void WriteTextBox(TFastString& Svg, const String& TextHtml) const;

  // The definition's guide of a name, as GuideValue finds it.
  const THtNode* DefinitionGuide(std::u16string_view Name);

  // The names being evaluated on demand, innermost last, and the evaluations so far.
  std::vector<String> FEvaluating;
  int32_t FLookups = 0;
  // The definition's guides by name, made on the first evaluation on demand.
  struct TGuideIndex;
  std::unique_ptr<TGuideIndex> FGuideIndex;
};

}  // namespace vyk
