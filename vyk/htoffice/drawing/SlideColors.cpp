// The colours of a presentation part's DrawingML elements (ECMA-376 Part 1, 20.1.2.3):
// style references into the theme's format scheme, scheme colours through the colour
// maps of the part chain, and the transforms. Colour text that is not a colour (a value
// that could carry other CSS into a style) gives no colour.
#include <string_view>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/SystemColors.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// Slide, layout, master: a chain longer than this is a loop.
constexpr int32_t kMaxChain = 8;
// An entry past this many is past any format scheme list.
constexpr int32_t kBackgroundBase = 1000;

bool IsHexDigits(std::u16string_view Text, size_t Length) {
  if (Text.size() != Length) return false;
  for (const char16_t c : Text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

// "#" and six or eight hexadecimal digits, and a CSS colour name, stay; "#" and a name
// gives the name (a theme entry written as a preset); anything else no colour.
String CheckedColor(const String& Color) {
  if (Color.size() > 1 && Color[0] == u'#') {
    const std::u16string_view rest = std::u16string_view(Color).substr(1);
    if (IsHexDigits(rest, 6) || IsHexDigits(rest, 8)) return Color;
    if (HtNamedColor(rest)) return String(rest);
    return {};
  }
  return HtNamedColor(Color) ? Color : String();
}

// A DrawingML preset: the CSS names, and the same with "dk", "lt" and "med" for "dark",
// "light" and "medium" ("dkBlue" is darkblue).
String PresetColor(const String& Name) {
  if (HtNamedColor(Name)) return Name;
  static constexpr std::pair<std::u16string_view, std::u16string_view> kShort[] = {
      {u"dk", u"dark"}, {u"lt", u"light"}, {u"med", u"medium"}};
  for (const auto& [from, to] : kShort)
    if (Name.starts_with(from)) {
      const String longName = String(to) + Name.substr(from.size());
      if (HtNamedColor(longName)) return longName;
    }
  return {};
}

const THtXMLNode* ListEntry(const TOODocument* Document, std::u16string_view List, int32_t Number) {
  const THtXMLNode* list =
      Document->ThemeXml ? Document->ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/" + String(List)) : nullptr;
  if (!list || Number < 1 || Number > list->Count()) return nullptr;
  return static_cast<const THtXMLNode*>(list->GetNode(Number - 1));
}

// The idx of a style reference; one that is not a number selects nothing.
bool StyleIndex(const THtXMLNode* Node, int32_t& Index) {
  try {
    Index = Node->GetAttrI(u"idx");
    return true;
  } catch (const platform::EConvertError&) {
    ReportDrawingWarning(u"a style reference whose index is not a number selects nothing");
    return false;
  }
}

}  // namespace

String TPPTXSlide::MappedSchemeName(const String& Name) const {
  int32_t depth = 0;
  for (const TPPTXSlide* part = this; part && depth < kMaxChain; part = part->Parent, ++depth) {
    const THtXMLNode* map = part->Xml ? part->Xml->NodebyName(Prefix + u"clrMap") : nullptr;
    if (!map) continue;
    String mapped = map->GetAttribute(Name);
    if (!mapped.empty()) return mapped;
  }
  return {};
}

String TPPTXSlide::NodeColor(const THtXMLNode* Node, const String& PlaceholderColor, bool Plain, bool SvgForm) {
  if (!Node) return {};
  String placeholder = PlaceholderColor;
  const THtXMLNode* holder = Node;
  int32_t idx = 0;
  if (!Plain && Node->Tag() == u"a:fillRef" && !Node->GetAttribute(u"idx").empty() && StyleIndex(Node, idx)) {
    if (idx == 0 || idx == kBackgroundBase) return {};
    const THtXMLNode* fill = idx > kBackgroundBase ? ListEntry(Document, u"a:bgFillStyleLst", idx - kBackgroundBase)
                                                   : ListEntry(Document, u"a:fillStyleLst", idx);
    if (fill && fill->Tag() == u"a:gradFill") {
      placeholder = NodeColor(Node, {}, true, false);
      return SvgForm ? GradFillToSvg(this, fill, placeholder) : GradFillToCss(this, fill, placeholder);
    }
  } else if (!Plain && Node->Tag() == u"a:lnRef" && !Node->GetAttribute(u"idx").empty() && StyleIndex(Node, idx)) {
    if (idx == 0) return {};
    const THtXMLNode* line = ListEntry(Document, u"a:lnStyleLst", idx);
    if (const THtXMLNode* solid = line ? line->NodebyName(u"a:solidFill") : nullptr) {
      if (Node->NodebyName(u"a:schemeClr")) placeholder = NodeColor(Node, {}, true, false);
      holder = solid;
    }
  }
  const THtXMLNode* c = nullptr;
  for (int32_t i = 0; i < holder->Count() && !c; ++i) {
    const String& tag = holder->GetNode(i)->Tag();
    if (tag == u"a:srgbClr" || tag == u"a:schemeClr" || tag == u"a:prstClr" || tag == u"a:sysClr")
      c = static_cast<const THtXMLNode*>(holder->GetNode(i));
  }
  if (!c) return {};
  String color;
  const String val = c->GetAttribute(u"val");
  if (c->Tag() == u"a:srgbClr") {
    if (IsHexDigits(val, 6)) color = u"#" + val;
  } else if (c->Tag() == u"a:schemeClr") {
    if (val == u"phClr") {
      color = placeholder;
    } else if (const String mapped = MappedSchemeName(val); !mapped.empty()) {
      color = Document->SchemeColor(mapped);
    }
    if (color.empty()) color = Document->SchemeColor(val);
    color = CheckedColor(color);
  } else if (c->Tag() == u"a:prstClr") {
    color = PresetColor(val);
  } else {
    const String last = c->GetAttribute(u"lastClr");
    color = CheckedColor(SystemColorToHex(val, IsHexDigits(last, 6) ? std::u16string_view(last) : u""));
  }
  if (color.empty()) return {};
  try {
    return TOODocument::TransformColor(color, c);
  } catch (const platform::EConvertError&) {
    ReportDrawingWarning(u"a colour whose transform is not a number is left out");
    return {};
  }
}

}  // namespace vyk
