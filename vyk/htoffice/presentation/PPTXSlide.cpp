#include "vyk/htoffice/presentation/PPTXSlide.h"

#include "vyk/htoffice/ooxml/OORelations.h"

namespace vyk {

TPPTXSlide::TPPTXSlide(TOODocument* ADocument, String APrefix) : Document(ADocument), Prefix(std::move(APrefix)) {}

TPPTXSlide::~TPPTXSlide() = default;

THtXMLNode* TPPTXSlide::FindRelation(std::u16string_view Kind) const {
  if (!Relations) return nullptr;
  const String suffix = u"/" + String(Kind);
  for (int32_t i = 0; i < Relations->Count(); ++i) {
    auto* rel = static_cast<THtXMLNode*>(Relations->GetNode(i));
    if (rel->GetAttribute(u"Type").ends_with(suffix)) return rel;
  }
  return nullptr;
}

}  // namespace vyk
