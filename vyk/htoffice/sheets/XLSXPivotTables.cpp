// The number formats of a worksheet's pivot tables: the cells a pivot table's data
// fields fill are stored in the plain format, and the table part says how each field's
// values show (a data field's own format, else its source field's).
#include <algorithm>
#include <vector>

#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

constexpr char16_t kPivotTableType[] = u"/pivotTable";
// A worksheet's pivot tables read at most; a part's data fields and item lists at most.
constexpr int32_t kMaxPivotTables = 64;
constexpr int32_t kMaxPivotEntries = 16384;

const THtXMLNode* ChildNamed(const THtXMLNode* Node, std::u16string_view Name) {
  if (!Node) return nullptr;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const auto* c = static_cast<const THtXMLNode*>(Node->ChildNodes(i));
    if (!c->Tag().empty() && c->LocalName() == Name) return c;
  }
  return nullptr;
}

// The element children of Node named Name, in order, at most kMaxPivotEntries.
std::vector<const THtXMLNode*> ChildrenNamed(const THtXMLNode* Node, std::u16string_view Name) {
  std::vector<const THtXMLNode*> out;
  if (!Node) return out;
  for (int32_t i = 0; i < Node->Count() && static_cast<int32_t>(out.size()) < kMaxPivotEntries; ++i) {
    const auto* c = static_cast<const THtXMLNode*>(Node->ChildNodes(i));
    if (!c->Tag().empty() && c->LocalName() == Name) out.push_back(c);
  }
  return out;
}

int32_t IntAttr(const THtXMLNode& Node, std::u16string_view Name, int32_t Default) {
  int32_t v;
  return HtTryStrToInt(Node.GetAttribute(Name), v) ? v : Default;
}

bool EndsWith(std::u16string_view Text, std::u16string_view Tail) {
  return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

// The number format of each data field, in order: its own, else its source field's; 0
// for the plain one.
std::vector<int32_t> PivotDataFieldFormats(const THtXMLNode& Definition) {
  const std::vector<const THtXMLNode*> fields = ChildrenNamed(ChildNamed(&Definition, u"pivotFields"), u"pivotField");
  std::vector<int32_t> formats;
  for (const THtXMLNode* data : ChildrenNamed(ChildNamed(&Definition, u"dataFields"), u"dataField")) {
    int32_t id = IntAttr(*data, u"numFmtId", -1);
    if (id < 0) {
      const int32_t fld = IntAttr(*data, u"fld", -1);
      if (fld >= 0 && static_cast<size_t>(fld) < fields.size()) id = IntAttr(*fields[static_cast<size_t>(fld)], u"numFmtId", 0);
    }
    formats.push_back(std::max(id, 0));
  }
  return formats;
}

}  // namespace

void TXLSXDocument::ApplyPivotFormats(const THtXMLNode& Definition) {
  const THtXMLNode* location = ChildNamed(&Definition, u"location");
  if (!location) return;
  const std::vector<int32_t> formats = PivotDataFieldFormats(Definition);
  if (formats.empty() || std::all_of(formats.begin(), formats.end(), [](int32_t Id) { return Id == 0; })) return;
  const String ref = location->GetAttribute(u"ref");
  const size_t colon = ref.find(u':');
  if (colon == String::npos) return;
  int32_t r1, c1, r2, c2;
  ParseCellRef(std::u16string_view(ref).substr(0, colon), r1, c1);
  ParseCellRef(std::u16string_view(ref).substr(colon + 1), r2, c2);
  if (r1 < 0 || c1 < 0 || r2 < r1 || c2 < c1 || IsBadCellRef(r1, c1) || IsBadCellRef(r2, c2)) return;
  const int32_t firstRow = r1 + std::max(IntAttr(*location, u"firstDataRow", 0), 0);
  const int32_t firstCol = c1 + std::max(IntAttr(*location, u"firstDataCol", 0), 0);
  if (firstRow > r2 || firstCol > c2) return;
  // The data fields run down the rows when the values field (-2) is a row field, else
  // across the columns; each row or column item names its field by "i".
  bool onRows = Definition.GetAttribute(u"dataOnRows") == u"1" || Definition.GetAttribute(u"dataOnRows") == u"true";
  for (const THtXMLNode* f : ChildrenNamed(ChildNamed(&Definition, u"rowFields"), u"field"))
    if (IntAttr(*f, u"x", 0) == -2) onRows = true;
  std::vector<int32_t> itemField;
  for (const THtXMLNode* i : ChildrenNamed(ChildNamed(&Definition, onRows ? u"rowItems" : u"colItems"), u"i"))
    itemField.push_back(IntAttr(*i, u"i", 0));
  const auto fieldOf = [&](int32_t Row, int32_t Col) {
    const int64_t k = onRows ? int64_t{Row} - firstRow : int64_t{Col} - firstCol;
    int32_t field = k >= 0 && static_cast<size_t>(k) < itemField.size() ? itemField[static_cast<size_t>(k)] : 0;
    if (formats.size() == 1) field = 0;
    return field >= 0 && static_cast<size_t>(field) < formats.size() ? formats[static_cast<size_t>(field)] : 0;
  };
  FSheet->FRows.ForEachIn(firstRow, std::min(r2, FSheet->FRowCount - 1) + 1, [&](int32_t R, TExcelRow& Row) {
    for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
      const int32_t c = Row.Cells.StoredCol(k);
      if (c < firstCol || c > c2) continue;
      TExcelCell& cell = Row.Cells.Stored(k);
      const int32_t id = fieldOf(R, c);
      if (id == 0 || !cell.Numeric || cell.IsHtml || (cell.XF != kNoCellXF && CellNumFmtId(cell.XF) != 0)) continue;
      TSheetFill fill;
      cell.Text = FormatCellValue(cell.Text, id, false, &fill);
      cell.SetFill(fill.At, fill.Char, fill.Padded);
      // A number stays aligned as one unless its format makes it a date or time.
      if (const uint8_t kind = BuiltinNumberFormatKind(id); kind != kFormatGeneral) cell.Kind = kind;
    }
  });
}

void TXLSXDocument::ReadSheetPivotTables(const String& PartName) {
  const size_t slash = PartName.rfind(u'/');
  const String folder = slash == String::npos ? String() : PartName.substr(0, slash + 1);
  try {
    const auto rels = LoadXMLPartAs<TOORelations>(folder + u"_rels/" + ZipPathFileName(PartName) + u".rels");
    rels->Folder = folder;
    const THtXMLNode* root = rels.get();
    if (const THtXMLNode* inner = ChildNamed(root, u"Relationships")) root = inner;
    int32_t read = 0;
    for (const THtXMLNode* rel : ChildrenNamed(root, u"Relationship")) {
      if (!EndsWith(rel->GetAttribute(u"Type"), kPivotTableType) || read >= kMaxPivotTables) continue;
      const String path = rels->GetFileName(rel->GetAttribute(u"Id"));
      if (path.empty()) continue;
      ++read;
      const std::unique_ptr<THtXMLNode> tree = LoadXMLPart(path);
      const THtXMLNode* definition =
          tree->LocalName() == u"pivotTableDefinition" ? tree.get() : ChildNamed(tree.get(), u"pivotTableDefinition");
      if (definition) ApplyPivotFormats(*definition);
    }
  } catch (const platform::EZipError&) {
    // Deliberately only the formats are lost: a damaged part leaves the cells as they
    // were read.
  }
}

}  // namespace vyk
