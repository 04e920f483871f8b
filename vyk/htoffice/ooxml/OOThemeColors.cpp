// TOODocument's DrawingML colours (ECMA-376 Part 1, 20.1.2.3): the theme's colour scheme
// by index and by name, and colour elements with their transforms, as CSS colour text.
#include <algorithm>

#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/ooxml/SystemColors.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr std::u16string_view kDefaultColor = u"#000000";
constexpr std::u16string_view kColorScheme = u"a:themeElements/a:clrScheme";
// DrawingML percentages count thousandths of a percent.
constexpr double kPercent = 100000;

const THtXMLNode* Child(const THtXMLNode* Node, int32_t Index) {
  return Node && Index >= 0 && Index < Node->Count() ? static_cast<const THtXMLNode*>(Node->GetNode(Index)) : nullptr;
}

bool IsColorElement(const String& Tag) {
  return Tag == u"a:srgbClr" || Tag == u"a:schemeClr" || Tag == u"a:prstClr" || Tag == u"a:sysClr";
}

double Fraction(const THtXMLNode* Node) { return Node->GetAttrI(u"val") / kPercent; }

// ECMA-376 Part 1, 20.1.2.3.20 and .21: the HSL luminance scaled by the modulation, then
// shifted by the colour's offset, wherever the offset stands. Computed on HSV's value they
// turned tinted colours grey (a light cyan at a quarter became #383d3e, not dark teal).
String LuminanceModulated(const String& Color, const THtXMLNode* ColorElement, const THtXMLNode* LumMod) {
  const THtXMLNode* lumOff = ColorElement->NodebyName(u"a:lumOff");
  return ColorLuminance(Color, Fraction(LumMod), lumOff ? Fraction(lumOff) : 0);
}

String WithAlphaFraction(const String& Color, double A) {
  const uint32_t c = HtParseColor(Color);
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(HtRoundHalfEven(A * 255), 0.0, 255.0));
  return HtColorToHTML((alpha << 24) | (c & 0xFFFFFF));
}

}  // namespace

// The index counts the scheme's children dk1, lt1, dk2, lt2, accent1 ... with the dark
// and light pairs exchanged.
String TOODocument::ThemeColor(int32_t Index) const {
  if (Index >= 0 && Index < 4) Index ^= 1;
  const THtXMLNode* scheme = ThemeXml ? ThemeXml->NodebyName(kColorScheme) : nullptr;
  const THtXMLNode* entry = Child(scheme, Index);
  const THtXMLNode* c = Child(entry, 0);
  if (!c) return String(kDefaultColor);
  if (c->Tag() == u"a:sysClr") return SystemColorToHex(c->GetAttribute(u"val"), c->GetAttribute(u"lastClr"));
  String value = c->GetAttribute(u"lastClr");
  if (value.empty()) value = c->GetAttribute(u"val");
  if (platform::SameText(value, u"windowText")) return u"black";
  if (platform::SameText(value, u"window")) return u"white";
  return HtNamedColor(value) ? value : u"#" + value;
}

String TOODocument::SchemeColor(std::u16string_view Name) const {
  String mapped(Name);
  if (const THtXMLNode* map = SettingsXml ? SettingsXml->NodebyName(u"w:clrSchemeMapping") : nullptr) {
    const String to = map->GetAttribute(u"w:" + String(Name));
    if (!to.empty()) mapped = to;
  }
  // The mapping's values are light1, dark2 ...; the scheme's elements lt1, dk2 ...
  if (mapped.size() == 6 && mapped.starts_with(u"light"))
    mapped = u"lt" + mapped.substr(5);
  else if (mapped.size() == 5 && mapped.starts_with(u"dark"))
    mapped = u"dk" + mapped.substr(4);
  const THtXMLNode* scheme = ThemeXml ? ThemeXml->NodebyName(kColorScheme) : nullptr;
  if (!scheme) return String(kDefaultColor);
  const THtXMLNode* entry = scheme->NodebyName(u"a:" + mapped);
  if (!entry && mapped == u"tx2") entry = scheme->NodebyName(u"a:dk2");
  if (!entry && mapped == u"bg1") entry = scheme->NodebyName(u"a:lt1");
  const THtXMLNode* c = Child(entry, 0);
  if (!c) return String(kDefaultColor);
  if (c->Tag() == u"a:sysClr") return SystemColorToHex(c->GetAttribute(u"val"), c->GetAttribute(u"lastClr"));
  const String last = c->GetAttribute(u"lastClr");
  return u"#" + (last.empty() ? c->GetAttribute(u"val") : last);
}

String TOODocument::NodeColor(const THtXMLNode* Node, const String& PlaceholderColor, bool NoStyleRef) const {
  if (!Node) return {};
  String placeholder = PlaceholderColor;
  const THtXMLNode* holder = Node;
  // Style references into the theme's format scheme (20.1.4.2.10, .19); entries count from 1.
  const auto entry = [this](std::u16string_view List, int32_t Number) -> const THtXMLNode* {
    const THtXMLNode* list = ThemeXml ? ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/" + String(List)) : nullptr;
    return Child(list, Number - 1);
  };
  if (!NoStyleRef && !Node->GetAttribute(u"idx").empty()) {
    if (Node->Tag() == u"a:fillRef") {
      const int32_t idx = Node->GetAttrI(u"idx");
      if (idx == 0 || idx == 1000) return {};
      const THtXMLNode* fill = idx <= 1000 ? entry(u"a:fillStyleLst", idx) : entry(u"a:bgFillStyleLst", idx - 1000);
      if (fill && fill->Tag() == u"a:gradFill") return NodeColor(Node, {}, true);
    } else if (Node->Tag() == u"a:lnRef") {
      const int32_t idx = Node->GetAttrI(u"idx");
      if (idx == 0) return {};
      const THtXMLNode* line = entry(u"a:lnStyleLst", idx);
      if (const THtXMLNode* solid = line ? line->NodebyName(u"a:solidFill") : nullptr) {
        if (Node->NodebyName(u"a:schemeClr")) placeholder = NodeColor(Node, {}, true);
        holder = solid;
      }
    }
  }
  const THtXMLNode* c = nullptr;
  for (int32_t i = 0; i < holder->Count() && !c; ++i)
    if (IsColorElement(holder->GetNode(i)->Tag())) c = Child(holder, i);
  if (!c) return {};
  String color;
  const String& tag = c->Tag();
  const String val = c->GetAttribute(u"val");
  if (tag == u"a:srgbClr")
    color = u"#" + val;
  else if (tag == u"a:schemeClr")
    color = val == u"phClr" ? placeholder : SchemeColor(val);
  else if (tag == u"a:prstClr")
    color = val;
  else
    color = SystemColorToHex(val, c->GetAttribute(u"lastClr"));
  return TransformColor(color, c);
}

String TOODocument::TransformColor(String Color, const THtXMLNode* ColorElement) {
  // The transforms in document order (20.1.2.3); a:lumOff goes with the a:lumMod when
  // there is one, else it shifts the luminance alone.
  const bool modulated = ColorElement->NodebyName(u"a:lumMod") != nullptr;
  for (int32_t i = 0; i < ColorElement->Count(); ++i) {
    const THtXMLNode* t = Child(ColorElement, i);
    const String& name = t->Tag();
    if (name == u"a:lumMod")
      Color = LuminanceModulated(Color, ColorElement, t);
    else if (name == u"a:lumOff" && !modulated)
      Color = ColorLuminance(Color, 1, Fraction(t));
    else if (name == u"a:tint")
      Color = ColorTintLinear(Color, Fraction(t));
    else if (name == u"a:satMod")
      Color = ColorSatMod(Color, Fraction(t));
    else if (name == u"a:alpha")
      Color = WithAlphaFraction(Color, Fraction(t));
    else if (name == u"a:shade")
      Color = ColorShadeLinear(Color, Fraction(t));
  }
  return Color;
}

}  // namespace vyk
