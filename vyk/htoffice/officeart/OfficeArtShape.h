// TOfficeArtShape: one shape of a binary Office drawing ([MS-ODRAW] 2.2.14
// OfficeArtSpContainer) as the Word, Excel and PowerPoint 97-2003 readers share it: its
// shape record, property tables, anchors, PowerPoint client data and client text box,
// the boolean property flags, colours, the vertical anchor of Word shapes and the CSS of
// a Word text box frame. The text readers of the shape live in OfficeArtShapeText.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeText.h"
#include "vyk/htoffice/drawing/ShapeAnchors.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class TOfficeObject;
class TOfficeArtShapes;

// The working state of one AsHTML call that the fill, outline and geometry steps share.
struct TOfficeArtRenderState {
  // Pixels, after the origin shift.
  TRect Box;
  bool Sideways = false;
  // The box is the fill rectangle (fillRectRight, fillRectBottom) of a shape without one.
  bool FromFillRect = false;
  // A colour, a gradient or a picture URL; empty for none.
  String Fill;
  // Fill is a picture's URL: a data URI, or a name when pictures are not embedded.
  bool FillIsPicture = false;
  String Line;
  String LineStyle;
  float LineWidth = 0;
  // 0 solid, 1 dashed, 2 dotted.
  uint8_t Dash = 0;
  bool HasContent = false;
};

// Who created the shape: the renderer draws Word shapes a little differently.
enum class TOfficeArtOwnerKind { okPowerPoint, okWord };

// RT_PlaceholderAtom ([MS-PPT] 2.5.10).
struct TPptPlaceholderAtom {
  int32_t Position = 0;
  uint8_t PlacementId = 0;
  uint8_t Size = 0;
  uint8_t Unused[2] = {0, 0};
};

// A character count and the indentation level it has ([MS-PPT] 2.9.37 MasterTextPropRun).
struct TMasterTextPropRun {
  int32_t Count = 0;
  int32_t Level = 0;
};

// What the Word reader adds to its documents for shapes: the text-box story its last
// GetText matched, -1 when it matched none.
class IWordTextBoxOwner {
 public:
  virtual ~IWordTextBoxOwner() = default;
  virtual int32_t LastMatchedTextBox() const = 0;
};

// Text insets of a shape, in pixels.
struct TTextInsets {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TOfficeArtShape : public TObject {
 public:
  // Property ids ([MS-ODRAW] 2.3).
  static constexpr uint16_t kLTxid = 0x0080;
  static constexpr uint16_t kDxTextLeft = 0x0081;
  static constexpr uint16_t kDyTextTop = 0x0082;
  static constexpr uint16_t kDxTextRight = 0x0083;
  static constexpr uint16_t kDyTextBottom = 0x0084;
  static constexpr uint16_t kTxflTextFlow = 0x0088;
  static constexpr uint16_t kTextBooleans = 0x00BF;
  static constexpr uint16_t kGeoTextBooleans = 0x00FF;
  static constexpr uint16_t kFillType = 0x0180;
  static constexpr uint16_t kFillColor = 0x0181;
  static constexpr uint16_t kFillOpacity = 0x0182;
  static constexpr uint16_t kFillBackColor = 0x0183;
  static constexpr uint16_t kFillBooleans = 0x01BF;
  static constexpr uint16_t kLineColor = 0x01C0;
  static constexpr uint16_t kLineBackColor = 0x01C2;
  static constexpr uint16_t kShadowColor = 0x0201;
  static constexpr uint16_t kHspMaster = 0x0301;
  static constexpr uint16_t kShapeBooleans = 0x033F;
  static constexpr uint16_t kPosH = 0x038F;
  static constexpr uint16_t kPosRelH = 0x0390;
  static constexpr uint16_t kPosV = 0x0391;
  static constexpr uint16_t kPosRelV = 0x0392;
  static constexpr uint16_t kGroupBooleans = 0x03BF;
  // Shape flags of OfficeArtFSP.
  static constexpr uint32_t kFlagGroup = 0x1;
  static constexpr uint32_t kFlagFlipH = 0x40;
  static constexpr uint32_t kFlagFlipV = 0x80;
  static constexpr uint32_t kFlagBackground = 0x400;
  // A colour that names another property's colour may name one that does the same:
  // past this many steps it answers 0.
  static constexpr int32_t kMaxColorIndirection = 4;

  TOfficeArtShape(TOfficeObject* AOwner, TOfficeArtOwnerKind AOwnerKind);
  ~TOfficeArtShape() override;

  // --- fields ---
  // While a PowerPoint drawing is read: where a group shape's group container ends.
  int32_t GroupEnd = 0;
  uint32_t ShapeId = 0;
  uint32_t ShapeFlags = 0;
  int32_t ShapeType = 0;
  TOfficeArtProperties Properties;
  // Pixels: from the PowerPoint client anchor, or set by the Word and Excel readers.
  TRect Anchor;
  // OfficeArtFSPGR: the coordinate space of a group's members.
  TRect GroupRect;
  // OfficeArtChildAnchor, in the parent group's space.
  TRect ChildAnchor;
  uint8_t TextType = 0;
  int32_t OutlineTextIndex = 0;
  String Text;
  TOfficeTextRuns ParagraphRuns;
  TOfficeTextRuns CharacterRuns;
  // A group's members, owned; none in PowerPoint drawings, whose members have a Parent.
  std::unique_ptr<TOfficeArtShapes> Children;
  TOfficeArtShape* Parent = nullptr;
  // The document or slide that answers fonts, colours, pictures and texts; not owned.
  TOfficeObject* Owner = nullptr;
  // RT_ShapeFlagsAtom bit 0x01 and RT_ShapeFlags10Atom bit 0x04; not drawn.
  bool ClientFlag1 = false;
  bool ClientFlag2 = false;
  TPptPlaceholderAtom Placeholder;
  // Whether the client data held an RT_PlaceholderAtom.
  bool HasPlaceholder = false;
  // Where the text's slide-number fields stand (RT_SlideNumberMetaCharAtom, 0-based), and
  // the number they show, set by the slide being drawn; empty shows the stored character.
  std::vector<int32_t> SlideNumberFields;
  String SlideNumberText;
  TOfficeArtOwnerKind OwnerKind = TOfficeArtOwnerKind::okPowerPoint;
  // PowerPoint: the master's shape named by hspMaster; not owned.
  TOfficeArtShape* MasterShape = nullptr;
  std::vector<TMasterTextPropRun> MasterTextPropRuns;
  TCSSStyleSet ParagraphDefaultStyle;
  TCSSStyleSet CharacterDefaultStyle;
  int32_t OleObjectId = 0;
  // The Word text-box story of the owner's text plus one (TakeOwnerText), and the
  // inline-picture flag the Word reader sets.
  int32_t WordTextBox = 0;
  uint8_t WordInlinePicture = 0;
  // WordArt centring: 0 none, 1 margin, 2 page, and four numbers of the Word reader's page.
  uint8_t HRelativeTo = 0;
  uint8_t VRelativeTo = 0;
  int32_t RelativeA = 0, RelativeB = 0, RelativeC = 0, RelativeD = 0;

  // --- records ---
  // The children of a shape container from the stream's position up to End.
  void ReadRecords(platform::TStream& Stream, int64_t End);
  // The body of a PowerPoint OfficeArtClientData of Length bytes.
  void ReadClientData(platform::TStream& Stream, int64_t Length);

  // --- properties and flags ---
  // -1 when no entry with that id has the bit's use bit; else the bit of the last that does.
  int32_t GetBoolProp(uint16_t Id, int32_t Bit) const;
  bool IsBackground() const { return (ShapeFlags & kFlagBackground) != 0; }
  bool IsHidden() const;
  bool IsUserDrawn() const;
  bool IsBehindText() const;
  bool IsWordArt() const;
  int32_t MasterShapeId() const;

  // --- colours ---
  // An OfficeArtCOLORREF ([MS-ODRAW] 2.2.2) as ARGB.
  uint32_t ResolveColor(int32_t Value, TOfficeObject* AOwner) const;
  // Property Id (or Fallback when Id is absent and Fallback is not 0) through
  // ResolveColor; 0 when neither exists.
  uint32_t ColorProp(TOfficeObject* AOwner, uint16_t Id, uint16_t Fallback = 0) const;

  // --- Word placement ---
  TShapeVPositionAnchor VPositionAnchor() const;
  void SetRelativePosition(int32_t A, int32_t B, int32_t C, int32_t D);

  // --- text (OfficeArtShapeText.cpp) ---
  void ReadClientTextbox(platform::TStream& Stream, int64_t Length);
  void TakeOwnerText(int32_t Index);
  void AddParagraphRun(int32_t Start, int32_t Length, const TCSSStyleSet& Style, const String& Bullet, int32_t Level,
                       int8_t HasBullet = -1);
  void AddCharRun(int32_t Start, int32_t Length, const TCSSStyleSet* Style, int32_t Color, int32_t Font);
  void ReadParagraphRuns(platform::TStream& Stream, int64_t End, int32_t TextLength);
  void ReadCharRuns(platform::TStream& Stream, int64_t End, int32_t TextLength);
  // The exceptions of shape text: fonts come from the owner and the indent stands alone.
  void ReadTextPFException(platform::TStream& Stream, String& Bullet, TCSSStyleSet& Style,
                           int8_t* HasBullet = nullptr) const;
  void ReadTextCFException(platform::TStream& Stream, int32_t& Color, int32_t& Font, TCSSStyleSet& Style) const;

  // --- fills, outlines, shadows and pictures (OfficeArtShapeFill.cpp) ---
  static constexpr uint16_t kCropFromTop = 0x0100;
  static constexpr uint16_t kCropFromBottom = 0x0101;
  static constexpr uint16_t kCropFromLeft = 0x0102;
  static constexpr uint16_t kCropFromRight = 0x0103;
  static constexpr uint16_t kPib = 0x0104;
  static constexpr uint16_t kPictureTransparent = 0x0107;
  static constexpr uint16_t kGeometryBooleans = 0x017F;
  static constexpr uint16_t kFillBlip = 0x0186;
  static constexpr uint16_t kFillAngle = 0x018B;
  static constexpr uint16_t kFillFocus = 0x018C;
  static constexpr uint16_t kFillShadeColors = 0x0197;
  static constexpr uint16_t kLineWidth = 0x01CB;
  static constexpr uint16_t kLineDashing = 0x01CE;
  static constexpr uint16_t kLineBooleans = 0x01FF;
  static constexpr uint16_t kShadowOpacity = 0x0204;
  static constexpr uint16_t kShadowOffsetX = 0x0205;
  static constexpr uint16_t kShadowOffsetY = 0x0206;
  static constexpr uint16_t kShadowBooleans = 0x023F;

  // The fill colour with its opacity; empty without one.
  String FillColorText(TOfficeObject* Office) const;
  // A shade-colour or shade-scale gradient replacing Fill; Fill itself otherwise.
  String GradientFill(const String& Fill) const;
  // The gradient of a fillShadeColors array; false, Css empty, when the data is short.
  bool ShadeColorsGradient(String& Css, const TOfficeArtProperty& Property) const;
  // The picture-fill box of fillBlip (empty without one); clears the fill it replaces.
  String PictureFillHtml(TOfficeObject* Office, TOfficeArtRenderState& State) const;
  // Line colour, style, width and dash kind.
  void ReadOutline(TOfficeObject* Office, TOfficeArtRenderState& State) const;
  // Background, box shadow and borders of a shape drawn as a CSS box.
  String BoxCss(TOfficeArtRenderState& State) const;
  String BorderSideCss(const String& Side, uint16_t Id, const TOfficeArtRenderState& State) const;
  // The pictures of the pib entries.
  String PibPicturesHtml(TOfficeObject* Office, TOfficeArtRenderState& State) const;
  // A cropped metafile picture in Box; empty when no crop applies.
  String CroppedMetafileHtml(const THtBytes& Bytes, const TRect& Box, bool TextOnly) const;
  // A crop property as a fraction; 0 when absent.
  float CropFraction(uint16_t Id) const;

  // --- geometry and WordArt (OfficeArtGeometry.cpp) ---
  static constexpr uint16_t kGTextUnicode = 0x00C0;
  static constexpr uint16_t kGTextFont = 0x00C5;
  static constexpr uint16_t kGeoLeft = 0x0140;
  static constexpr uint16_t kGeoTop = 0x0141;
  static constexpr uint16_t kGeoRight = 0x0142;
  static constexpr uint16_t kGeoBottom = 0x0143;
  static constexpr uint16_t kPSegmentInfo = 0x0146;
  static constexpr uint16_t kAdjustValue = 0x0147;
  // A custom geometry draws no more vertices and segments than this.
  static constexpr int64_t kMaxCustomGeometryItems = 65536;

  // The preset named Name in Box (pixels) with its adjust values, flips and rotation;
  // empty, and TextRect unchanged, when the library has no such preset.
  String PresetGeometrySvg(const String& Name, const String& Fill, const String& Line, const TRect& Box,
                           TRect& TextRect, uint8_t Dash, int32_t* Counter) const;
  // The geometry's coordinate space: the geo sides that are present, the format's
  // defaults (0, 0, 21600, 21600) for the others.
  static constexpr int32_t kDefaultGeometrySize = 21600;
  TRect GeometryBox(const TRect& Box) const;
  // pVertices is present and can be drawn in GeoBox: the box has a width and a height,
  // and no vertex names a guide formula (0x80000000 plus the guide's index), which this
  // renderer does not evaluate. A shape that has pVertices but fails this draws no
  // outline, or, when it is a rectangle, rounded rectangle or ellipse, a CSS box.
  bool HasDrawableCustomGeometry(const TRect& GeoBox) const;
  // The SVG of pVertices and pSegmentInfo in the render state's box; an empty fill or
  // line becomes "none".
  String CustomGeometrySvg(TOfficeObject* Office, TOfficeArtRenderState& State, const TRect& GeoBox,
                           int32_t* Counter) const;
  // The WordArt lines measured and stretched to Width by Height pixels; empty when
  // nothing can be drawn.
  String WordArtHtml(const String& Colour, int32_t Width, int32_t Height) const;
  // The placement of WordArt centred on the margin or the page, closing the div's tag.
  String WordArtPlacement(int32_t Width, int32_t Height) const;

  // --- HTML (OfficeArtShapeHtml.cpp) ---
  static constexpr uint16_t kRotation = 0x0004;
  static constexpr uint16_t kWrapText = 0x0085;
  static constexpr uint16_t kAnchorText = 0x0087;
  static constexpr uint16_t kPVertices = 0x0145;
  static constexpr uint16_t kPInscribe = 0x0157;
  static constexpr uint16_t kFillRectRight = 0x0193;
  static constexpr uint16_t kFillRectBottom = 0x0194;
  static constexpr int32_t kDefaultTextInsetEmu = 91440;

  // The shape as one absolutely placed div with its box, rotation, flips, text and
  // group children; empty when it shows nothing. Office answers colours and fonts;
  // Rect, when given, replaces an anchor without width; Origin is the top-left of the
  // enclosing group's box. Counter is the caller's picture-pattern counter.
  String AsHTML(TOfficeObject* Office, int32_t* Counter, const String& Style, const TRect* Rect = nullptr,
                const TPoint* Origin = nullptr);
  // The flips as CSS scale text (" scale(-1, 1)" and so on); empty without one.
  String FlipTransform() const;
  // The box in pixels: the anchor, or the child anchor mapped through the parent groups.
  TRectF ShapeRectF() const;
  // Left, top, right and bottom text insets in pixels of a shape drawn in Box: the
  // pInscribe rectangle mapped from the geometry box, plus the stored insets. The stored
  // left and right insets keep their fraction: the default 0.1 inch is 9.6 pixels, and a
  // title that fits its box by less than a pixel wrapped when it was taken as 10.
  TTextInsets TextInsets(const TRect& Box, const TRect& GeoBox) const;
  // The indentation level of the master text-property run covering a 1-based position.
  int32_t MasterIndentLevel(int32_t Position) const;
  // 1 (no wrapping) when WrapText is 2, else 3.
  int32_t TextWrapMode() const;

 private:
  uint32_t ResolveColorAt(int32_t Value, TOfficeObject* AOwner, int32_t Depth) const;
  uint32_t ColorPropAt(TOfficeObject* AOwner, uint16_t Id, uint16_t Fallback, int32_t Depth) const;
  // The last 0x03BF entry has both bits.
  bool GroupFlag(uint32_t Bits) const;
};

// The inset that keeps text of a box of Size pixels, Used of them taken, inside an ellipse.
int32_t EllipseTextInset(int32_t Size, int32_t Used);
// Line breaks (11) and paragraph marks (13) as "<br>", the rest encoded; a text of
// blanks only starts with "&nbsp;".
String TextSegmentsToHtml(const String& Text);
// A character run's CSS with its colour and font through Office.
String TextRunCss(const TOfficeTextRun& Run, TOfficeObject* Office);

// The preset geometry of a shape type; empty for none.
String PresetShapeName(int32_t Type);
// The SVG linearGradient with that id of a CSS linear-gradient this renderer wrote;
// empty for any other fill.
String GradientPaintServer(const String& Css, const String& Id);
// The UTF-16 text of a complex property up to its first NUL; empty when absent or shorter
// than one character.
String GeoTextProperty(const TOfficeArtShape& Shape, uint16_t Id);

// HtColorToHTML of a colour stored red first, made opaque.
String ColorRefToHtml(uint32_t Value);
// The CSS of a Word text box frame: border-box sizing, the insets less the border as
// padding, the fill as background and the overflow of a box that does not grow.
String TextBoxFrameCss(const TOfficeArtShape* Shape, int32_t BorderWidth, int32_t Width, int32_t Height);
// The platform's system colour of an index 0 to 239, opaque (black past the named ones).
uint32_t OfficeArtSystemColor(int32_t Index);

}  // namespace vyk
