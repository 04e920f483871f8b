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
  if (!font || font->Count() == 0) return Name;
  const THtNode* latin = font->NodebyName(u"a:latin");
  if (!latin) latin = font->GetNode(0);
  return latin->GetAttribute(u"typeface");
}

}  // namespace vyk
