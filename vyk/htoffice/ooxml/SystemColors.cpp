/*
 * Turns a system colour name into hex colour text by a linear search of a constant table, falling
 * back on the colour the caller supplies and then on the name.
 */
#include "vyk/htoffice/ooxml/SystemColors.h"

namespace vyk {

namespace {

// Value is six hex digits without the "#", which the lookup puts in front.
struct TSystemColor {
  std::u16string_view Name;
  std::u16string_view Value;
};

// The usual desktop values of the names, searched in this order.
constexpr TSystemColor kSystemColors[] = {
    {u"windowText", u"000000"},         {u"window", u"FFFFFF"},
    {u"captionText", u"000000"},        {u"menuText", u"000000"},
    {u"btnText", u"000000"},            {u"infoText", u"000000"},
    {u"grayText", u"6D6D6D"},           {u"highlightText", u"FFFFFF"},
    {u"highlight", u"0078D7"},          {u"hotLight", u"0066CC"},
    {u"btnShadow", u"A0A0A0"},          {u"btnHighlight", u"FFFFFF"},
    {u"3dDkShadow", u"696969"},         {u"3dLight", u"E3E3E3"},
    {u"infoBk", u"FFFFE1"},             {u"menu", u"F0F0F0"},
    {u"menuBar", u"F0F0F0"},            {u"menuHighlight", u"3399FF"},
    {u"scrollBar", u"C8C8C8"},          {u"btnFace", u"F0F0F0"},
    {u"background", u"000000"},         {u"activeCaption", u"99B4D1"},
    {u"inactiveCaption", u"BFCDDB"},    {u"windowFrame", u"646464"},
    {u"activeBorder", u"B4B4B4"},       {u"inactiveBorder", u"F4F7FC"},
    {u"appWorkspace", u"ABABAB"},       {u"inactiveCaptionText", u"000000"},
    {u"gradientActiveCaption", u"B9D1EA"}, {u"gradientInactiveCaption", u"D7E4F2"},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kSystemColors) == 30);

}  // namespace

// The table wins over LastColor: "window" with LastColor "C0C0C0" still gives "#FFFFFF".
String SystemColorToHex(std::u16string_view Name, std::u16string_view LastColor) {
  for (const TSystemColor& c : kSystemColors)
    if (platform::SameText(c.Name, Name)) return u"#" + String(c.Value);
  if (!LastColor.empty()) return u"#" + String(LastColor);
  // The name goes back without a "#", so a caller can get text that is not hex, or an empty string
  // for an empty name.
  return String(Name);
}

}  // namespace vyk
