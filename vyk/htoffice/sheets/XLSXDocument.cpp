#include "vyk/htoffice/sheets/XLSXDocument.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetHtml.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htoffice/sheets/XLSBParts.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TXLSXDocument, TOODocument);

namespace {

// A column a sheet leaves at width 0, or that no column element sizes, is written this
// wide (pixels) unless the sheet's format gives another plain width.
constexpr float kZeroColumnWidth = 64;

THtXMLNode* ChildByLocalName(const THtXMLNode* Node, std::u16string_view Name) {
  return Node ? Node->NodebyNameNS(Name) : nullptr;
}

// SheetDigitPx of the first font element under Fonts.
float FirstFontDigitPx(const THtXMLNode* Fonts) {
  for (int32_t i = 0; Fonts && i < Fonts->Count(); ++i) {
    const auto* font = static_cast<const THtXMLNode*>(Fonts->ChildNodes(i));
    if (font->LocalName() != u"font") continue;
    const THtXMLNode* size = ChildByLocalName(font, u"sz");
    const THtXMLNode* name = ChildByLocalName(font, u"name");
    const double points = size ? HtStrToFloat(size->GetAttribute(u"val")) : 0;
    return SheetDigitPx(points, name ? name->GetAttribute(u"val") : String());
  }
  return SheetDigitPx(0, u"");
}

std::unique_ptr<THtXMLNode> DummyTree() {
  auto root = std::make_unique<THtXMLNode>();
  root->LoadXML(u"<dummy/>");
  return root;
}

}  // namespace

bool OOLegacyRelLookup() { return false; }

bool IsTextXmlNode(const THtXMLNode& Node) { return Node.Tag().empty(); }

String ChildRelId(const THtXMLNode& Node, int32_t Index) {
  const auto* child = static_cast<const THtXMLNode*>(Node.ChildNodes(Index));
  if (!child || !child->Attributes()) return {};
  return child->GetAttribute(u"r:id");
}

TXLSXDocument::TXLSXDocument()
    : WorkbookBuilder(XlsbWorkbookToXml),
      StylesBuilder(XlsbStylesToXml),
      SheetBuilder([this](platform::TStream& Stream) -> std::unique_ptr<THtXMLNode> {
        XlsbReadSheet(Stream);
        return nullptr;
      }) {}

// The sheets go before the trees they were read from.
TXLSXDocument::~TXLSXDocument() { FSheets.clear(); }

TOfficeObject* TXLSXDocument::GetPart(int32_t Index) {
  if (Index < 0 || Index >= SheetCount())
    throw EHtOfficeException("List index out of bounds (" + std::to_string(Index) + ")");
  return FSheets[static_cast<size_t>(Index)].get();
}

TExcelCell& TXLSXDocument::CellAt(int32_t Row, int32_t Col) {
  if (!FSheet) throw EHtOfficeException(std::string_view("No sheet is being read"));
  if (IsBadCellRef(Row, Col)) RaiseBadCellRef();
  // Columns a cell makes are of the sheet's plain width.
  if (static_cast<size_t>(Col) >= FSheet->FCols.size())
    FSheet->FCols.resize(static_cast<size_t>(Col) + 1, TExcelCol{PlainColumnPx(), false, 0});
  return FSheet->Cell(Row, Col);
}

std::unique_ptr<THtXMLNode> TXLSXDocument::LoadBinaryPart(const String& Name, const TXlsbPartBuilder& Builder) {
  const int64_t index = Package ? Package->IndexOf(platform::StringToUtf8(Name)) : -1;
  if (index < 0) return DummyTree();
  if (!Builder) throw EHtOfficeFileCorrupted(u"No reader for the binary part " + Name);
  platform::TMemoryStream stream(ReadZipEntryTrimmed(*Package, index));
  return Builder(stream);
}

void TXLSXDocument::ParseDocument() {
  try {
    ReadWorkbook();
  } catch (const platform::EZipError& E) {
    // The reader's own error for input that is no package, or a part that does not read.
    throw EHtOfficeFileCorrupted(u"The workbook is damaged: " + E.Message());
  }
}

void TXLSXDocument::ReadWorkbook() {
  TOODocument::ParseDocument();
  if (!TextMode) {
    ThemeXml = LoadXMLPart(u"xl/theme/theme1.xml");
    ThemeRels = LoadXMLPartAs<TOORelations>(u"xl/theme/_rels/theme1.xml.rels");
    ThemeRels->Folder = u"xl/theme/";
  }
  FBinary = Package && Package->IndexOf("xl/workbook.bin") >= 0;
  if (!FBinary) {
    DocumentXml = LoadXMLPart(u"xl/workbook.xml");
    StylesXml = LoadXMLPart(u"xl/styles.xml");
    DocumentRels = LoadXMLPartAs<TOORelations>(u"xl/_rels/workbook.xml.rels");
  } else {
    DocumentXml = LoadBinaryPart(u"xl/workbook.bin", WorkbookBuilder);
    StylesXml = LoadBinaryPart(u"xl/styles.bin", StylesBuilder);
    DocumentRels = LoadXMLPartAs<TOORelations>(u"xl/_rels/workbook.bin.rels");
  }
  // The palette goes before the strings, so that their runs' indexed colours are the
  // workbook's as the cells' are.
  if (const THtXMLNode* colors = ChildByLocalName(StylesXml.get(), u"colors"))
    if (const THtXMLNode* indexed = ChildByLocalName(colors, u"indexedColors")) LoadIndexedColors(*indexed);
  if (!FBinary)
    LoadSharedStrings();
  else
    LoadBinarySharedStrings();
  FNumFmts = ChildByLocalName(StylesXml.get(), u"numFmts");
  DocumentRels->Folder = u"xl/";
  FSheetsNode = ChildByLocalName(DocumentXml.get(), u"sheets");
  if (const THtXMLNode* pr = ChildByLocalName(DocumentXml.get(), u"workbookPr")) {
    const String date1904 = pr->GetAttribute(u"date1904");
    FDate1904 = date1904 == u"1" || date1904 == u"true";
  }
  if (!FSheetsNode) throw EHtOfficeFileCorrupted(std::string_view("Sheets node not found in XLSX"));
  FCellXfs = ChildByLocalName(StylesXml.get(), u"cellXfs");
  FCellStyleXfs = ChildByLocalName(StylesXml.get(), u"cellStyleXfs");
  FFills = ChildByLocalName(StylesXml.get(), u"fills");
  FFonts = ChildByLocalName(StylesXml.get(), u"fonts");
  FDxfs = ChildByLocalName(StylesXml.get(), u"dxfs");
  FDigitPx = FirstFontDigitPx(FFonts);
  // Unlike the format's reader, a sheet that cannot be read (a relation that names no
  // part, a part that is missing or damaged) is left out and offered to OnError as a
  // notice; the workbook is refused only when no sheet at all reads.
  std::vector<bool> readable;
  std::optional<EHtOfficeFileCorrupted> firstRefusal;
  for (int32_t i = 0; i < FSheetsNode->Count(); ++i) {
    auto* node = static_cast<THtXMLNode*>(FSheetsNode->ChildNodes(i));
    if (IsTextXmlNode(*node)) continue;
    const size_t before = FSheets.size();
    try {
      try {
        ReadSheet(*node);
      } catch (const platform::EZipError& E) {
        throw EHtOfficeFileCorrupted(u"The workbook is damaged: " + E.Message());
      }
      readable.push_back(true);
    } catch (const EHtOfficeFileCorrupted& E) {
      FSheets.resize(before);
      FSheet = nullptr;
      FDrawingRelId.clear();
      if (!firstRefusal) firstRefusal = E;
      if (OnError && !OnError(this, E)) throw;
      // The place is kept, so that print areas still find their sheet by it.
      FSheets.push_back(std::make_unique<TExcelSheet>(this));
      readable.push_back(false);
    }
  }
  if (firstRefusal && std::find(readable.begin(), readable.end(), true) == readable.end()) throw *firstRefusal;
  for (size_t i = 0; i < FSheets.size(); ++i) FSheets[i]->FIndex = static_cast<int32_t>(i);
  // Print areas name their sheet by its place among all of them.
  ReadPrintAreas(*DocumentXml);
  for (size_t i = readable.size(); i-- > 0;)
    if (!readable[i]) FSheets.erase(FSheets.begin() + static_cast<std::ptrdiff_t>(i));
  for (size_t i = 0; i < FSheets.size(); ++i) FSheets[i]->FIndex = static_cast<int32_t>(i);
  FSheet = FSheets.empty() ? nullptr : FSheets.back().get();
}

void TXLSXDocument::ReadPrintAreas(const THtXMLNode& Workbook) {
  const THtXMLNode* names = ChildByLocalName(&Workbook, u"definedNames");
  if (!names) return;
  for (int32_t i = 0; i < names->Count(); ++i) {
    const auto* node = static_cast<const THtXMLNode*>(names->ChildNodes(i));
    if (!node || IsTextXmlNode(*node) || !node->Attributes()) continue;
    const String name = node->GetAttribute(u"name");
    if (name != u"_xlnm.Print_Area" && name != u"_xlnm.Print_Titles") continue;
    // The name belongs to the sheet it is local to, by its place in the workbook's list.
    int32_t sheet = -1;
    if (!HtTryStrToInt(node->GetAttribute(u"localSheetId"), sheet) || sheet < 0 ||
        static_cast<size_t>(sheet) >= FSheets.size())
      continue;
    TExcelSheet& target = *FSheets[static_cast<size_t>(sheet)];
    if (name == u"_xlnm.Print_Area") {
      ParseSheetAreas(node->GetValue(), target.FPrintAreas);
    } else {
      std::vector<TSheetArea> titles;
      ParseSheetAreas(node->GetValue(), titles);
      SetPrintTitles(target, titles);
    }
  }
}

void TXLSXDocument::ReadSheet(THtXMLNode& SheetNode) {
  const String relId = SheetNode.GetAttribute(u"r:id");
  const String part = DocumentRels->GetFileName(relId);
  if (part.empty())
    throw EHtOfficeFileCorrupted(platform::FormatString(u"Relation for sheet %s not found", {relId}));
  FSheets.push_back(std::make_unique<TExcelSheet>(this));
  FSheet = FSheets.back().get();
  FSheet->FName = SheetNode.GetAttribute(u"name");
  // What a sheet that says nothing prints with, as LibreOffice takes it: 1in margins
  // above and below, 0.75in at the sides, and rows of the plain height.
  if (!FBinary) FSheet->FMargins = {1, 0.75, 1, 0.75};
  FSheet->FDefRowHeight = kPlainRowPx;
  if (FBinary) {
    // The sheet builder fills FSheet itself and answers no tree.
    if (!Package || Package->IndexOf(platform::StringToUtf8(part)) < 0)
      throw EHtOfficeFileCorrupted(u"The worksheet part " + part + u" is missing");
    LoadBinaryPart(part, SheetBuilder);
  } else {
    ReadWorksheet(part);
    ReadSheetPivotTables(part);
  }
  FSheet->ApplyColRanges();
  for (TExcelCol& col : FSheet->FCols)
    if (col.Width == 0) col.Width = PlainColumnPx();
  if (!FBinary) ReadSheetDrawing(part);
  FSheet->LiftMergedCells();
}

float TXLSXDocument::PlainColumnPx() const {
  return FSheet && FSheet->FDefColWidth > 0 ? static_cast<float>(FSheet->FDefColWidth) : kZeroColumnWidth;
}

void TXLSXDocument::EnsureColumns(int32_t LastCol) {
  LastCol = std::min(LastCol, kSheetColumnLimit - 1);
  const size_t first = FSheet->FCols.size();
  if (LastCol < 0 || static_cast<size_t>(LastCol) < first) return;
  FSheet->FCols.resize(static_cast<size_t>(LastCol) + 1, TExcelCol{0, false, 0});
  // The ranges apply again to every column; the earlier ones keep what they had.
  std::vector<TExcelCol> kept(FSheet->FCols.begin(), FSheet->FCols.begin() + static_cast<std::ptrdiff_t>(first));
  FSheet->ApplyColRanges();
  std::copy(kept.begin(), kept.end(), FSheet->FCols.begin());
  for (size_t c = first; c < FSheet->FCols.size(); ++c)
    if (FSheet->FCols[c].Width == 0) FSheet->FCols[c].Width = PlainColumnPx();
}

void TXLSXDocument::ReadSheetDrawing(const String& PartName) {
  if (FDrawingRelId.empty()) return;
  const String id = std::move(FDrawingRelId);
  FDrawingRelId.clear();
  const size_t slash = PartName.rfind(u'/');
  const String folder = slash == String::npos ? String() : PartName.substr(0, slash + 1);
  try {
    const auto rels = LoadXMLPartAs<TOORelations>(folder + u"_rels/" + ZipPathFileName(PartName) + u".rels");
    rels->Folder = folder;
    const String path = rels->GetFileName(id);
    if (path.empty()) return;
    const std::unique_ptr<THtXMLNode> tree = LoadXMLPart(path);
    ReadDrawing(*tree, ZipPathFileName(path));
  } catch (const platform::EZipError&) {
    // Deliberately only the drawing is lost: a damaged drawing or picture part leaves
    // the sheet's cells as they were read.
  }
}

String TXLSXDocument::GetHTML() { return SheetPartsHTML(*this, FSheets); }

String TXLSXDocument::AsText(const THtTextCallback&) { return SheetPartsText(FSheets, nullptr); }

const THtClassInfo* TXLSXConverterInt::DocumentClass() { return &TXLSXDocument::ClassInfo; }

}  // namespace vyk
