#include "vyk/htoffice/presentation/PPTXSlide.h"

#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

TPPTXSlide::TPPTXSlide(TOODocument* ADocument, String APrefix) : Document(ADocument), Prefix(std::move(APrefix)) {}

TPPTXSlide::~TPPTXSlide() = default;

bool TPPTXSlide::GetImages() { return Document->Images; }

THtOfficeDocument* TPPTXSlide::GetDocument() { return Document; }

THtXMLNode* TPPTXSlide::FindRelation(std::u16string_view Kind) const {
  if (!Relations) return nullptr;
  for (int32_t i = 0; i < Relations->Count(); ++i) {
    auto* rel = static_cast<THtXMLNode*>(Relations->GetNode(i));
    if (rel->GetAttribute(u"Type").find(Kind) != String::npos) return rel;
  }
  return nullptr;
}

String TPPTXSlide::TitleText() const {
  const THtXMLNode* tree = Xml ? Xml->NodebyName(Prefix + u"cSld/" + Prefix + u"spTree") : nullptr;
  if (!tree && Xml) tree = Xml->NodebyName(Prefix + u"spTree");
  if (!tree) return {};
  for (int32_t i = 0; i < tree->Count(); ++i) {
    auto* shape = static_cast<THtXMLNode*>(tree->GetNode(i));
    // The placeholder sits in the shape's non-visual properties (p:nvSpPr, p:nvPicPr ...).
    const THtXMLNode* ph = nullptr;
    for (int32_t j = 0; j < shape->Count() && !ph; ++j) {
      auto* nv = static_cast<THtXMLNode*>(shape->GetNode(j));
      if (nv->Tag().starts_with(Prefix + u"nv")) ph = nv->NodebyName(Prefix + u"nvPr/" + Prefix + u"ph");
    }
    if (!ph || platform::LowerCase(ph->GetAttribute(u"type")).find(u"title") == String::npos) continue;
    String text;
    if (THtXMLNode* body = shape->NodebyName(Prefix + u"txBody"))
      for (int32_t j = 0; j < body->Count(); ++j)
        if (body->GetNode(j)->Tag() == u"a:p") text += body->GetNode(j)->TextContent() + u" ";
    return HtTrim(text);
  }
  return {};
}

}  // namespace vyk
