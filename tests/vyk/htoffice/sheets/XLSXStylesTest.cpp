// The style part of an XLSX workbook as CSS: number-format alignment, alignment, fills,
// borders and fonts of each cell format, the workbook's indexed palette and theme
// colours, the class sheet GetStyles writes, and values from the part that must not
// reach it unchecked. Small packages are built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

using vyk::TXLSXDocument;

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

// Theme indexes do not follow the order of these elements: within each dark and light pair they
// are swapped. Index 1 is dk1 (000000) and index 3 is dk2 (1F497D), though they stand first and
// third here; index 4 is accent1 (4F81BD). The expected colours below rest on this.
const std::string kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"t\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "</a:clrScheme></a:themeElements></a:theme>";

// A one-sheet workbook with the style part Styles (its body inside styleSheet, after
// Prolog), the sheet data (and what follows it in the worksheet) and shared strings given.
std::unique_ptr<TXLSXDocument> Load(const std::string& Styles, const std::string& SheetData = "",
                                    const std::string& SharedStrings = "", const std::string& Prolog = "",
                                    const std::string& AfterData = "") {
  // The converter is shared by the whole process, so it is set up only when no earlier test has
  // done so.
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  // The relationships name only the worksheet; the style, theme and shared string parts are found
  // at their usual paths without one.
  std::vector<TZipTestEntry> entries = {
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelNs +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/styles.xml", Prolog + "<styleSheet xmlns=\"" + kMain + "\">" + Styles + "</styleSheet>"},
      {"xl/theme/theme1.xml", kTheme},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + SheetData + "</sheetData>" + AfterData + "</worksheet>"},
  };
  if (!SharedStrings.empty())
    entries.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + kMain + "\">" + SharedStrings + "</sst>"});
  auto doc = std::make_unique<TXLSXDocument>();
  const std::string zip = ZipArchiveBytes(entries);
  doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
  return doc;
}

// The CSS one cell format yields, collected in a fresh set so that nothing carries over between
// calls. The set writes its properties in name order, so expected strings are sorted by property
// and not by the order in which the parts are applied. NumFmtId, when given, receives the format
// id that XfCss reports.
std::string XfCss(TXLSXDocument& Doc, int32_t Index, int32_t* NumFmtId = nullptr) {
  vyk::TCSSStyleSet set;
  int32_t id = 0;
  Doc.XfCss(Index, id, set);
  if (NumFmtId) *NumFmtId = id;
  return U8(set.AsString());
}

std::string CellXfs(const std::string& Xfs) { return "<cellXfs>" + Xfs + "</cellXfs>"; }

TEST(XLSXStyles, NumberFormatsAlignNumbersRightAndDatesNot) {
  // Id 164 is declared twice, first as a date and then as 0.00. The first declaration holds:
  // format 2 gets no right alignment, and IsDateFormat(164) is true.
  const auto doc = Load(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"165\" formatCode=\"0.00\"/>"
      "<numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
      "</numFmts>" +
      CellXfs("<xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"2\" applyNumberFormat=\"1\"/>"
              "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"165\" applyNumberFormat=\"true\"/>"
              "<xf numFmtId=\"2\"/><xf numFmtId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"49\" "
              "applyNumberFormat=\"on\"/><xf numFmtId=\"166\" applyNumberFormat=\"1\"/>"));
  // Format 4 names id 2 without applyNumberFormat, so it reports id 0 and no alignment. Format 7
  // names id 166, which has no code, and is still aligned right as a number. The spellings "1",
  // "true" and "on" all switch the format on.
  struct {
    int32_t Xf;
    std::string Css;
    int32_t NumFmtId;
  } cases[] = {{0, "", 14},  {1, "text-align:right;", 2},   {2, "", 164}, {3, "text-align:right;", 165},
               {4, "", 0},   {5, "", 0},                    {6, "", 49},  {7, "text-align:right;", 166}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Xf);
    int32_t id = -1;
    EXPECT_EQ(XfCss(*doc, c.Xf, &id), c.Css);
    EXPECT_EQ(id, c.NumFmtId);
  }
  EXPECT_TRUE(doc->IsDateFormat(164));
  EXPECT_FALSE(doc->IsDateFormat(165));
  // IsDateFormat does not report the built-in date id 14, yet format 0 above is left unaligned; a
  // false answer here does not mean that an id is treated as a number.
  EXPECT_FALSE(doc->IsDateFormat(14));
  EXPECT_FALSE(doc->IsDateFormat(300));
}

TEST(XLSXStyles, Alignment) {
  const auto doc = Load(CellXfs(
      "<xf applyAlignment=\"0\"/><xf/><xf><alignment horizontal=\"center\" vertical=\"center\" wrapText=\"1\" "
      "indent=\"2\"/></xf><xf applyAlignment=\"0\"><alignment vertical=\"top\" indent=\"1.5\"/></xf>"
      "<xf applyAlignment=\"1\"/><xf><alignment horizontal=\"left;color:red\" vertical=\"x}\"/></xf>"));
  // With applyAlignment present but no alignment element, "0" writes the defaults out, while "1"
  // (format 4) writes nothing, as does a format with neither (format 1).
  EXPECT_EQ(XfCss(*doc, 0), "vertical-align:bottom;white-space:pre;");
  EXPECT_EQ(XfCss(*doc, 1), "");
  EXPECT_EQ(XfCss(*doc, 2), "padding-left:20px;text-align:center;vertical-align:middle;white-space:pre-wrap;");
  // An alignment element counts even under applyAlignment="0". Each indent step is 10px and 1.5
  // counts as 2 steps, hence the same 20px as for indent 2 above.
  EXPECT_EQ(XfCss(*doc, 3), "padding-left:20px;vertical-align:top;white-space:pre;");
  EXPECT_EQ(XfCss(*doc, 4), "");
  // Values outside the known keywords are dropped whole, so no part of "left;color:red" reaches
  // the CSS. The white-space comes from the element being there without wrapText.
  EXPECT_EQ(XfCss(*doc, 5), "white-space:pre;");
  EXPECT_EQ(XfCss(*doc, 9), "");
}

TEST(XLSXStyles, Fills) {
  const auto doc = Load(
      "<colors><indexedColors><rgbColor rgb=\"FF102030\"/><rgbColor/></indexedColors></colors>"
      "<fills><fill><patternFill/></fill><fill><patternFill patternType=\"solid\"><fgColor indexed=\"64\"/>"
      "</patternFill></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor "
      "indexed=\"64\"/></patternFill></fill><fill><patternFill><bgColor indexed=\"0\"/></patternFill></fill>"
      "<fill><patternFill><fgColor theme=\"3\" tint=\"0.7999816888943144\"/></patternFill></fill>"
      "<fill><patternFill><fgColor rgb=\"FF00;}x\"/></patternFill></fill>"
      "<fill><gradientFill><stop position=\"0\"><color rgb=\"FF00FF00\"/></stop></gradientFill></fill></fills>" +
      CellXfs("<xf fillId=\"0\" applyFill=\"1\"/><xf fillId=\"1\"/><xf fillId=\"2\"/><xf fillId=\"3\"/>"
              "<xf fillId=\"4\"/><xf fillId=\"5\"/><xf fillId=\"6\"/><xf fillId=\"7\"/><xf fillId=\"x\"/>"
              "<xf fillId=\"0\"/>"));
  // Index 64 has no palette colour (IndexedColor gives an empty string below), and a fill falls
  // back to black for it.
  EXPECT_EQ(XfCss(*doc, 1), "background-color:black;");
  EXPECT_EQ(XfCss(*doc, 2), "background-color:#FF0000;");
  // The workbook's own palette, whose second entry is the default one's.
  EXPECT_EQ(XfCss(*doc, 3), "background-color:#102030;");
  // The tint lightens dk2, 1F497D: its HLS lightness 0.306 becomes 0.306 * 0.2 + 0.8 = 0.861 with
  // hue and saturation kept, which gives c6d9f1.
  EXPECT_EQ(XfCss(*doc, 4), "background-color:#c6d9f1;");
  // An rgb value that is no hex colour is replaced by black and not copied, so its ";}" cannot end
  // the rule.
  EXPECT_EQ(XfCss(*doc, 5), "background-color:black;");
  // Formats 6 to 9 yield nothing for different reasons: a gradient fill, an index past the last
  // fill, an id that is no number, and fill 0 without applyFill.
  EXPECT_EQ(XfCss(*doc, 6), "");
  EXPECT_EQ(XfCss(*doc, 7), "");
  EXPECT_EQ(XfCss(*doc, 8), "");
  EXPECT_EQ(XfCss(*doc, 9), "");
  // An empty pattern clears what was set before.
  vyk::TCSSStyleSet set;
  set.SetValue(u"background-color", u"red");
  doc->FillCss(u"0", set);
  EXPECT_EQ(U8(set.AsString()), "");
  EXPECT_EQ(U8(doc->IndexedColor(1)), "#ffffff");
  // The workbook's palette lists two entries only; the indexes after them keep the default
  // colours.
  EXPECT_EQ(U8(doc->IndexedColor(10)), "#ff0000");
  EXPECT_EQ(U8(doc->IndexedColor(64)), "");
  // Called directly, FillCss throws on an id that is no number, whereas format 8 above, with
  // fillId "x", gives empty CSS through XfCss.
  EXPECT_THROW(doc->FillCss(u"one", set), platform::EConvertError);
}

TEST(XLSXStyles, Borders) {
  const auto doc = Load(
      "<borders><border/><border><left style=\"hair\"/><right style=\"thin\"><color rgb=\"FFFF0000\"/></right>"
      "<top style=\"medium\"><color indexed=\"12\"/></top><bottom style=\"dashed\"><color theme=\"4\"/></bottom>"
      "<diagonal style=\"thick\"/></border><border><left style=\"double\"><color indexed=\"64\"/></left>"
      "<right style=\"thick\"><color theme=\"x\"/></right><top/><bottom style=\"mediumDashDot\"><color "
      "rgb=\"1;}x\"/></bottom></border><border><left style=\"thin\"><color indexed=\"2x\"/></left></border>"
      "</borders>" +
      CellXfs("<xf borderId=\"1\"/><xf borderId=\"2\"/><xf borderId=\"9\"/><xf borderId=\"0\"/>"
              "<xf borderId=\"3\"/>"));
  // Line styles map to a CSS style and a width: hair becomes solid 1px, thin stays the keyword
  // thin, medium is 2px and dashed is 1px. A side without a colour is black, and the diagonal is
  // not written.
  EXPECT_EQ(XfCss(*doc, 0),
            "border-bottom:dashed #4F81BD 1px;border-left:solid black 1px;border-right:solid #FF0000 thin;"
            "border-top:solid #0000ff 2px;");
  // Index 64, a theme that is no number and a malformed rgb all end as black here. The top element
  // has no style, so that side is left out altogether.
  EXPECT_EQ(XfCss(*doc, 1), "border-bottom:dashed black 2px;border-left:double black 3px;border-right:solid black 3px;");
  EXPECT_EQ(XfCss(*doc, 2), "");
  EXPECT_EQ(XfCss(*doc, 3), "");
  // Unlike a bad theme or rgb value in a border, a palette index that is no number, such as "2x",
  // throws.
  EXPECT_THROW(XfCss(*doc, 4), platform::EConvertError);
}

TEST(XLSXStyles, Fonts) {
  const auto doc = Load(
      "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/><color theme=\"1\"/></font>"
      "<font><b/><i/><u/><sz val=\"14.5\"/><color rgb=\"FF00B050\"/><name val=\"A'B\"/></font>"
      "<font><b val=\"0\"/><i val=\"false\"/><u val=\"none\"/><strike/><color indexed=\"64\"/></font>"
      "<font><u/><strike val=\"0\"/><sz val=\"9;color:red\"/><color/><name val=\"x';}body{color:red\"/></font>"
      "<font><color theme=\"one\"/></font></fonts>" +
      CellXfs("<xf fontId=\"0\" applyFont=\"1\"/><xf fontId=\"1\"/><xf fontId=\"2\"/><xf fontId=\"3\"/>"
              "<xf fontId=\"0\"/><xf fontId=\"4\"/><xf fontId=\"5\"/>"));
  EXPECT_EQ(XfCss(*doc, 0), "color:#000000;font-family:'Calibri';font-size:11pt;");
  // The quote is written as a hex escape, and the space after it ends the escape. Without that
  // space, "\27B" would be read as the single code point 27B, because B is a hex digit too.
  EXPECT_EQ(XfCss(*doc, 1),
            "color:#00B050;font-family:'A\\27 B';font-size:14.5pt;font-style:italic;font-weight:bold;"
            "text-decoration:underline;");
  // A val of "0", "false" or "none" turns a property off explicitly, as normal, instead of leaving
  // it out. Index 64 gives a font no colour, where fills and borders turn it into black.
  EXPECT_EQ(XfCss(*doc, 2), "font-style:normal;font-weight:normal;text-decoration:line-through;");
  // The strike element comes after the underline and, being off, replaces it with none. The
  // malformed size is dropped, the colour element without attributes gives black, and the
  // characters of the name that could close the string or the rule are escaped.
  EXPECT_EQ(XfCss(*doc, 3), "color:black;font-family:'x\\27 \\3b \\7d body\\7b color:red';text-decoration:none;");
  // The first font applies only when asked for.
  EXPECT_EQ(XfCss(*doc, 4), "");
  // A font's theme index that is no number throws, while the same mistake in a border colour gives
  // black.
  EXPECT_THROW(XfCss(*doc, 5), platform::EConvertError);
  EXPECT_EQ(XfCss(*doc, 6), "");
}

TEST(XLSXStyles, ACellStyleAppliesEveryPart) {
  const auto doc = Load(
      "<fonts><font><b/></font></fonts><fills><fill><patternFill><fgColor rgb=\"FF0000FF\"/></patternFill></fill>"
      "</fills><borders><border><left style=\"thin\"/></border></borders>" +
      CellXfs("<xf fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"1\"/><xf fontId=\"0\" fillId=\"0\" "
              "borderId=\"0\" xfId=\"0\"/>"));
  // Part ids of 0 normally need their apply attribute. An xfId other than 0 applies them without
  // it, which is the only difference between the two formats here.
  EXPECT_EQ(XfCss(*doc, 0), "background-color:#0000FF;border-left:solid black thin;font-weight:bold;");
  EXPECT_EQ(XfCss(*doc, 1), "");
}

TEST(XLSXStyles, TheStyleSheetHasOneClassPerFormatInNameOrder) {
  const auto doc = Load(
      "<fonts><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><u/><b/><color rgb=\"FFFF0000\"/></font>"
      "</fonts><fills><fill><patternFill/></fill><fill><patternFill><fgColor rgb=\"FF00FF00\"/></patternFill>"
      "</fill></fills><borders><border/><border><top style=\"thin\"/></border></borders>" +
      CellXfs("<xf/><xf numFmtId=\"4\" applyNumberFormat=\"1\" fontId=\"1\" fillId=\"1\" borderId=\"1\" "
              "applyAlignment=\"0\"><alignment wrapText=\"1\"/></xf>"),
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>");
  const std::string styles = U8(doc->GetStyles());
  // Compared character for character with the start of GetStyles' output, so a change to the fixed
  // rules there must be made here as well.
  const std::string fixed =
      ".sheet {font-size:11px;min-width:210mm;padding:16px;margin:16px;vertical-align:top;color:black;"
      "background:white} .sheettable td{white-space:pre-wrap;overflow:hidden;vertical-align: "
      "bottom;word-break:break-word}.sheettable .xa{position:relative}.xg td{border:thin solid #000000}"
      ".sheettable .xp{white-space:pre;overflow:visible}.sheettable "
      ".xr{text-align:right}.sheettable .xhp{overflow:hidden;white-space:pre}.sheettable .xhr{text-align:right}"
      ".sheettable .xhpr{white-space:pre;text-align:right}.sheettable .xpr{white-space:pre;overflow:visible;"
      "text-align:right}"
      ".sheettable .xfl{text-align:left;white-space:pre}.sheettable .xfr{text-align:right;white-space:pre}"
      ".sheettable .xfs{display:inline-block;overflow:hidden;vertical-align:top}.sheettable .xpad{visibility:hidden;line-height:0}.sheettable .xpn{white-space:pre;line-height:0;word-break:normal}";
  // A format without CSS still gets its class, with an empty body, so x0 exists for cells to name.
  // In x1 the right alignment comes from number format 4, and the pre-wrap from the alignment
  // element despite applyAlignment="0".
  EXPECT_EQ(styles, fixed + ".sheettable .x0{}\r\n.sheettable .x1{background-color:#00FF00;border-top:solid black "
                            "thin;color:#FF0000;font-weight:bold;text-align:right;text-decoration:underline;"
                            "white-space:pre-wrap;}\r\n");
  // The space after x1 makes the match end at the whole class name, with a further class following
  // it.
  EXPECT_NE(U8(doc->GetHTML()).find("<td class=\"x1 "), std::string::npos) << U8(doc->GetHTML());
}

// A merged cell takes the right border of the format of the cell at its right edge.
TEST(XLSXStyles, MergedCellsTakeTheBordersOfTheirEdgeCells) {
  // A1 has the format without borders, and the empty B1 carries the green right border. The merged
  // cell can only get that border from B1.
  const auto merged = Load("<borders><border/><border><right style=\"medium\"><color rgb=\"FF00FF00\"/></right>"
                           "</border></borders>" +
                               CellXfs("<xf/><xf borderId=\"1\"/>"),
                           "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"/></row>", "", "",
                           "<mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>");
  const std::string html = U8(merged->GetHTML());
  // Both declarations are for the same side and the later one wins in CSS, so the none must stay
  // before the solid border.
  EXPECT_NE(html.find("style=\"border-right:none;border-right:solid #00FF00 2px;\" colspan=\"2\">1<"), std::string::npos)
      << html;
}

TEST(XLSXStyles, ADoctypeInTheStylePartExpandsNothing) {
  // Were the entity expanded, its text would become part of the font name, with a quote and a
  // brace that close the string and the rule. The fixed rules contain neither "url(" nor "body{",
  // so either one found below could only come from the entity.
  const auto doc = Load("<fonts><font><name val=\"&e;\"/></font></fonts>" + CellXfs("<xf fontId=\"0\" applyFont=\"1\"/>"),
                        "", "", "<!DOCTYPE styleSheet [<!ENTITY e \"X';}body{background:url(http://h/)\">]>");
  const std::string styles = U8(doc->GetStyles());
  EXPECT_EQ(styles.find("url("), std::string::npos);
  EXPECT_EQ(styles.find("body{"), std::string::npos);
}

TEST(XLSXStyles, RunColoursOfSharedAndInlineStringsSeeTheWorkbookPalette) {
  const std::string run = "<r><rPr><color indexed=\"8\"/></rPr><t>a</t></r><r><rPr><color theme=\"3\" "
                          "tint=\"0.7999816888943144\"/></rPr><t>b</t></r><r><rPr><color indexed=\"x\"/></rPr>"
                          "<t>c</t></r>";
  // Palette entries carry no index; their position is the index. The eight black entries fill 0 to
  // 7 so that ABCDEF becomes index 8, the one the first run names.
  const auto doc = Load("<colors><indexedColors><rgbColor rgb=\"FF000000\"/><rgbColor rgb=\"FF000000\"/><rgbColor "
                        "rgb=\"FF000000\"/><rgbColor rgb=\"FF000000\"/><rgbColor rgb=\"FF000000\"/><rgbColor "
                        "rgb=\"FF000000\"/><rgbColor rgb=\"FF000000\"/><rgbColor rgb=\"FF000000\"/><rgbColor "
                        "rgb=\"FFABCDEF\"/></indexedColors></colors>",
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is>" + run +
                            "</is></c></row>",
                        "<si>" + run + "</si>");
  const vyk::TExcelRow* row = doc->Sheet(0).FRows.Find(0);
  ASSERT_NE(row, nullptr);
  // Column 0 holds the shared string and column 1 the same runs inline, so both ways of reading
  // runs must give the same colours.
  for (int32_t col = 0; col < 2; ++col) {
    SCOPED_TRACE(col);
    const std::string html = U8(row->Cells[col].Text);
    EXPECT_NE(html.find("color:#abcdef;"), std::string::npos) << html;
    EXPECT_NE(html.find("color:#c6d9f1;"), std::string::npos) << html;
    // The third run's index is no number. In a run this neither throws, as it does in a border,
    // nor loses the text.
    EXPECT_NE(html.find(">c<"), std::string::npos) << html;
  }
}

}  // namespace
}  // namespace tests::sheets
