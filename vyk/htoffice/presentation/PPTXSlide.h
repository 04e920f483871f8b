// TPPTXSlide: one part of a presentation (a slide, a slide layout or a slide master)
// with its XML tree, its relationships and the part it inherits from (slide to layout
// to master). Colours of its DrawingML elements resolve through the colour maps of
// that chain and the document's theme.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

class TOODocument;
class TOORelations;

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

  bool GetImages() override;
  THtOfficeDocument* GetDocument() override;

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
