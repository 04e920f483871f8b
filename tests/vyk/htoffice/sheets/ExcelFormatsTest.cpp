// The CSS of XLS cell formats: the workbook palette, FONT records, XF records (their
// alignment, borders and fill) and the XFEXT properties that extend them, on records
// built here.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/sheets/BiffBuilder.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"

namespace tests::sheets {
namespace {

// A BIFF8 workbook in its "Workbook" stream, or a bare BIFF5 stream.
std::unique_ptr<vyk::TExcelDocument> Load(const TBytes& Globals, uint16_t Version = 0x0600) {
  auto doc = std::make_unique<vyk::TExcelDocument>();
  doc->SetTextMode(true);
  const TBytes stream = Workbook(Globals, {"A"}, BlankCells(1), Version);
  if (Version == 0x0600) {
    tests::office::TCompoundFileBuilder cfb;
    cfb.Add(u"Workbook", stream);
    doc->LoadFromBytes(cfb.Build());
  } else {
    doc->LoadFromBytes(stream);
  }
  return doc;
}

// The fields of a BIFF8 XF record ([MS-XLS] 2.4.353).
struct TXf {
  uint16_t Font = 0;
  uint8_t Align = 0x20;  // bottom, no wrap
  uint8_t Indent = 0;
  uint8_t LeftRight = 0;   // dgLeft | dgRight << 4
  uint8_t TopBottom = 0;   // dgTop | dgBottom << 4
  uint16_t LeftRightColors = 0;  // icvLeft | icvRight << 7
  uint32_t TopBottomFlags = 0;   // icvTop | icvBottom << 7 | fHasXFExt << 25 | fls << 26
  uint16_t FillColors = 0;       // icvFore | icvBack << 7

  TBytes Record() const {
    TBytes b;
    Put16(b, Font);
    Put16(b, 0);
    // The value is 0xFFF0: the upper 12 bits are the parent, which XFParent returns as 0xFFF, and
    // the low 4 bits stay zero.
    Put16(b, 0xFFF5 & 0xFFF0);  // a cell XF of parent style 0xFFF
    b.push_back(Align);
    b.push_back(0);
    b.push_back(Indent);
    b.push_back(0);
    b.push_back(LeftRight);
    b.push_back(TopBottom);
    Put16(b, LeftRightColors);
    Put32(b, TopBottomFlags);
    Put16(b, FillColors);
    return Rec(0x00E0, b);
  }
};

// A FONT record with a one-byte (or, with Wide, UTF-16) name.
TBytes FontRec(uint16_t Twips, uint16_t Grbit, uint16_t Icv, uint16_t Weight, uint16_t Script, uint8_t Underline,
               const std::u16string& Name = u"Arial", bool Wide = false) {
  TBytes b;
  Put16(b, Twips);
  Put16(b, Grbit);
  Put16(b, Icv);
  Put16(b, Weight);
  Put16(b, Script);
  b.push_back(Underline);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  // The count is in characters, not bytes: a wide "Arial" has a count of 5 and 10 bytes of name.
  b.push_back(static_cast<uint8_t>(Name.size()));
  b.push_back(Wide ? 1 : 0);
  for (char16_t c : Name) {
    b.push_back(static_cast<uint8_t>(c));
    if (Wide) b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return Rec(0x0031, b);
}

// An XFEXT record of XF Index with the given properties (type, data).
TBytes XfExt(uint16_t Index, const std::vector<std::pair<uint16_t, TBytes>>& Props, int CountShift = 0) {
  TBytes b(14, 0);
  // The body opens with the record's own id. The XF index follows at byte 14, the property count
  // at 18 and the properties at 20; XFExtSizesThatLieEndTheWalk patches bytes by these offsets, so
  // both must change together.
  b[0] = 0x7D, b[1] = 0x08;
  Put16(b, Index);
  Put16(b, 0);
  Put16(b, static_cast<uint32_t>(Props.size() + CountShift));
  for (const auto& [type, data] : Props) {
    Put16(b, type);
    // The size includes the property's own 4-byte header, so the data {5, 0} is written with size
    // 6.
    Put16(b, static_cast<uint32_t>(data.size() + 4));
    b.insert(b.end(), data.begin(), data.end());
  }
  return Rec(0x087D, b);
}

// Writes 16 bytes. Type tells how Value is read: 1 is a palette index, 2 an RGB colour with red in
// the lowest byte, 3 a theme index. So 0xFF332211 is stored as 11 22 33 FF and means #112233.
TBytes FullColor(uint16_t Type, int16_t Tint, uint32_t Value) {
  TBytes b;
  Put16(b, Type);
  Put16(b, static_cast<uint16_t>(Tint));
  Put32(b, Value);
  Put32(b, 0);
  Put32(b, 0);
  return b;
}

// Each call starts from an empty set. The expected strings list the properties in alphabetical
// order, which is not the order of the record's fields.
std::string XfCss(vyk::TExcelDocument& Doc, int32_t Index) {
  vyk::TCSSStyleSet set;
  Doc.XFToCss(Index, set);
  return platform::StringToUtf8(set.AsString());
}

std::string FontCss(vyk::TExcelDocument& Doc, int32_t Index) {
  vyk::TCSSStyleSet set;
  if (const vyk::TExcelRecord* font = Doc.FontByIndex(Index)) Doc.FontToCss(*font, set);
  return platform::StringToUtf8(set.AsString());
}

TEST(ExcelFormats, ColorsComeFromTheWorkbookPaletteFirst) {
  TBytes palette;
  Put16(palette, 1);
  // One entry of red, green, blue and a spare byte. The workbook's entries begin at index 8, so
  // this one replaces 8 and leaves 9 to the default palette.
  palette.insert(palette.end(), {0x00, 0xFF, 0x00, 0x00});
  const auto withPalette = Load(Rec(0x0092, palette));
  EXPECT_EQ(platform::StringToUtf8(withPalette->ColorHTML(8)), "#00ff00");
  // Past the workbook's entries the default palette answers.
  EXPECT_EQ(platform::StringToUtf8(withPalette->ColorHTML(9)), "#ffffff");
  EXPECT_EQ(platform::StringToUtf8(withPalette->ColorHTML(2)), "#ff0000");
  const auto plain = Load({});
  EXPECT_EQ(platform::StringToUtf8(plain->ColorHTML(8)), "#000000");
  // An empty string means no colour to write: the FONT cases with 0x7FFF expect no color property
  // at all.
  EXPECT_EQ(platform::StringToUtf8(plain->ColorHTML(64)), "");
  EXPECT_EQ(platform::StringToUtf8(plain->ColorHTML(0x7FFF)), "");
}

TEST(ExcelFormats, FontRecords) {
  // Pixels are twips / 15, rounded: 200 gives 13.3 and so 13, 220 gives 14.7 and so 15. Bold
  // starts at weight 700, hence the case of 699. Flags 0x22 are italic (0x02) with shadow (0x20),
  // and an underline takes precedence over strike-out (0x08).
  struct {
    const char* Name;
    TBytes Font;
    std::string Css;
  } cases[] = {
      {"200 twips", FontRec(200, 0, 0x7FFF, 400, 0, 0), "font-family:'Arial';font-size:13px;"},
      {"strike-out and underline", FontRec(220, 0x08, 0x7FFF, 400, 0, 1),
       "font-family:'Arial';font-size:15px;text-decoration:underline;"},
      {"strike-out", FontRec(220, 0x08, 0x7FFF, 400, 0, 0),
       "font-family:'Arial';font-size:15px;text-decoration:line-through;"},
      {"italic, bold, red, shadowed, superscript", FontRec(240, 0x22, 10, 700, 1, 0),
       "color:#ff0000;font-family:'Arial';font-size:16px;font-style:italic;font-weight:bold;"
       "text-shadow:2px 2px 2px #555;vertical-align:super;"},
      {"subscript, weight 699", FontRec(240, 0, 12, 699, 2, 0),
       "color:#0000ff;font-family:'Arial';font-size:16px;vertical-align:sub;"},
      {"UTF-16 name", FontRec(200, 0, 0x7FFF, 400, 0, 0, u"\u6e38\u30b4\u30b7\u30c3\u30af", true),
       "font-family:'\u6e38\u30b4\u30b7\u30c3\u30af';font-size:13px;"},
      {"a name that would end its rule", FontRec(200, 0, 0x7FFF, 400, 0, 0, u"a';}body{x:url(y)</style>"),
       "font-family:'a\\27 \\3b \\7d body\\7b x:url(y)\\3c /style\\3e ';font-size:13px;"},
      {"no name", FontRec(200, 0, 0x7FFF, 400, 0, 0, u""), "font-size:13px;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = Load(c.Font);
    EXPECT_EQ(FontCss(*doc, 0), c.Css);
  }
  // A name whose count runs past the record keeps what is there.
  TBytes cut = FontRec(200, 0, 0x7FFF, 400, 0, 0, u"Arial", true);
  // Of the 10 name bytes 7 remain, which is three whole characters and half of a fourth, while the
  // count still says 5. The size byte in the header is lowered to match; otherwise the record
  // would swallow the first 3 bytes of the one after it.
  cut.resize(cut.size() - 3);
  cut[2] = static_cast<uint8_t>(cut.size() - 4);
  const auto doc = Load(cut);
  EXPECT_EQ(FontCss(*doc, 0), "font-family:'Ari';font-size:13px;");
}

TEST(ExcelFormats, Biff5FontNamesAreInTheWorkbookCodePage) {
  TBytes body;
  Put16(body, 200);
  // The zeroed fields make the colour index 0, hence the black in the expected CSS. In BIFF5 the
  // name follows its length directly, with no option byte, and 0xC4 is Ä in code page 1252.
  body.resize(14, 0);
  body.push_back(4);
  body.insert(body.end(), {0xC4, 0x72, 0x61, 0x6C});
  TBytes codePage;
  Put16(codePage, 1252);
  const auto doc = Load(Cat({Rec(0x0042, codePage), Rec(0x0031, body)}), 0x0500);
  EXPECT_FALSE(doc->FIsBiff8);
  EXPECT_EQ(FontCss(*doc, 0), "color:#000000;font-family:'\u00c4ral';font-size:13px;");
}

TEST(ExcelFormats, AlignmentIndentAndFill) {
  // Align holds the horizontal alignment in bits 0 to 2, wrapping in bit 3 and the vertical
  // alignment from bit 4: 0x1B is 3 (right) + 8 (wrap) + 0x10 (middle). Of Indent 0x13 the low
  // four bits count, giving 3 steps of 10px.
  struct {
    const char* Name;
    TXf Xf;
    std::string Css;
  } cases[] = {
      {"general, bottom", TXf{}, "vertical-align:bottom;white-space:nowrap;"},
      {"centre, top", TXf{.Align = 0x02}, "text-align:center;vertical-align:top;white-space:nowrap;"},
      {"right, middle, wrapped", TXf{.Align = 0x1B}, "text-align:right;vertical-align:middle;white-space:pre-wrap;"},
      {"fill", TXf{.Align = 0x24}, "text-align:center;;vertical-align:bottom;white-space:nowrap;"},
      {"justify, justified vertically", TXf{.Align = 0x35}, "text-align:justify;white-space:nowrap;"},
      {"indent 3", TXf{.Indent = 0x13}, "padding-left:30px;vertical-align:bottom;white-space:nowrap;"},
      {"solid fill of colour 13", TXf{.TopBottomFlags = 1u << 26, .FillColors = 13 | 64 << 7},
       "background-color:#ffff00;vertical-align:bottom;white-space:nowrap;"},
      {"fore colour without a pattern", TXf{.FillColors = 13}, "vertical-align:bottom;white-space:nowrap;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = Load(c.Xf.Record());
    EXPECT_EQ(XfCss(*doc, 0), c.Css);
  }
}

TEST(ExcelFormats, Borders) {
  const std::string tail = "vertical-align:bottom;white-space:nowrap;";
  // Each style byte packs two sides: 0x47 is top 7 (hair) and bottom 4 (dotted). Four equal sides
  // are expected as one border property, otherwise each side is written out by itself. A side with
  // a style but colour index 0 comes out as black, and style 14 yields a colour without style or
  // width.
  struct {
    const char* Name;
    TXf Xf;
    std::string Css;
  } cases[] = {
      {"four thin sides of colour 8",
       TXf{.LeftRight = 0x11, .TopBottom = 0x11, .LeftRightColors = 8 | 8 << 7, .TopBottomFlags = 8 | 8 << 7},
       "border:solid 1px #000000;" + tail},
      {"four double sides of colour 10",
       TXf{.LeftRight = 0x66, .TopBottom = 0x66, .LeftRightColors = 10 | 10 << 7, .TopBottomFlags = 10 | 10 << 7},
       "border:double 3px #ff0000;" + tail},
      {"a medium left side alone", TXf{.LeftRight = 0x02},
       "border-left-color:black;border-left-style:solid;border-left-width:2px;" + tail},
      {"a dotted bottom of colour 12 and a hair top", TXf{.TopBottom = 0x47, .TopBottomFlags = 12 << 7},
       "border-bottom-color:#0000ff;border-bottom-style:dotted;border-bottom-width:1px;border-top-color:black;"
       "border-top-style:solid;border-top-width:1px;" + tail},
      {"a style without a form", TXf{.LeftRight = 0x0E}, "border-left-color:black;" + tail},
      {"no borders", TXf{}, tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = Load(c.Xf.Record());
    EXPECT_EQ(XfCss(*doc, 0), c.Css);
  }
}

TEST(ExcelFormats, TheXFFontAndItsParent) {
  TXf xf{.Font = 5};
  TBytes fonts;
  // The heights are 200, 215, 230, 245 and 260 twips, so the size tells which record was picked:
  // 260 / 15 is 17.3, hence 17px.
  for (uint16_t i = 0; i < 5; ++i) fonts = Cat({fonts, FontRec(static_cast<uint16_t>(200 + 15 * i), 0, 0x7FFF, 400, 0, 0)});
  const auto doc = Load(Cat({fonts, xf.Record(), TXf{.Font = 40}.Record()}));
  // Index 5 is the fifth record: index 4 is never written.
  EXPECT_EQ(XfCss(*doc, 0), "font-family:'Arial';font-size:17px;vertical-align:bottom;white-space:nowrap;");
  // Font 40 does not exist, so the XF keeps its alignment and has no font properties. An XF index
  // out of range gives no CSS at all.
  EXPECT_EQ(XfCss(*doc, 1), "vertical-align:bottom;white-space:nowrap;");
  EXPECT_EQ(XfCss(*doc, 2), "");
  EXPECT_EQ(XfCss(*doc, -1), "");
  ASSERT_NE(doc->XFRecord(0), nullptr);
  EXPECT_EQ(vyk::TExcelDocument::XFParent(*doc->XFRecord(0)), 0xFFF);
  EXPECT_FALSE(vyk::TExcelDocument::XFHasExt(*doc->XFRecord(0)));
}

TEST(ExcelFormats, XFExtProperties) {
  const uint32_t hasExt = 1u << 25, solid = 1u << 26;
  // Tint 16383 is about half of 32767, and #a7c0de lies halfway between #4f81bd and white. An
  // indexed colour outside the palette removes the background, while a missing theme colour leaves
  // the XF's own. Property 18 is an indent of 6px a step, so 5 gives 30px, unlike the 10px of the
  // XF's own indent.
  struct {
    const char* Name;
    uint32_t Flags;
    TBytes Ext;
    std::string Css;
  } cases[] = {
      {"a theme fill with a tint", hasExt | solid, XfExt(0, {{4, FullColor(3, 16383, 4)}}),
       "background-color:#a7c0de;"},
      {"an RGB fill", hasExt | solid, XfExt(0, {{4, FullColor(2, 0, 0xFF332211)}}), "background-color:#112233;"},
      {"an indexed fill", hasExt | solid, XfExt(0, {{4, FullColor(1, 0, 10)}}), "background-color:#ff0000;"},
      // Its empty colour clears the XF's own.
      {"an indexed fill outside the palette", hasExt | solid, XfExt(0, {{4, FullColor(1, 0, 70)}}), ""},
      {"a theme colour the workbook lacks", hasExt | solid, XfExt(0, {{4, FullColor(3, 0, 10)}}),
       "background-color:#000080;"},
      {"a fill without a pattern", hasExt, XfExt(0, {{4, FullColor(2, 0, 0xFF332211)}}), ""},
      {"indentation", hasExt, XfExt(0, {{18, {5, 0}}}), "padding-left:30px;"},
      {"other properties are skipped", hasExt | solid, XfExt(0, {{5, TBytes(16, 0xFF)}, {18, {2, 0}}}),
       "background-color:#000080;padding-left:12px;"},
      {"without fHasXFExt the record is not read", solid, XfExt(0, {{18, {5, 0}}}), "background-color:#000080;"},
      {"a count above the properties stops at the record's end", hasExt, XfExt(0, {{18, {5, 0}}}, 40),
       "padding-left:30px;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Fill colour 18 is #000080, so that value in a result shows that the XF's own fill was used
    // and not the extension's.
    const TXf xf{.TopBottomFlags = c.Flags, .FillColors = 18};
    const auto doc = Load(Cat({xf.Record(), c.Ext}));
    EXPECT_EQ(XfCss(*doc, 0), c.Css + "vertical-align:bottom;white-space:nowrap;");
  }
}

TEST(ExcelFormats, XFExtSizesThatLieEndTheWalk) {
  const TXf xf{.TopBottomFlags = 1u << 25};
  // The second property claims more bytes than the record holds; the first still counts.
  TBytes ext = XfExt(0, {{18, {5, 0}}, {18, {9, 0}}});
  // The second property is the last 6 bytes: type, size, data. This sets the low byte of its size,
  // turning 6 into 255. Had it been applied, its indent of 9 would show as 54px.
  ext[ext.size() - 4] = 0xFF;
  const auto longer = Load(Cat({xf.Record(), ext}));
  EXPECT_EQ(XfCss(*longer, 0), "padding-left:30px;vertical-align:bottom;white-space:nowrap;");
  // A size below its own header would never move on.
  TBytes zero = XfExt(0, {{18, {5, 0}}});
  // Skips the 4-byte record header, the 20 fixed bytes and the property's type to reach its size.
  // With size 0 the walk must stop before applying the indent, so no padding is expected.
  zero[4 + 20 + 2] = 0, zero[4 + 20 + 3] = 0;
  const auto stuck = Load(Cat({xf.Record(), zero}));
  EXPECT_EQ(XfCss(*stuck, 0), "vertical-align:bottom;white-space:nowrap;");
  // A record too short for its count reads nothing.
  const auto bare = Load(Cat({xf.Record(), XfExt(0, {}, 3)}));
  EXPECT_EQ(XfCss(*bare, 0), "vertical-align:bottom;white-space:nowrap;");
}

}  // namespace
}  // namespace tests::sheets
