// TPPTXShape: a DrawingML shape of a presentation part (slide, layout, master). Missing
// properties come from the placeholder it inherits from, along the layout and master
// chain; colours and pictures resolve through its owner part.
#pragma once

#include <cstdint>

#include "vyk/htoffice/presentation/MSOShape.h"

namespace vyk {

class TPPTXSlide;

class TPPTXShape : public TMSOShape {
 public:
  // A placeholder chain longer than this (slide, layout, master, with room for odd
  // packages) is a loop and ends the lookup.
  static constexpr int32_t kMaxInheritDepth = 16;

  explicit TPPTXShape(TPPTXSlide* AOwner) : Owner(AOwner) {}

  // The part the shape belongs to; not owned.
  TPPTXSlide* Owner;
  // The p:ph type and idx, empty when absent.
  String PlaceholderType;
  String PlaceholderIndex;

  String Prefix() const override;
  // A "slidenum" field gets the slide number of the slide the document is writing.
  void FieldText(const THtXMLNode* Field, String& Run) const override;
  bool IsHidden() const override;
  String PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                       const String& Style) override;
  String NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) override;
  TOODocument* Document() const override;
  // The own node at Path, else the inherited shape's, and so on; Context becomes the
  // relationships of the part whose shape gave the node (of the last one tried when
  // none did), so that its pictures resolve against that part.
  THtXMLNode* NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const override;
  using TMSOShape::NodebyName;
};

}  // namespace vyk
