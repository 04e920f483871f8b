#include "vyk/htmlcss/LightToDark.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSValue.h"

namespace vyk::tests {
namespace {

TEST(LightToDark, HSLPair) {
  const struct {
    float H, S, L;
    uint32_t RGB;
  } cases[] = {
      {0, 1, 0.5f, 0xFF0000}, {1.0f / 3, 1, 0.5f, 0x00FF00}, {2.0f / 3, 1, 0.25f, 0x000080},
      {0, 0, 0.95f, 0xF2F2F2}, {0.5f, 0.5f, 0.75f, 0x9FDFDF}, {0.9f, 0.7f, 0.2f, 0x570F3A},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSSHexColor(HSLToRGB(c.H, c.S, c.L)), CSSHexColor(c.RGB)) << c.H << " " << c.S << " " << c.L;
    float h, s, l;
    RGBToHSL(c.RGB, h, s, l);
    EXPECT_EQ(CSSHexColor(HSLToRGB(h, s, l)), CSSHexColor(c.RGB));
  }
  float h, s, l;
  RGBToHSL(0xFF808080, h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(l, 128 / 255.0f, 1e-6);
  RGBToHSL(0xFF0000FF, h, s, l);
  EXPECT_NEAR(h, 2.0f / 3, 1e-6);
  RGBToHSL(0xFFFF00FF, h, s, l);  // a negative hue wraps
  EXPECT_NEAR(h, 5.0f / 6, 1e-6);
}

// One declaration prepared, rewritten for a dark background, as "kind text colour".
std::string Converted(std::u16string_view Name, const String& Value) {
  TCSSValue v = CSSDeclaration(Name, Value);
  if (!PrepareValue(v, nullptr)) return "refused";
  ConvertValueLighttoDark(v);
  std::string out;
  for (const TCSSToken& t : v.Tokens) {
    if (!out.empty()) out += ", ";
    out += platform::StringToUtf8(TCSSTokenTypeInfo.MemberName(t.CType).substr(2)) + " " + CSSDumpText(t.Name);
    if (t.CType == ctHash || t.CType == ctIdent) out += " " + CSSHexColor(t.Color);
  }
  return out;
}

TEST(LightToDark, Declarations) {
  const struct {
    const char16_t* Name;
    const char16_t* Value;
    const char* Expected;
  } cases[] = {
      // black text turns light grey, a white background transparent
      {u"color", u"#000", "Hash f2f2f2 FFF2F2F2"},
      {u"background-color", u"#fff", "Ident transparent 00000000"},
      // a call becomes one hash token, its alpha kept
      {u"color", u"rgba(0, 0, 255, 0.5)", "Hash 5252e0 805252E0"},
      {u"border-left-color", u"navy", "Hash bebef3 FFBEBEF3"},
      {u"background-color", u"hsl(0 0% 20%)", "Hash cccccc FFCCCCCC"},
      {u"background-color", u"#ccc", "Hash 333333 FF333333"},
      {u"background-color", u"#eee", "Ident transparent 00000000"},
      {u"background", u"maroon url(a.png) #fff", "Hash ff7f7f FFFF7F7F, URI a.png, Ident transparent 00000000"},
      {u"background", u"Maroon #ccc", "Ident Maroon 00000000, Hash 333333 FF333333"},  // names by exact text
      {u"background", u"maroon", "Hash ff7f7f FFFF7F7F"},
      {u"background", u"none", "Ident none 00000000"},
      {u"color", u"inherit", "Ident inherit 00000378"},
      {u"color", u"var(--c)", "Function var, OpenPar (, Ident --c 00000000, ClosePar )"},
      {u"outline-color", u"#000", "Hash 000 FF000000"},
      // currentColor follows the converted text colour: it stays.
      {u"border-left-color", u"currentColor", "Ident currentColor 00000002"},
      {u"background-color", u"currentcolor", "Ident currentcolor 00000002"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.Name, c.Value), c.Expected) << CSSDumpText(c.Value);
}

// Whole sheets: every section's colour declarations rewritten, the rest as it was.
TEST(LightToDark, Sheets) {
  const struct {
    const char16_t* Text;
    const char* Expected;
  } cases[] = {
      {u"body {color: #000; background-color: #fff}",
       "body\r\n{  color: #f2f2f2;\r\n  background-color:transparent;\r\n}\r\n"},
      {u"p {margin: 0; border-color: navy} a {color: var(--c)}",
       "p\r\n{  margin:0;\r\n  border-color: #bebef3;\r\n}\r\na\r\n{  color:var( --c);\r\n}\r\n"},
      {u"@media print { div {background: maroon url(a.png)} }",
       "@media print {\r\ndiv\r\n{  background: #ff7f7f url('a.png');\r\n}\r\n}\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::StringToUtf8(TCSSStyleSheet::LighttoDark(c.Text)), c.Expected);
}

// The cascade sees the rewritten colours.
TEST(LightToDark, StyledDocumentUsesTheConvertedSheet) {
  TComputedDocument doc(u"<p id=a>x</p>", u"p {color: #000; background-color: #ccc}");
  doc.Doc->Styles->ConvertLighttoDark();
  doc.RestyleAll();
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"color"), "FFF2F2F2");
  EXPECT_EQ(ComputedValue(doc.ById(u"a"), u"background-color"), "FF333333");
}

}  // namespace
}  // namespace vyk::tests
