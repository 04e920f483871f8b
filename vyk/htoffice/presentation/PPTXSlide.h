// TPPTXSlide: one part of a presentation (a slide, a slide layout or a slide master)
// with its XML tree, its relationships and the part it inherits from (slide to layout
// to master). Colours of its DrawingML elements resolve through the colour maps of
// that chain and the document's theme.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

class TFastString;
class TOODocument;
class TOORelations;
class TMSOShape;
class TPPTXShape;
struct TCSSStyleSet;

// A part's background: its HTML, and its colour when it is a solid colour.
struct TPPTXBackground {
  String Html;
  String Color;
  bool HasColor = false;
};

// ZV_NO_PPTXDIAGRAMFIX, read once per process.
bool PptxDiagramFixDisabled();

class TPPTXSlide : public TOfficeObject {
 public:
  // Prefix is the namespace prefix of the part's own elements ("p:" for presentations).
  TPPTXSlide(TOODocument* ADocument, String APrefix);
  ~TPPTXSlide() override;

  // The document the part belongs to; not owned.
  TOODocument* Document;
  String Prefix;
  // The part's file name inside its folder ("slide1.xml").
  String FileName;
  std::unique_ptr<THtXMLNode> Xml;
  std::unique_ptr<TOORelations> Relations;
  // The layout of a slide, the master of a layout; not owned.
  TPPTXSlide* Parent = nullptr;
  // The place of a slide in the presentation, from 0.
  int32_t Index = 0;
  // The top-level shapes of the shape tree, in order; a group owns its children.
  std::vector<std::unique_ptr<TPPTXShape>> Shapes;
  // The drawing part of a diagram.
  bool DrawingPart = false;
  // A master's own theme when it names one other than the document's (LoadTheme).
  std::unique_ptr<THtXMLNode> OwnTheme;
  std::unique_ptr<TOORelations> OwnThemeRels;
  // 0 not tried, 1 loaded, 2 tried and none.
  int32_t ThemeState = 0;
  // The duotone picture of the part's background, made once for every slide over it.
  bool DuotoneBackgroundMade = false;
  String DuotoneBackground;

  // Groups nest at most this deep; deeper children are not read.
  static constexpr int32_t kMaxGroupDepth = 32;
  // The part chain (slide, layout, master) is at most this long; a longer one is a loop.
  static constexpr int32_t kMaxPartChain = 8;

  bool GetImages() override;
  String GetHTML() override;
  THtOfficeDocument* GetDocument() override;

  int32_t ShapeCount() const { return static_cast<int32_t>(Shapes.size()); }
  TPPTXShape* GetShape(int32_t Index) const;
  // The part XML's node at Path.
  THtXMLNode* NodebyName(std::u16string_view Path) const;
  // The last part of the parent chain; none for a part without parent.
  TPPTXSlide* RootMaster() const;

  // Reads the shape tree into Shapes, binding each shape to its placeholder. The chain
  // to the layout and master must be set first.
  void ReadShapes();
  void ReadShape(TPPTXShape* Shape, THtXMLNode* Node, int32_t Depth = 0);
  // The placeholder of that type and index among the top-level shapes and their
  // direct children; then the first shape of that type; none for two empty texts.
  TPPTXShape* FindPlaceholder(const String& Type, const String& Idx) const;
  // The run properties of the txStyles entry of Kind ("title", "body") along the chain,
  // the root master's first.
  void ApplyTextStyle(TCSSStyleSet& Style, const String& Kind, TMSOShape* Shape);
  // One shape of this part into Out, its links against WritingRelations (the
  // relationships of the part being written; this part's when none). A hidden shape
  // writes nothing, and a shape that fails to render is left out.
  void RenderSlideShape(TFastString& Out, TPPTXShape* Shape, bool Text, const THtXMLNode* WritingRelations = nullptr);

  // The shape predicates of the slide skeleton.
  static bool IsUserDrawn(const TPPTXShape* Shape);
  static bool HasCustomGeometry(const TPPTXShape* Shape);
  bool IsPlainVisibleShape(const TPPTXShape* Shape) const;
  bool LayoutShapeText(const TPPTXShape* Shape) const;
  bool LayoutHidesMasterShapes() const;

  // The part's own p:bg; all empty without one.
  TPPTXBackground ReadBackground();
  String BackgroundHtml() { return ReadBackground().Html; }
  // The background of the first part from this one up the chain that has one.
  TPPTXBackground InheritedBackground();
  // Loads a master's own theme once.
  void LoadTheme();

  // The HTML of a picture (a:blip) against the relationships Relations, Width by
  // Height pixels (0 for the slide's size), Style added to its element's style:
  // metafiles as svg, other pictures as an img (PPTXSlidePicture.cpp). Empty without
  // its relationship.
  String PictureHtml(const THtXMLNode* Blip, const THtXMLNode* Relations, int32_t Width, int32_t Height,
                     const String& Style);
  // The natural size in CSS pixels of the picture a blip names against Relations: its
  // pixels at the resolution its header states (96 per inch when it states none). False
  // for a picture whose header gives no size (metafiles among them).
  bool PictureSizePx(const THtXMLNode* Blip, const THtXMLNode* Relations, float& Width, float& Height);
  // The blip's a:duotone applied to its JPEG or PNG picture, as an img of the slide's
  // size; empty when anything is missing or fails (the caller draws the plain picture).
  String DuotonePictureHtml(const THtXMLNode* Blip, const THtXMLNode* Relations, const String& PlaceholderColor);

  // The first relationship whose Type contains Kind (letter case counts); none without one.
  THtXMLNode* FindRelation(std::u16string_view Kind) const;
  // The text of the first top-level shape whose placeholder type, lower-cased, contains
  // "title" (each paragraph followed by a blank, trimmed); empty when none.
  String TitleText() const;

  // The colour a DrawingML colour-bearing element (a fill, a gradient stop, a:fillRef,
  // a:lnRef, p:bgRef ...) stands for as CSS colour text, empty for none.
  // PlaceholderColor stands for phClr; Plain makes a:fillRef and a:lnRef plain colour
  // holders; a fill reference to a theme gradient answers the gradient, as an SVG
  // element when SvgForm is set, else as a CSS value.
  String NodeColor(const THtXMLNode* Node, const String& PlaceholderColor, bool Plain, bool SvgForm);

 private:
  // The scheme colour name Name maps to in the first colour map of the chain; empty
  // when none maps it.
  String MappedSchemeName(const String& Name) const;
};

}  // namespace vyk
