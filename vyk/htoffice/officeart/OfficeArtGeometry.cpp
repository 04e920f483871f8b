// A binary Office drawing's shape outline as SVG: the preset table that maps shape types
// to the presets of the DrawingML geometry library, the preset drawn with the shape's
// adjust values, custom geometry from its vertices and segments, and the WordArt of
// Word documents measured and stretched to the shape's width.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

struct TPresetRow {
  int32_t Type;
  const char16_t* Name;
};

// Searched from the top by shape type. Several types may share a preset, as 18 and 59 do with
// star16, and types left out, such as 1, 14, 24 to 31, 100 and 136 to 175, have no preset name.
constexpr TPresetRow kPresets[] = {
    {2, u"roundRect"},
    {3, u"ellipse"},
    {4, u"diamond"},
    {5, u"triangle"},
    {6, u"rtTriangle"},
    {7, u"parallelogram"},
    {8, u"trapezoid"},
    {9, u"hexagon"},
    {10, u"octagon"},
    {11, u"mathPlus"},
    {12, u"star5"},
    {13, u"rightArrow"},
    {15, u"homePlate"},
    {16, u"cube"},
    {17, u"wedgeRoundRectCallout"},
    {18, u"star16"},
    {19, u"curvedConnector2"},
    {20, u"straightConnector1"},
    {21, u"plaque"},
    {22, u"can"},
    {23, u"donut"},
    {32, u"straightConnector1"},
    {33, u"bentConnector2"},
    {34, u"bentConnector3"},
    {35, u"bentConnector4"},
    {36, u"bentConnector5"},
    {37, u"curvedConnector2"},
    {38, u"curvedConnector3"},
    {39, u"curvedConnector4"},
    {40, u"curvedConnector5"},
    {41, u"callout1"},
    {42, u"callout2"},
    {43, u"callout3"},
    {44, u"accentCallout1"},
    {45, u"accentCallout2"},
    {46, u"accentCallout3"},
    {47, u"borderCallout1"},
    {48, u"borderCallout2"},
    {49, u"borderCallout3"},
    {50, u"accentBorderCallout1"},
    {51, u"accentBorderCallout2"},
    {52, u"accentBorderCallout3"},
    {53, u"ribbon"},
    {54, u"ribbon2"},
    {55, u"chevron"},
    {56, u"pentagon"},
    {57, u"noSmoking"},
    {58, u"star8"},
    {59, u"star16"},
    {60, u"star32"},
    {61, u"wedgeRectCallout"},
    {62, u"wedgeRoundRectCallout"},
    {63, u"wedgeEllipseCallout"},
    {64, u"wave"},
    {65, u"foldedCorner"},
    {66, u"leftArrow"},
    {67, u"downArrow"},
    {68, u"upArrow"},
    {69, u"leftRightArrow"},
    {70, u"upDownArrow"},
    {71, u"irregularSeal1"},
    {72, u"irregularSeal2"},
    {73, u"lightningBolt"},
    {74, u"heart"},
    {75, u"frame"},
    {76, u"quadArrow"},
    {77, u"leftArrowCallout"},
    {78, u"rightArrowCallout"},
    {79, u"upArrowCallout"},
    {80, u"downArrowCallout"},
    {81, u"leftRightArrowCallout"},
    {82, u"upDownArrowCallout"},
    {83, u"quadArrowCallout"},
    {84, u"bevel"},
    {85, u"leftBracket"},
    {86, u"rightBracket"},
    {87, u"leftBrace"},
    {88, u"rightBrace"},
    {89, u"leftUpArrow"},
    {90, u"bentUpArrow"},
    {91, u"bentArrow"},
    {92, u"star24"},
    {93, u"stripedRightArrow"},
    {94, u"notchedRightArrow"},
    {95, u"blockArc"},
    {96, u"smileyFace"},
    {97, u"verticalScroll"},
    {98, u"horizontalScroll"},
    {99, u"circularArrow"},
    {101, u"uturnArrow"},
    {102, u"curvedRightArrow"},
    {103, u"curvedLeftArrow"},
    {104, u"curvedUpArrow"},
    {105, u"curvedDownArrow"},
    {106, u"cloudCallout"},
    {107, u"ellipseRibbon"},
    {108, u"ellipseRibbon2"},
    {109, u"flowChartProcess"},
    {110, u"flowChartDecision"},
    {111, u"flowChartInputOutput"},
    {112, u"flowChartPredefinedProcess"},
    {113, u"flowChartInternalStorage"},
    {114, u"flowChartDocument"},
    {115, u"flowChartMultidocument"},
    {116, u"flowChartTerminator"},
    {117, u"flowChartPreparation"},
    {118, u"flowChartManualInput"},
    {119, u"flowChartManualOperation"},
    {120, u"ellipse"},
    {121, u"flowChartPunchedCard"},
    {122, u"flowChartPunchedTape"},
    {123, u"flowChartSummingJunction"},
    {124, u"flowChartOr"},
    {125, u"flowChartCollate"},
    {126, u"flowChartSort"},
    {127, u"flowChartExtract"},
    {128, u"flowChartMerge"},
    {129, u"flowChartOfflineStorage"},
    {130, u"flowChartOnlineStorage"},
    {131, u"flowChartMagneticTape"},
    {132, u"flowChartMagneticDisk"},
    {133, u"flowChartMagneticDrum"},
    {134, u"flowChartDisplay"},
    {135, u"flowChartDelay"},
    {176, u"flowChartAlternateProcess"},
    {177, u"flowChartOffpageConnector"},
    {178, u"accentCallout1"},
    {179, u"accentCallout2"},
    {180, u"borderCallout1"},
    {181, u"borderCallout2"},
    {182, u"leftRightUpArrow"},
    {183, u"sun"},
    {184, u"moon"},
    {185, u"bracketPair"},
    {186, u"bracePair"},
    {187, u"star4"},
    {188, u"doubleWave"},
    {189, u"actionButtonBlank"},
    {190, u"actionButtonHome"},
    {191, u"actionButtonHelp"},
    {192, u"actionButtonInformation"},
    {193, u"actionButtonForwardNext"},
    {194, u"actionButtonBackPrevious"},
    {195, u"actionButtonEnd"},
    {196, u"actionButtonBeginning"},
    {197, u"actionButtonReturn"},
    {198, u"actionButtonDocument"},
    {199, u"actionButtonSound"},
    {200, u"actionButtonMovie"},
};

// Array properties start with a 6-byte header: the code below takes the element count from bytes 0
// and 1 and the element size from bytes 4 and 5. The elements follow at byte 6.
constexpr int64_t kArrayHeaderSize = 6;
// As an element size this marks vertices of two 16-bit numbers, 4 bytes each, in place of two
// 32-bit numbers.
constexpr uint16_t kHalfElementSize = 0xFFF0;
// 914400 EMU to the inch over 96 pixels to the inch.
constexpr int32_t kEmuPerPixel = 9525;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t Round(double X) { return static_cast<int32_t>(HtRoundHalfEven(X)); }

// A path number: at most four decimals, trailing zeros dropped, always finite.
String Coord(double X) { return HtFloatToStr(std::isfinite(X) ? X : 0.0, 4); }

// Little-endian read without a bounds check: the caller makes sure that At + 4 is within the data.
// The bytes are joined as unsigned so that a high top byte does not shift into a sign bit.
int32_t I32At(const std::vector<uint8_t>& D, size_t At) {
  return static_cast<int32_t>(static_cast<uint32_t>(D[At]) | static_cast<uint32_t>(D[At + 1]) << 8 |
                              static_cast<uint32_t>(D[At + 2]) << 16 | static_cast<uint32_t>(D[At + 3]) << 24);
}

// The cast to 16 bits brings the sign back: bytes FF FF give -1, not 65535.
int16_t I16At(const std::vector<uint8_t>& D, size_t At) { return static_cast<int16_t>(D[At] | D[At + 1] << 8); }

// Gives a whole CSS declaration, or nothing when the shape is neither flipped nor rotated, so the
// caller can append it to a style as it is. The rotation is a fixed-point number of degrees,
// written with at most one decimal.
String FlipRotateTransform(const TOfficeArtShape& Shape) {
  // The preset's transform: two blanks before a horizontal flip, none before the rotation.
  String transform = Shape.FlipTransform();
  if (transform == u" scale(-1, 1)") transform = u"  scale(-1, 1)";
  const TOfficeArtProperty* rotation = FindOfficeArtProperty(Shape.Properties, TOfficeArtShape::kRotation);
  if (rotation && rotation->Value != 0) transform += u"rotate(" + HtFloatToStr(FixedToFloat(rotation->Value), 1) + u"deg)";
  return transform.empty() ? String() : u"transform: " + transform + u";";
}

// Path data with the implicit line-to after a move and after another line-to.
class TPathText {
 public:
  void Move(double X, double Y) {
    Separate();
    FText += u"M" + Coord(X) + u" " + Coord(Y);
    FLast = u'M';
  }
  // SVG reads further coordinate pairs after M or L as line-tos, so the letter is left out there.
  // Move(0, 0) and Line(10, 0) give "M0 0 10 0"; after a curve the L has to be written, or the
  // pair would be read as curve points.
  void Line(double X, double Y) {
    if (FLast == u'L' || FLast == u'M') {
      FText += u" ";
    } else {
      Separate();
      FText += u"L";
    }
    FText += Coord(X) + u" " + Coord(Y);
    FLast = u'L';
  }
  // Ends with a blank, which Separate sees, so the next command does not add a second one.
  void Curve(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
    Separate();
    FText += u"C " + Coord(X1) + u" " + Coord(Y1) + u"," + Coord(X2) + u" " + Coord(Y2) + u"," + Coord(X3) + u" " +
             Coord(Y3) + u" ";
    FLast = u'C';
  }
  const String& Text() const { return FText; }

 private:
  // Puts one blank between commands, and none at the start of the path.
  void Separate() {
    if (!FText.empty() && FText.back() != u' ') FText += u" ";
  }
  String FText;
  char16_t FLast = 0;
};

// The name is written between single quotes inside a double-quoted style attribute. Quotes,
// backslashes, semicolons, braces and markup characters would end the name, the declaration or the
// attribute early, so they are dropped, as are control characters.
bool IsFontNameChar(char16_t C) {
  return C >= 32 && C != u'\'' && C != u'"' && C != u'\\' && C != u';' && C != u'<' && C != u'>' && C != u'&' &&
         C != u'{' && C != u'}';
}

String Fixed4(double X) { return HtFloatToStr(std::isfinite(X) ? X : 0.0, 4); }

}  // namespace

// Turns a CSS linear-gradient into an SVG linearGradient element with the given id. An empty
// result means that Css is not such a gradient or has a stop in another form; callers then keep
// the fill they had. The angle is read first, then each remaining part as a colour with an
// optional position.
String GradientPaintServer(const String& Css, const String& Id) {
  static constexpr std::u16string_view kPrefix = u"linear-gradient(";
  if (!Css.starts_with(kPrefix) || !Css.ends_with(u")")) return {};
  std::vector<String> parts;
  const String inner = Css.substr(kPrefix.size(), Css.size() - kPrefix.size() - 1);
  // Splits at every comma, so a colour that holds commas itself, such as rgb(), falls into pieces
  // and is refused by the stop check below. The last part is pushed before the loop ends, so parts
  // is never empty.
  for (size_t from = 0;;) {
    const size_t comma = inner.find(u',', from);
    parts.push_back(HtTrim(inner.substr(from, comma == String::npos ? String::npos : comma - from)));
    if (comma == String::npos) break;
    from = comma + 1;
  }
  // CSS angles: 0 points up, turning clockwise; "to bottom" is 180.
  double degrees = 180;
  size_t first = 0;
  if (!parts.empty() && parts[0].ends_with(u"deg")) {
    degrees = std::strtod(platform::StringToUtf8(parts[0].substr(0, parts[0].size() - 3)).c_str(), nullptr);
    // strtod also accepts words such as inf and nan, which would spoil the coordinates below.
    if (!std::isfinite(degrees)) degrees = 180;
    first = 1;
  } else if (!parts.empty() && parts[0].starts_with(u"to ")) {
    first = 1;
  }
  const double radians = degrees * 3.14159265358979323846 / 180;
  // Half a unit each way from the centre of the box, as SVG gradient coordinates run from 0 to 1
  // over the shape. At 180 degrees dx is 0 and dy is 0.5, so the line runs from (0.5, 0) to (0.5,
  // 1), top to bottom; at 90 degrees it runs from (0, 0.5) to (1, 0.5), left to right. The minus
  // is there because y grows downwards.
  const double dx = std::sin(radians) / 2, dy = -std::cos(radians) / 2;
  String svg = u"<linearGradient id=\"" + Id + u"\" x1=\"" + Fixed4(0.5 - dx) + u"\" y1=\"" + Fixed4(0.5 - dy) +
               u"\" x2=\"" + Fixed4(0.5 + dx) + u"\" y2=\"" + Fixed4(0.5 + dy) + u"\">";
  for (size_t i = first; i < parts.size(); ++i) {
    const String& stop = parts[i];
    const size_t blank = stop.find(u' ');
    // Without a blank the whole stop is the colour, since substr takes npos as the rest of the
    // string.
    const String colour = stop.substr(0, blank);
    // Only the colours and positions this renderer wrote itself.
    if (colour.size() != 7 && colour.size() != 9) return {};
    // The length check above makes colour[0] valid here. Only lower-case hex digits pass, as
    // #rrggbb or #rrggbbaa.
    if (colour[0] != u'#' || !std::all_of(colour.begin() + 1, colour.end(), [](char16_t C) {
          return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f');
        }))
      return {};
    String offset = blank == String::npos ? String(u"0%") : HtTrim(stop.substr(blank + 1));
    // The position goes into an attribute unchanged, so nothing but digits, point, percent sign
    // and minus may pass.
    if (offset.empty() || !std::all_of(offset.begin(), offset.end(), [](char16_t C) {
          return (C >= u'0' && C <= u'9') || C == u'.' || C == u'%' || C == u'-';
        }))
      return {};
    svg += u"<stop offset=\"" + offset + u"\" stop-color=\"" + colour.substr(0, 7) + u"\"";
    if (colour.size() == 9) {
      // The last two digits are the alpha, which SVG wants as an attribute of its own: #ff000080
      // gives 128 / 255, written as 0.5. They were checked as hex digits above, so stoi cannot
      // throw.
      const int32_t alpha = std::stoi(std::string(colour.begin() + 7, colour.end()), nullptr, 16);
      svg += u" stop-opacity=\"" + HtFloatToStr(alpha / 255.0, 2) + u"\"";
    }
    svg += u"/>";
  }
  return svg + u"</linearGradient>";
}

// Empty for a type without a row in the table.
String PresetShapeName(int32_t Type) {
  for (const TPresetRow& row : kPresets)
    if (row.Type == Type) return row.Name;
  return {};
}

// Reads a property's extra data as little-endian UTF-16 up to the first zero character or the end
// of the data. A missing property gives an empty string, and an odd last byte is ignored.
String GeoTextProperty(const TOfficeArtShape& Shape, uint16_t Id) {
  const TOfficeArtProperty* p = FindOfficeArtProperty(Shape.Properties, Id);
  if (!p || p->ComplexData.size() < 2) return {};
  String text;
  for (size_t i = 0; i + 1 < p->ComplexData.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(p->ComplexData[i] | p->ComplexData[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

// Draws the named preset from the shape library at the size of Box, with the position and the flip
// or rotation carried by the style. It returns an empty string and leaves TextRect alone when the
// library or the preset is not there; otherwise TextRect gets the geometry's text rectangle in
// whole pixels. Counter, when given, runs on over several shapes so that their element ids differ.
String TOfficeArtShape::PresetGeometrySvg(const String& Name, const String& Fill, const String& Line, const TRect& Box,
                                          TRect& TextRect, uint8_t Dash, int32_t* Counter) const {
  TOOShapeLibrary* library = PresetShapeLibrary();
  THtXMLNode* node = library ? library->ShapeNode(Name) : nullptr;
  if (!node) return {};
  TOOShape geometry(node->Code(), String());
  // The adjust properties have consecutive ids, the first for adj1 and the eighth for adj8. Only
  // those the shape holds are set, so the others stay as the preset has them.
  for (int32_t i = 1; i <= 8; ++i)
    if (const TOfficeArtProperty* adjust = FindOfficeArtProperty(Properties, static_cast<uint16_t>(kAdjustValue + i - 1)))
      geometry.SetGuide(u"adj" + Decimal(i), static_cast<double>(adjust->Value), String());
  const String style = u"position: absolute; left: " + Decimal(Box.Left) + u"px; top: " + Decimal(Box.Top) + u"px;" +
                       FlipRotateTransform(*this);
  const float w = static_cast<float>(Box.Right - Box.Left), h = static_cast<float>(Box.Bottom - Box.Top);
  // Stands in for the caller's counter when there is none, so the code below needs no null checks.
  // Ids then start over with each call.
  int32_t spare = 0;
  int32_t& counter = Counter ? *Counter : spare;
  // A CSS gradient goes in as an SVG paint server.
  String fill = Fill;
  // The server is built with the next id, but the counter moves on only when the fill really was a
  // gradient.
  if (const String server = GradientPaintServer(Fill, u"oag" + Decimal(counter + 1)); !server.empty()) {
    ++counter;
    fill = server;
  }
  String svg;
  geometry.AsSVG(svg, TRectF{0, 0, w, h}, fill, Line, u"1px", counter, TOOSides{}, style, String(), Dash);
  const TRectF& t = geometry.FTextRect;
  TextRect = TRect{Round(t.Left), Round(t.Top), Round(t.Right), Round(t.Bottom)};
  return svg;
}

// The box the vertices are measured in, not a box on the page. Each side is taken from its own
// property if present, so a shape may replace just one of the four defaults.
TRect TOfficeArtShape::GeometryBox(const TRect&) const {
  // The sides default to the format's own (0, 0, 21600, 21600): vertices are in geometry
  // units, and a pixel box mixed with them scaled freeforms wrongly.
  TRect g{0, 0, kDefaultGeometrySize, kDefaultGeometrySize};
  if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kGeoLeft)) g.Left = p->Value;
  if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kGeoTop)) g.Top = p->Value;
  if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kGeoRight)) g.Right = p->Value;
  if (const TOfficeArtProperty* p = FindOfficeArtProperty(Properties, kGeoBottom)) g.Bottom = p->Value;
  return g;
}

// Tells whether CustomGeometrySvg can draw the shape from its vertices. It needs a vertex property
// and a geometry box of positive width and height, and no 32-bit coordinate in the range refused
// below.
bool TOfficeArtShape::HasDrawableCustomGeometry(const TRect& GeoBox) const {
  const TOfficeArtProperty* vertices = FindOfficeArtProperty(Properties, kPVertices);
  if (!vertices) return false;
  // The sides are 32-bit values from the file, and their difference may not fit in 32 bits, so it
  // is taken in 64.
  if (static_cast<int64_t>(GeoBox.Right) - GeoBox.Left <= 0 || static_cast<int64_t>(GeoBox.Bottom) - GeoBox.Top <= 0)
    return false;
  const std::vector<uint8_t>& d = vertices->ComplexData;
  // The size test comes first, so bytes 4 and 5 are read only when the header is there. Vertices
  // of 16-bit numbers cannot hold the values looked for below and need no search.
  if (static_cast<int64_t>(d.size()) < kArrayHeaderSize || static_cast<uint16_t>(d[4] | d[5] << 8) == kHalfElementSize)
    return true;
  // Steps through x and y alike, 4 bytes at a time. A value from 0x80000000 to 0x800000FF is not
  // taken as a position: read as a signed number it lies near -2147483648 and would throw the
  // outline far off the shape. One such value rules out the whole geometry.
  for (size_t at = kArrayHeaderSize; at + 4 <= d.size(); at += 4)
    if ((static_cast<uint32_t>(I32At(d, at)) & 0xFFFFFF00u) == 0x80000000u) return false;
  return true;
}

// Draws the shape as one SVG path. The fill is settled first, since a picture or gradient has to
// be defined before the path that refers to it; then the vertices are read, scaled to pixels and
// joined as the segment array says. State.HasContent is set even if the path turns out empty.
String TOfficeArtShape::CustomGeometrySvg(TOfficeObject* Office, TOfficeArtRenderState& State, const TRect& GeoBox,
                                          int32_t* Counter) const {
  State.HasContent = true;
  String fill = State.Fill.empty() ? String(u"none") : State.Fill;
  const String line = State.Line.empty() ? String(u"none") : State.Line;
  const int32_t width = State.Box.Right - State.Box.Left, height = State.Box.Bottom - State.Box.Top;
  String svg = u"<svg width=\"" + Decimal(width) + u"\" height=\"" + Decimal(height) +
               u"\" style=\"position: absolute\">";
  if ((State.FillIsPicture && !State.Fill.empty()) || fill.starts_with(u"data:")) {
    // A pattern picture fill: the picture tiles at its own size.
    int32_t pw = width, ph = height;
    // The property counts pictures from 1 and the picture list from 0. If the property, the
    // picture list or a picture with a known size is missing, the tile stays as large as the
    // shape.
    if (const TOfficeArtProperty* blip = FindOfficeArtProperty(Properties, kFillBlip))
      if (auto* pictures = dynamic_cast<IOfficeArtPictures*>(Office))
        if (const TOfficeArtPicture* picture = pictures->GetOfficeArtPicture(blip->Value - 1);
            picture && picture->Width > 0 && picture->Height > 0) {
          pw = picture->Width;
          ph = picture->Height;
        }
    int32_t spare = 0;
    int32_t& counter = Counter ? *Counter : spare;
    const String id = Decimal(++counter);
    // The image has the pattern's size: without one it would draw nothing.
    svg += u"<defs><pattern id=\"img" + id + u"\" patternUnits=\"userSpaceOnUse\" width=\"" + Decimal(pw) +
           u"\" height=\"" + Decimal(ph) + u"\"><image xlink:href=\"" + fill + u"\" width=\"" + Decimal(pw) +
           u"\" height=\"" + Decimal(ph) + u"\"/></pattern></defs>";
    fill = u"url(#img" + id + u")";
  }
  // A picture fill has become a url() by now, which is no gradient, so only one of the two
  // definitions is ever written. The id is tried as the next number, and the counter is raised
  // only when a gradient came out; both expressions must give the same number, or the path would
  // refer to an id that does not exist.
  if (const String server = GradientPaintServer(fill, u"oag" + Decimal(Counter ? *Counter + 1 : 1)); !server.empty()) {
    const String id = u"oag" + Decimal(Counter ? ++*Counter : 1);
    svg += u"<defs>" + server + u"</defs>";
    fill = u"url(#" + id + u")";
  }
  svg += u"<path stroke=\"" + line + u"\"  fill=\"" + fill + u"\"";
  // 12700 EMU, one point, give 1.33 pixels. Without the property the attribute is left out, and
  // SVG's own width of 1 applies.
  if (const TOfficeArtProperty* lineWidth = FindOfficeArtProperty(Properties, kLineWidth))
    svg += u" stroke-width=\"" + HtFloatToStr(static_cast<double>(lineWidth->Value) / kEmuPerPixel, 2) + u"\"";
  svg += u" d=\"";

  std::vector<double> xs, ys;
  if (const TOfficeArtProperty* vertices = FindOfficeArtProperty(Properties, kPVertices)) {
    const std::vector<uint8_t>& d = vertices->ComplexData;
    if (static_cast<int64_t>(d.size()) >= kArrayHeaderSize) {
      // The count in the header is only a claim. It is cut to the fixed limit and then, in held,
      // to the elements the data has room for: with a count of 100 and 46 bytes of 8-byte
      // vertices, (46 - 6) / 8 = 5 are read.
      const int64_t n = std::min<int64_t>(d[0] | d[1] << 8, kMaxCustomGeometryItems);
      const bool half = static_cast<uint16_t>(d[4] | d[5] << 8) == kHalfElementSize;
      const int64_t elementSize = half ? 4 : 8;
      const int64_t held = std::min<int64_t>(n, (static_cast<int64_t>(d.size()) - kArrayHeaderSize) / elementSize);
      for (int64_t i = 0; i < held; ++i) {
        const size_t at = static_cast<size_t>(kArrayHeaderSize + i * elementSize);
        xs.push_back(half ? I16At(d, at) : I32At(d, at));
        ys.push_back(half ? I16At(d, at + 2) : I32At(d, at + 4));
      }
    }
  }
  // Taken in double for the same reason as the 64-bit difference in HasDrawableCustomGeometry.
  const double gw = static_cast<double>(GeoBox.Right) - GeoBox.Left, gh = static_cast<double>(GeoBox.Bottom) - GeoBox.Top;
  for (size_t i = 0; i < xs.size(); ++i) {
    // From geometry units to pixels: in a box 21600 units wide, drawn 216 pixels wide, a vertex at
    // 10800 lands at 108. A box without extent gives 0 rather than a division by zero. The two
    // axes scale on their own, so the outline stretches with the shape.
    xs[i] = gw != 0 ? xs[i] * (width / gw) : 0;
    ys[i] = gh != 0 ? ys[i] * (height / gh) : 0;
  }
  TPathText path;
  const TOfficeArtProperty* segments = FindOfficeArtProperty(Properties, kPSegmentInfo);
  // Without segments the vertices form one open line, in the order they are stored.
  if (!segments) {
    for (size_t i = 0; i < xs.size(); ++i) {
      if (i == 0)
        path.Move(xs[i], ys[i]);
      else
        path.Line(xs[i], ys[i]);
    }
  } else {
    const std::vector<uint8_t>& d = segments->ComplexData;
    // The next vertex to use. Segments hold no coordinates; they take vertices from the list in
    // turn, so each type must move v on by exactly what it drew.
    size_t v = 0;
    // Counts the words from the data held, not from the header's count. Data shorter than the
    // header gives zero or a negative number, and the loop does not run.
    const int64_t words =
        std::min<int64_t>((static_cast<int64_t>(d.size()) - kArrayHeaderSize) / 2, kMaxCustomGeometryItems);
    for (int64_t k = 0; k < words; ++k) {
      const size_t at = static_cast<size_t>(kArrayHeaderSize + 2 * k);
      const uint16_t word = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
      // The type is in the top three bits. 0x4000 is type 2, a move that takes one vertex; 0x0003
      // is type 0 with three lines, one vertex each; 0x2001 is type 1 with one curve, which takes
      // three. Other types use no vertex and add nothing to the path.
      const int32_t type = word >> 13, count = word & 0xFF;
      if (type == 0) {
        for (int32_t c = 0; c < count && v < xs.size(); ++c, ++v) path.Line(xs[v], ys[v]);
      } else if (type == 1) {
        // A curve needs all three of its points, so one cut off by the end of the vertices is not
        // drawn.
        for (int32_t c = 0; c < count && v + 2 < xs.size(); ++c, v += 3)
          path.Curve(xs[v], ys[v], xs[v + 1], ys[v + 1], xs[v + 2], ys[v + 2]);
      } else if (type == 2 && v < xs.size()) {
        path.Move(xs[v], ys[v]);
        ++v;
      }
    }
  }
  return svg + path.Text() + u"\"/></svg>";
}

// Sets the shape's text as one absolutely placed div per line, each stretched sideways to fill
// Width. An empty result means there is nothing to draw: no colour, no area, a boolean property
// that rules it out, no text, or no font that can be measured.
String TOfficeArtShape::WordArtHtml(const String& Colour, int32_t Width, int32_t Height) const {
  if (Colour.empty() || Width <= 0 || Height <= 0 || GetBoolProp(kFillBooleans, 4) == 0 ||
      GetBoolProp(kGeoTextBooleans, 13) == 1)
    return {};
  const String text = GeoTextProperty(*this, kGTextUnicode);
  if (HtIsBlank(text)) return {};
  std::vector<String> lines(1);
  // A line ends at 13, at 11, or at a 10 that does not follow a 13, so a 13 and 10 pair counts
  // once. Tabs become blanks, and other control characters are dropped.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 13 || c == 11) {
      lines.emplace_back();
    } else if (c == 10) {
      if (i == 0 || text[i - 1] != 13) lines.emplace_back();
    } else if (c == 9) {
      lines.back() += u' ';
    } else if (c >= 32) {
      lines.back() += c;
    }
  }
  while (!lines.empty() && HtIsBlank(lines.back())) lines.pop_back();
  // Trailing blank lines are gone by now, as each line left takes an equal share of the height.
  // Blank lines between others still count and keep their row empty.
  const size_t n = lines.size();
  if (n == 0) return {};
  String font;
  for (char16_t c : HtTrim(GeoTextProperty(*this, kGTextFont)))
    if (IsFontNameChar(c)) font += c;
  if (font.empty()) font = u"Arial";
  const bool bold = GetBoolProp(kGeoTextBooleans, 5) == 1, italic = GetBoolProp(kGeoTextBooleans, 4) == 1;
  // e is the height of one line in pixels and size the same in points, which the measuring takes.
  // A height of 96 with 2 lines gives 48 pixels and 36 points.
  const double e = static_cast<double>(Height) / static_cast<double>(n), size = e * 72 / 96;
  // Measuring an M tests whether the font can be used at all. Arial is tried in its place, and if
  // that has no width either, no line could be scaled.
  if (GdiTextWidthPx(font, size, bold, italic, u"M") <= 0) font = u"Arial";
  if (GdiTextWidthPx(font, size, bold, italic, u"M") <= 0) return {};
  String html;
  for (size_t k = 0; k < n; ++k) {
    if (HtIsBlank(lines[k])) continue;
    const double w = GdiTextWidthPx(font, size, bold, italic, lines[k]);
    // Written this way round so that a NaN is skipped too; the width is a divisor below.
    if (!(w > 0)) continue;
    // The line is laid out at its measured width w and scaled to Width: 120 pixels measured in a
    // shape 300 wide give scale(2.5,1). The origin at the top left keeps the left edge in place.
    // The resets for spacing, indent and transform keep inherited page styles from making the text
    // wider than it was measured.
    html += u"<div style=\"position:absolute;left:0px;top:" + HtFloatToStr(static_cast<double>(k) * e, 2) +
            u"px;width:" + HtFloatToStr(w, 2) + u"px;white-space:pre;font-family:'" + font +
            u"', Arial, sans-serif;font-size:" + HtFloatToStr(e, 2) + u"px;line-height:" + HtFloatToStr(e, 2) +
            u"px;font-weight:" + (bold ? u"bold" : u"normal") + u";font-style:" + (italic ? u"italic" : u"normal") +
            u";text-decoration:none;text-transform:none;text-indent:0;text-align:center;letter-spacing:0;"
            u"word-spacing:0;color:" + Colour + u";transform-origin:0 0;transform:scale(" +
            HtFloatToStr(Width / w, 4) + u",1);\">" + TextSegmentsToHtml(lines[k]) + u"</div>";
  }
  return html;
}

// Ends with the quote and bracket that close the caller's style attribute and tag, so it must be
// the last thing appended to an open one. The modes 1 and 2 set an offset; with any other value
// that axis gets none.
String TOfficeArtShape::WordArtPlacement(int32_t Width, int32_t Height) const {
  const double w = Width, h = Height;
  String css = u" position: fixed;";
  // Left at 50% puts the left edge in the middle, and the margin pulls it back by half the width:
  // -100 pixels for a width of 200.
  if (HRelativeTo == 1) css += u" left: 50%; margin-left: " + HtFloatToStr(-w / 2, 1) + u"px;";
  if (HRelativeTo == 2)
    css += u" left: " + HtFloatToStr(static_cast<double>(RelativeA) / 2 - RelativeC - w / 2, 1) + u"px;";
  if (VRelativeTo == 1) css += u" top: 50%; margin-top: " + HtFloatToStr(-h / 2, 1) + u"px;";
  // Measured from the bottom edge, so the margin is usually negative. With RelativeD 100,
  // RelativeB 800 and a height of 50 it is 100 - 400 - 25 = -325 pixels.
  if (VRelativeTo == 2)
    css += u" top: 100%; margin-top: " + HtFloatToStr(static_cast<double>(RelativeD) - RelativeB / 2.0 - h / 2, 1) +
           u"px;";
  return css + u" width: " + Decimal(Width) + u"px; height: " + Decimal(Height) + u"px;\">";
}

}  // namespace vyk
