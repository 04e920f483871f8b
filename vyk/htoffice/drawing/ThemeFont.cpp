// The theme font references of DrawingML and word-processing runs.
#include "vyk/htoffice/ooxml/OODocument.h"

namespace vyk {

String TOODocument::ThemeFont(const String& Name) const {
  std::u16string_view element;
  if (Name == u"+mn-lt" || Name == u"minorHAnsi")
    element = u"a:themeElements/a:fontScheme/a:minorFont";
  else if (Name == u"+mj-lt" || Name == u"majorHAnsi")
    element = u"a:themeElements/a:fontScheme/a:majorFont";
  else
    return Name;
  const THtXMLNode* font = ThemeXml ? ThemeXml->NodebyName(element) : nullptr;
  const THtNode* first = nullptr;
  for (int32_t i = 0; font && i < font->Count() && !first; ++i)
    if (font->GetNode(i)->TagType == htIdent) first = font->GetNode(i);
  if (!first) return Name;
  const THtNode* latin = font->NodebyName(u"a:latin");
  return (latin ? latin : first)->GetAttribute(u"typeface");
}

}  // namespace vyk
