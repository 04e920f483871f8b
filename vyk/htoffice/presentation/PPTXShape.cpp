#include "vyk/htoffice/presentation/PPTXShape.h"

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace vyk {

String TPPTXShape::Prefix() const { return Owner->Prefix; }

void TPPTXShape::FieldText(const THtXMLNode* Field, String& Run) const {
  if (!Field || !platform::SameText(Field->GetAttribute(u"type"), u"slidenum")) return;
  const auto* doc = dynamic_cast<const TPPTXDocument*>(Owner->Document);
  if (!doc || !doc->CurrentSlide) return;
  Run = platform::AsciiToString(std::to_string(int64_t(doc->FirstSlideNumber) + doc->CurrentSlide->Index));
}

bool TPPTXShape::IsHidden() const {
  if (!Node) return false;
  const String nv = Prefix() + u"nv";
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const auto* child = static_cast<const THtXMLNode*>(Node->GetNode(i));
    if (!child->Tag().starts_with(nv)) continue;
    const THtXMLNode* props = child->NodebyName(Prefix() + u"cNvPr");
    if (!props) return false;
    const String hidden = props->GetAttribute(u"hidden");
    return hidden == u"1" || hidden == u"true";
  }
  return false;
}

String TPPTXShape::PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                                 const String& Style) {
  return Owner->PictureHtml(Blip, Context ? Context : Owner->Relations.get(), Width, Height, Style);
}

String TPPTXShape::NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) {
  return Owner->NodeColor(ColorNode, PlaceholderColor, false, SvgForm);
}

TOODocument* TPPTXShape::Document() const { return Owner->Document; }

THtXMLNode* TPPTXShape::NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const {
  const TMSOShape* shape = this;
  for (int32_t depth = 0; shape && depth < kMaxInheritDepth; ++depth) {
    if (const auto* pptx = dynamic_cast<const TPPTXShape*>(shape)) Context = pptx->Owner->Relations.get();
    if (THtXMLNode* found = shape->OwnNode(Path)) return found;
    shape = shape->Inherited;
  }
  return nullptr;
}

}  // namespace vyk
