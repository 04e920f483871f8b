// The record stream of the XLSB parts and the workbook and style builders.
#include "vyk/htoffice/sheets/XLSBParts.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Record types read by the builders.
constexpr int32_t kBrtBundleSh = 156;
constexpr int32_t kBrtName = 39;
constexpr int32_t kBrtFont = 43;
constexpr int32_t kBrtFmt = 44;
constexpr int32_t kBrtFill = 45;
constexpr int32_t kBrtBorder = 46;
constexpr int32_t kBrtXF = 47;
constexpr int32_t kBrtBeginCellXFs = 617;
constexpr int32_t kBrtBeginCellStyleXFs = 626;

// The part's bytes are read in pieces of this size, so a stream that claims a large
// size costs only what it holds.
constexpr size_t kReadChunk = 65536;

String IntText(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

std::unique_ptr<THtXMLNode> TreeOf(const String& Xml) {
  auto root = std::make_unique<THtXMLNode>();
  root->LoadXML(Xml);
  return root;
}

THtXMLNode* ChildOf(THtXMLNode& Root, std::u16string_view Name) { return Root.NodebyName(Name); }

constexpr const char16_t* kBorderStyles[13] = {u"thin",         u"medium",        u"dashed",     u"dotted",
                                                u"thick",        u"double",        u"hair",       u"mediumDashed",
                                                u"dashDot",      u"mediumDashDot", u"dashDotDot", u"mediumDashDotDot",
                                                u"slantDashDot"};

// The fields are read in the order the record stores them, so a skipped or added read shifts all
// that follow. The font node is made after the last read: a record cut off inside its fixed fields
// throws before anything is added.
void AddFont(THtXMLNode& Fonts, TXlsbCursor& R) {
  const uint16_t dyHeight = R.U16();
  const uint16_t grbit = R.U16();
  const uint16_t bls = R.U16();
  R.Skip(2);  // sss
  const uint8_t uls = R.U8();
  const uint8_t family = R.U8();
  const uint8_t charset = R.U8();
  R.Skip(1);
  TXlsbCursor color = R.Sub(8);
  R.Skip(1);  // bFontScheme
  const String name = XlsbReadWideString(R);
  THtXMLNode* font = Fonts.Add(u"font");
  if (bls > 400) font->Add(u"b");
  if (grbit & 0x02) font->Add(u"i");
  if (grbit & 0x08) font->Add(u"strike");
  if (uls != 0) font->Add(u"u");
  // The height comes in twentieths of a point: 220 is written as 11.
  font->Add(u"sz")->SetAttribute(u"val", HtFloatToStr(dyHeight / 20.0, 2));
  XlsbColorAttrs(*font->Add(u"color"), color);
  font->Add(u"name")->SetAttribute(u"val", name);
  font->Add(u"family")->SetAttribute(u"val", IntText(family));
  font->Add(u"charset")->SetAttribute(u"val", IntText(charset));
}

void AddFill(THtXMLNode& Fills, TXlsbCursor& R) {
  const uint32_t fls = R.U32();
  TXlsbCursor fore = R.Sub(8);
  TXlsbCursor back = R.Sub(8);
  THtXMLNode* pattern = Fills.Add(u"fill")->Add(u"patternFill");
  if (fls == 0) pattern->SetAttribute(u"patternType", u"none");
  if (fls == 1) pattern->SetAttribute(u"patternType", u"solid");
  if (fls != 0) {
    XlsbColorAttrs(*pattern->Add(u"fgColor"), fore);
    XlsbColorAttrs(*pattern->Add(u"bgColor"), back);
  }
}

void AddBorder(THtXMLNode& Borders, TXlsbCursor& R) {
  static constexpr const char16_t* kSides[5] = {u"top", u"bottom", u"left", u"right", u"diagonal"};
  R.Skip(1);
  // Added even when no side has a line, because borderId in the formats counts borders by their
  // position in the list.
  THtXMLNode* border = Borders.Add(u"border");
  for (const char16_t* side : kSides) {
    const uint8_t dg = R.U8();
    R.Skip(1);
    TXlsbCursor color = R.Sub(8);
    // The side's ten bytes are already consumed here, so skipping a side without a line leaves R
    // at the start of the next one.
    if (dg == 0) continue;
    THtXMLNode* line = border->Add(side);
    // The colour's type sits above the lowest bit of its first byte; type 0 gets no color element.
    if ((color.Here()[0] >> 1) != 0) XlsbColorAttrs(*line->Add(u"color"), color);
    // Style numbers start at 1, the table at 0: 1 gives thin, 13 gives slantDashDot. A higher
    // number keeps the side but writes no style.
    if (dg <= 13) line->SetAttribute(u"style", kBorderStyles[dg - 1]);
  }
}

void AddXf(THtXMLNode& Target, bool CellXfs, TXlsbCursor& R) {
  R.Skip(2);  // ixfeParent
  const uint16_t iFmt = R.U16(), iFont = R.U16(), iFill = R.U16(), ixBorder = R.U16();
  const uint8_t trot = R.U8();
  R.Skip(1);  // indent
  // Bits 0 to 2 hold the horizontal alignment, bits 3 to 5 the vertical one and bit 6 the
  // wrapping. For example 0x4A gives 2 (center), 1 (center) and wrapped text.
  const uint16_t flags = R.U16();
  const uint16_t atr = R.U16();
  THtXMLNode* xf = Target.Add(u"xf");
  xf->SetAttribute(u"numFmtId", IntText(iFmt));
  xf->SetAttribute(u"fontId", IntText(iFont));
  xf->SetAttribute(u"fillId", IntText(iFill));
  xf->SetAttribute(u"borderId", IntText(ixBorder));
  THtXMLNode* alignment = xf->Add(u"alignment");
  static constexpr const char16_t* kHorizontal[8] = {nullptr, u"left",    u"center", u"right",
                                                     u"fill", u"justify", nullptr,   nullptr};
  static constexpr const char16_t* kVertical[8] = {u"top", u"center", u"bottom", u"justify",
                                                   u"distribute", nullptr, nullptr, nullptr};
  // A null table entry writes no attribute, which leaves the alignment to the reader's default.
  if (const char16_t* h = kHorizontal[flags & 7]) alignment->SetAttribute(u"horizontal", h);
  if (const char16_t* v = kVertical[(flags >> 3) & 7]) alignment->SetAttribute(u"vertical", v);
  if (flags & 0x40) alignment->SetAttribute(u"wrapText", u"true");
  // The rotation as the XML form writes it, so that the sheet turns the text alike.
  if (trot != 0) alignment->SetAttribute(u"textRotation", IntText(trot));
  static constexpr const char16_t* kApply[5] = {u"applyNumberFormat", u"applyFont", u"applyAlignment",
                                                u"applyBorder", u"applyFill"};
  // A cell format applies all five groups whatever its bits say. In a style format a set bit means
  // the group is not applied: atr 0x02 leaves out applyFont and writes the other four.
  for (int32_t bit = 0; bit < 5; ++bit)
    if (CellXfs || (atr & (1u << bit)) == 0) xf->SetAttribute(kApply[bit], u"1");
}

// Whether the XLWideStrings from R on, two of them, end the record exactly.
bool TwoStringsEnd(TXlsbCursor R) {
  // R is the caller's cursor by value, so this trial reading does not move the real one.
  for (int32_t i = 0; i < 2; ++i) {
    if (R.Left() < 4) return false;
    const uint32_t count = R.U32();
    // This count marks a null string, which takes its four count bytes and no characters.
    if (count == 0xFFFFFFFF) continue;
    // The division keeps a huge count from overflowing, as doubling it first could; past this test
    // the Skip below cannot throw.
    if (count > R.Left() / 2) return false;
    R.Skip(size_t{count} * 2);
  }
  return R.AtEnd();
}

// The bytes between iTabID and strRelID of a BrtBundleSh ([MS-XLSB] 2.4.304: hsState,
// iTabID, strRelID, strName): none as the format says, but some writers put four more
// there. The record's length tells which: the two strings end it. When neither fits,
// the format's layout is read.
size_t BundleShStringsAt(const TXlsbCursor& R) {
  constexpr size_t kMostExtra = 8;
  // Tries 0, 4 and 8 extra bytes in that order, so the format's own layout wins when it fits. The
  // test against R.Left() keeps the Skip inside the record.
  for (size_t extra = 0; extra <= kMostExtra && extra <= R.Left(); extra += 4) {
    TXlsbCursor at = R;
    at.Skip(extra);
    if (TwoStringsEnd(at)) return extra;
  }
  return 0;
}

}  // namespace

void RaiseDamagedBinaryPart(std::string_view Why) {
  throw EHtOfficeFileCorrupted(u"The binary part is damaged: " + platform::AsciiToString(std::string(Why)));
}

void TXlsbCursor::Need(size_t Count) const {
  // Compares with what is left instead of adding Count to FPos, which could wrap for a large
  // Count. This relies on FPos not passing FSize, so a read must call Need before it moves.
  if (Count > FSize - FPos) RaiseDamagedBinaryPart("a record ends inside its fields");
}

uint8_t TXlsbCursor::U8() {
  Need(1);
  return FData[FPos++];
}

uint16_t TXlsbCursor::U16() {
  Need(2);
  const uint16_t v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
  FPos += 2;
  return v;
}

uint32_t TXlsbCursor::U32() {
  Need(4);
  uint32_t v = 0;
  // The lowest byte is stored first, so the loop starts from the last one: bytes 78 56 34 12 (hex)
  // give 0x12345678.
  for (int32_t i = 3; i >= 0; --i) v = (v << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 4;
  return v;
}

double TXlsbCursor::F64() {
  Need(8);
  uint64_t bits = 0;
  for (int32_t i = 7; i >= 0; --i) bits = (bits << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 8;
  double v;
  // Copies the bit pattern into the double; a cast would convert the integer's value instead.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void TXlsbCursor::Skip(size_t Count) {
  Need(Count);
  FPos += Count;
}

// Moves this cursor past all Count bytes at once, however many the caller later reads from the
// result. The result points into the same bytes and owns none, so the buffer must outlive it.
TXlsbCursor TXlsbCursor::Sub(size_t Count) {
  Need(Count);
  TXlsbCursor sub(FData + FPos, Count);
  FPos += Count;
  return sub;
}

// Returns false only when the stream ends between records; an end inside a header throws through
// Need. The high bit of the first type byte announces a second one: E9 04 (hex) gives 0x69 + 4 *
// 128 = 617.
bool XlsbReadRecordHeader(TXlsbCursor& Stream, int32_t& Type, uint32_t& Size) {
  if (Stream.AtEnd()) return false;
  const uint8_t b1 = Stream.U8();
  Type = b1;
  if (b1 & 0x80) Type = ((Stream.U8() & 0x7F) << 7) | (b1 & 0x7F);
  Size = 0;
  // The size comes in groups of seven bits, lowest first, and a clear high bit ends it: 90 01
  // (hex) gives 16 + 128 = 144. Four groups at most hold it below 2^28.
  for (int32_t i = 0; i < 4; ++i) {
    const uint8_t b = Stream.U8();
    Size |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  return true;
}

String XlsbReadWideString(TXlsbCursor& Stream) {
  const uint32_t count = Stream.U32();
  if (count == 0xFFFFFFFF) return {};
  // A count larger than the record can hold yields an empty string and uses up the record instead
  // of throwing. It is tested before the string is allocated, so a false count costs no memory.
  if (count > Stream.Left() / 2) {
    Stream.Skip(Stream.Left());
    return {};
  }
  String text(count, u'\0');
  for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(Stream.U16());
  return text;
}

std::vector<uint8_t> XlsbReadAll(platform::TStream& Stream) {
  std::vector<uint8_t> bytes;
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + kReadChunk);
    const size_t got = Stream.Read(bytes.data() + at, kReadChunk);
    // Cuts the buffer back to what arrived, so a short read leaves no gap before the next piece; a
    // read of nothing ends the loop.
    bytes.resize(at + got);
    if (got == 0) break;
  }
  return bytes;
}

// Takes the cursor by value and reads eight bytes from it, so the caller's copy stays at the
// colour's start. The type decides whether the index byte or the four channel bytes count.
void XlsbColorAttrs(THtXMLNode& Element, TXlsbCursor Color) {
  const uint8_t type = static_cast<uint8_t>(Color.U8() >> 1);
  const uint8_t index = Color.U8();
  const int16_t tint = static_cast<int16_t>(Color.U16());
  const uint8_t red = Color.U8(), green = Color.U8(), blue = Color.U8(), alpha = Color.U8();
  if (type == 1) {
    Element.SetAttribute(u"indexed", IntText(index));
  } else if (type == 3) {
    Element.SetAttribute(u"theme", IntText(index));
  } else if (type == 2) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    String rgb;
    // Alpha goes first, as the XML form writes colours: opaque red becomes FFFF0000.
    for (const uint8_t b : {alpha, red, green, blue}) {
      rgb += static_cast<char16_t>(kHex[b >> 4]);
      rgb += static_cast<char16_t>(kHex[b & 15]);
    }
    Element.SetAttribute(u"rgb", rgb);
  } else {
    // Other types, such as the automatic colour, leave the element without attributes, tint
    // included.
    return;
  }
  // Scales the signed 16-bit tint to about -1 .. 1; negative values darken, positive ones lighten.
  if (tint != 0) Element.SetAttribute(u"tint", HtFloatToStr(tint / 32767.0, 6));
}

// BrtName ([MS-XLSB] 2.4.657) of a sheet's print area or titles, as the XLSX workbook
// writes them:
// its areas in a formula's text, its sheet's place in localSheetId. A name cut short
// is passed over, as a workbook reads without one.
void AddPrintName(THtXMLNode& Workbook, TXlsbCursor& R) {
  // The fixed fields before the name take nine bytes: five skipped and four for the sheet's place.
  if (R.Left() < 9) return;
  R.Skip(5);  // flags, chKey
  const uint32_t itab = R.U32();
  const String name = XlsbReadWideString(R);
  // Names that belong to the whole workbook carry 0xFFFFFFFF here and have no sheet to print for.
  // The length is tested last, after the name has been read, so that the U32 below has its four
  // bytes.
  if ((name != u"_xlnm.Print_Area" && name != u"_xlnm.Print_Titles") || itab == 0xFFFFFFFFu || R.Left() < 4) return;
  // The formula's claimed length is held to what the record has left, so the span ends within the
  // record.
  const size_t cce = std::min<size_t>(R.U32(), R.Left());
  std::vector<TSheetArea> areas;
  ReadFormulaAreas(std::span<const uint8_t>(R.Here(), cce), 4, areas);
  if (areas.empty()) return;
  THtXMLNode* names = ChildOf(Workbook, u"definedNames");
  // Made with the first print name that has areas; later names join the same list, and a workbook
  // without one gets no definedNames.
  if (!names) names = Workbook.Add(u"definedNames");
  THtXMLNode* node = names->Add(u"definedName");
  node->SetAttribute(u"name", name);
  node->SetAttribute(u"localSheetId", IntText(itab));
  node->SetValue(SheetAreasText(areas));
}

std::unique_ptr<THtXMLNode> XlsbWorkbookToXml(platform::TStream& Stream) {
  auto root = TreeOf(u"<workbook><sheets/></workbook>");
  THtXMLNode* sheets = ChildOf(*root, u"sheets");
  const std::vector<uint8_t> bytes = XlsbReadAll(Stream);
  // The cursor points into bytes, which must therefore stay alive and unchanged while the records
  // are walked.
  TXlsbCursor part(bytes.data(), bytes.size());
  XlsbForEachRecord(part, [&](int32_t Type, TXlsbCursor& R) {
    if (Type == kBrtName) {
      AddPrintName(*root, R);
      return;
    }
    if (Type != kBrtBundleSh) return;
    R.Skip(4);  // hsState: hidden sheets are written like the others
    const uint32_t tabId = R.U32();
    // The probe works on copies of R, so this Skip alone moves it to the first string.
    R.Skip(BundleShStringsAt(R));
    const String relId = XlsbReadWideString(R);
    const String name = XlsbReadWideString(R);
    THtXMLNode* sheet = sheets->Add(u"sheet");
    sheet->SetAttribute(u"sheetId", IntText(tabId));
    sheet->SetAttribute(u"r:id", relId);
    sheet->SetAttribute(u"name", name);
  });
  return root;
}

std::unique_ptr<THtXMLNode> XlsbStylesToXml(platform::TStream& Stream) {
  auto root = TreeOf(
      u"<styleSheet><numFmts/><fonts/><fills/><borders/><cellStyleXfs/><cellXfs/><cellStyles/></styleSheet>");
  THtXMLNode* numFmts = ChildOf(*root, u"numFmts");
  THtXMLNode* fonts = ChildOf(*root, u"fonts");
  THtXMLNode* fills = ChildOf(*root, u"fills");
  THtXMLNode* borders = ChildOf(*root, u"borders");
  THtXMLNode* styleXfs = ChildOf(*root, u"cellStyleXfs");
  THtXMLNode* cellXfs = ChildOf(*root, u"cellXfs");
  // Cell formats and style formats use the same XF record; the last begin record seen tells which
  // list the next one joins. Records before either go to the style list.
  bool inCellXfs = false;
  const std::vector<uint8_t> bytes = XlsbReadAll(Stream);
  TXlsbCursor part(bytes.data(), bytes.size());
  XlsbForEachRecord(part, [&](int32_t Type, TXlsbCursor& R) {
    switch (Type) {
      case kBrtBeginCellXFs:
        inCellXfs = true;
        break;
      case kBrtBeginCellStyleXFs:
        inCellXfs = false;
        break;
      // Fonts, fills, borders and formats are appended in record order, which must be kept: the
      // formats refer to them by position.
      case kBrtFont:
        AddFont(*fonts, R);
        break;
      case kBrtFmt: {
        // Number formats are found by this id, not by their position in the list.
        const uint16_t id = R.U16();
        const String code = XlsbReadWideString(R);
        THtXMLNode* fmt = numFmts->Add(u"numFmt");
        fmt->SetAttribute(u"formatCode", code);
        fmt->SetAttribute(u"numFmtId", IntText(id));
        break;
      }
      case kBrtFill:
        AddFill(*fills, R);
        break;
      case kBrtBorder:
        AddBorder(*borders, R);
        break;
      case kBrtXF:
        AddXf(inCellXfs ? *cellXfs : *styleXfs, inCellXfs, R);
        break;
      default:
        break;
    }
  });
  return root;
}

}  // namespace vyk
