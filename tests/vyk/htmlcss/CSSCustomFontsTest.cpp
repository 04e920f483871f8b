// @font-face families and faces, face matching, and the extension registry.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSCustomFonts.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htutils/Errors.h"

namespace vyk::tests {
namespace {

TEST(CSSCustomFont, DerivesStyleAndWeight) {
  struct {
    const char16_t* Style;
    const char16_t* Weight;
    TCSSFontStyle FontStyle;
    int32_t Number;
    TCSSFontWeight FontWeight;
    uint32_t Bits;
  } cases[] = {
      {u"", u"bold", cfsNormal, 700, fwBold, THtFontStyles{hfsBold}.Bits()},
      {u"", u"450", cfsNormal, 450, fwNormal, 0},
      {u"", u"2000", cfsNormal, 1000, fwNormal, 0},
      {u"", u"heavy", cfsNormal, 400, fwNormal, 0},
      {u"", u"", cfsNormal, 400, fwNormal, 0},
      {u"Italic", u"300", cfsItalic, 300, fw300, THtFontStyles{hfsItalic, hfsLight}.Bits()},
      {u"oblique 10deg", u"NORMAL", cfsOblique, 400, fwNormal, 0},
      {u"", u"900", cfsNormal, 900, fw900, THtFontStyles{hfsBlack}.Bits()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Style) + "/" + U8(c.Weight));
    TCSSCustomFont face(u"Sans", u"a.ttf", u"", c.Style, c.Weight);
    EXPECT_EQ(U8(face.Family), "sans");
    EXPECT_EQ(face.FontStyle, c.FontStyle);
    EXPECT_EQ(face.Weight, c.Number);
    EXPECT_EQ(face.FontWeight, c.FontWeight);
    EXPECT_EQ(face.StyleBits.Bits(), c.Bits);
  }
}

TEST(CSSCustomFontFamily, FindsTheBestFace) {
  TCSSCustomFontFamily plain(u"A");
  auto* normal = new TCSSCustomFont(u"a", u"n.ttf", u"", u"", u"");
  auto* italic = new TCSSCustomFont(u"a", u"i.ttf", u"", u"italic", u"");
  plain.AddFace(normal);
  plain.AddFace(italic);
  EXPECT_EQ(plain.FindFace({hfsBold, hfsItalic}), italic);
  EXPECT_EQ(plain.FindFace({hfsBold}), normal);
  EXPECT_EQ(plain.FindFace({hfsItalic, hfsUnderline, hfsStrikeOut}), italic);

  TCSSCustomFontFamily weights(u"B");
  auto* light = new TCSSCustomFont(u"b", u"l.ttf", u"", u"", u"300");
  auto* bold = new TCSSCustomFont(u"b", u"b.ttf", u"", u"", u"700");
  weights.AddFace(light);
  weights.AddFace(bold);
  EXPECT_EQ(weights.FindFace({hfsUltraLight}), light);
  EXPECT_EQ(weights.FindFace({hfsBlack}), bold);
  EXPECT_EQ(TCSSCustomFontFamily(u"C").FindFace({}), nullptr);

  EXPECT_EQ(weights.GetFont(1), bold);
  for (int32_t bad : {-1, 2}) {
    try {
      weights.GetFont(bad);
      ADD_FAILURE() << bad;
    } catch (const ERangeError& e) {
      EXPECT_EQ(U8(e.Message()), "Font index out of range");
    }
  }
  TCSSCustomFontFamily copy(u"x");
  copy.Assign(weights);
  EXPECT_EQ(U8(copy.Name), "b");
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_NE(copy.GetFont(0), light);
  EXPECT_EQ(copy.GetFont(0)->StyleBits, light->StyleBits);
}

TEST(CSSCustomFontFamily, StyleSheetsCollectFaces) {
  TCSSStyleSheet sheet;
  sheet.Parse(
      u"@font-face { font-family: 'My Font'; src: local(My Font Bold), local('MyFont-Bold'),"
      u" url(my.woff) format('woff'); font-weight: bold; font-style: italic }"
      u"@font-face { font-family: My Font; src: url(a.woff2) format('woff2') }"
      u"@font-face { src: url(b.ttf) format('truetype') }");
  EXPECT_EQ(sheet.Sections().Count(), 3);
  ASSERT_TRUE(sheet.CustomFonts);
  TObject* obj = nullptr;
  ASSERT_TRUE(sheet.CustomFonts->TryGetValue(u"my font", obj));
  const auto* family = static_cast<TCSSCustomFontFamily*>(obj);
  ASSERT_EQ(family->Count(), 1);
  const TCSSCustomFont* face = family->GetFont(0);
  EXPECT_EQ(U8(face->URL), "my.woff");
  EXPECT_EQ(U8(face->LocalNames), "My Font Bold;MyFont-Bold");
  EXPECT_EQ(face->Weight, 700);
  EXPECT_EQ(face->FontStyle, cfsItalic);

  TCSSStyleSheet document;
  document.Assign(sheet);
  ASSERT_TRUE(document.CustomFonts);
  ASSERT_TRUE(document.CustomFonts->TryGetValue(u"my font", obj));
  EXPECT_NE(obj, family);
}

// A face rule's family is a string, or identifiers joined by single spaces (once only
// the first identifier: "Fira Sans" made a family "fira" that no use named).
TEST(CSSCustomFontFamily, FaceRulesNameTheFamilyAsCssReadsIt) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"Fira Sans", "fira sans"},          {u"  Fira    Sans  ", "fira sans"}, {u"'Fira  Sans'", "fira  sans"},
      {u"Fira Sans, serif", "fira sans"},   {u"Narrow", "narrow"},             {u"\"Barlow Condensed\"", "barlow condensed"},
  };
  for (const auto& [family, key] : cases) {
    SCOPED_TRACE(key);
    TCSSStyleSheet sheet;
    sheet.Parse(String(u"@font-face { font-family: ") + family + u"; src: url(f.ttf) format('truetype') }");
    ASSERT_TRUE(sheet.CustomFonts);
    TObject* obj = nullptr;
    EXPECT_TRUE(sheet.CustomFonts->TryGetValue(platform::Utf8ToString(key), obj));
    EXPECT_EQ(sheet.CustomFonts->Count(), 1);
  }
}

TEST(CSSExtension, AddsSheetsForTheirKeyClasses) {
  THtStringList classes;
  classes.AddObject(u"chart", nullptr);
  TCSSStyleSheet before;
  TCSSExtension::AddExtensions(classes, before);
  EXPECT_EQ(before.Main->ByClass, nullptr);
  TCSSExtension::RegisterExtension({u"table", u"chart"}, u".chart { color: red }");
  TCSSExtension::RegisterExtension({u"other"}, u".other { color: red }");
  {
    // The extensions' sheets must outlive the sheets they are assigned into.
    TCSSStyleSheet sheet;
    TCSSExtension::AddExtensions(classes, sheet);
    std::vector<String> found;
    sheet.GetAllClasses(found);
    EXPECT_EQ(found, std::vector<String>{u"chart"});
  }
  TCSSExtension::FreeExtensions();
  TCSSStyleSheet after;
  TCSSExtension::AddExtensions(classes, after);
  EXPECT_EQ(after.Main->ByClass, nullptr);
}

}  // namespace
}  // namespace vyk::tests
