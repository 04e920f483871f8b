// TMSOShape: the DrawingML shape base of the presentation and spreadsheet readers. It
// holds the shape's XML element, its group links and the shape it inherits missing
// properties from; the owners answer the prefix of their drawing XML, the colours and
// pictures through their virtual operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htutils/Object.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

class TOODocument;
class TFastString;
struct TCSSStyleSet;
struct TOOLineEnd;

// The outline of a shape: its colour (empty for none), its width as CSS text and in
// pixels, and its dash kind (0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot).
struct TMSOLineProps {
  String Color;
  String WidthText;
  float WidthPx = 0;
  uint8_t DashKind = 0;
};

class TMSOShape : public TObject {
 public:
  TMSOShape() = default;
  ~TMSOShape() override;

  // --- fields ---
  // The child shapes of a group, owned.
  std::vector<std::unique_ptr<TMSOShape>> Children;
  bool IsGroup = false;
  // A group's child extents and frame, in EMU: left, top, right, bottom.
  int32_t ChildLeft = 0, ChildTop = 0, ChildRight = 0, ChildBottom = 0;
  int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
  // The group that holds this shape; none at top level.
  TMSOShape* Parent = nullptr;
  // The shape's XML element; not owned.
  THtXMLNode* Node = nullptr;
  // The shape missing properties come from (a slide shape's layout placeholder); not owned.
  TMSOShape* Inherited = nullptr;

  // --- virtual operations, in slot order ---
  // The namespace prefix of the drawing XML ("p:", "xdr:").
  virtual String Prefix() const = 0;
  // The text a symbol run stands for; false and empty in the base.
  virtual bool SymbolText(const THtXMLNode* Symbol, const String& Text, String& Out) const;
  // The text of a field run; Run unchanged in the base.
  virtual void FieldText(const THtXMLNode* Field, String& Run) const;
  virtual bool IsHidden() const;
  // One a:p as a div with its bullet (Number counts the paragraphs from 1); Override
  // is merged over every run's style.
  virtual void ParagraphToHtml(TFastString& Out, const THtXMLNode* Paragraph, const THtXMLNode* Relations,
                               int32_t Number, const TCSSStyleSet* Override);
  virtual String PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                               const String& Style) = 0;
  // The natural size in pixels of the picture a blip names (a tiled fill repeats it at
  // that size); false in the base and when the picture cannot be read.
  virtual bool PictureSizePx(const THtXMLNode* Blip, const THtXMLNode* Context, float& Width, float& Height);
  // The run style a bullet starts from; nothing in the base.
  virtual void DefaultRunStyle(TCSSStyleSet& Style);
  // A diagram's drawing and its target; empty in the base.
  virtual String DiagramDrawingToHtml(const String& Target, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  virtual String DiagramDrawingTarget(const String& RelationshipId, const THtXMLNode* Relations);
  // The CSS colour of a colour-bearing node; SvgForm chooses the SVG form of a gradient.
  virtual String NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) = 0;
  virtual TOODocument* Document() const = 0;
  // The child of the own node at Path; Context the relationships that go with it. The
  // base has no inheritance and leaves Context alone.
  virtual THtXMLNode* NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const;

  // --- non-virtual operations ---
  THtXMLNode* OwnNode(std::u16string_view Path) const;
  THtXMLNode* NodebyName(std::u16string_view Path) const;
  void AddChild(std::unique_ptr<TMSOShape> Child);
  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
  TMSOShape* Child(int32_t Index) const;
  // The text of every a:p of the text body, each followed by a blank, trimmed.
  String PlainText() const;
  // The outline of the shape (DrawingShape.cpp). A width that is not a number raises
  // the XML layer's EConvertError.
  TMSOLineProps LineProps();
  // The CSS shadow of an a:outerShdw: offsets, blur and colour.
  String ShadowCss(const THtXMLNode* Shadow);
  // A slide shape that takes the slide's background as its fill (useBgFill without a
  // fill of its own).
  bool UsesBackgroundFill() const;

  // The shape's own gradient fill with its own colours; the SVG id is the next of the
  // shape's document.
  String GradFillToCss(const THtXMLNode* GradFill, const String& PlaceholderColor);
  String GradFillToSvg(const THtXMLNode* GradFill);
};

// The head and tail of the shape's line (through NodebyName, so inherited), the missing
// ones from the theme line style its style's a:lnRef names.
void ReadShapeLineEnds(const TMSOShape* Shape, TOOLineEnd& HeadEnd, TOOLineEnd& TailEnd);

}  // namespace vyk
