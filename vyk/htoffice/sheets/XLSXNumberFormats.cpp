// The number formats of an XLSX workbook's cells: which format id a cell format renders
// with, and a value's display text under it (NumberFormats.h does the rendering).
#include <string>

#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

String TXLSXDocument::NumFmtCode(int32_t Id, bool& Custom) {
  const String* code = CustomFormat(Id);
  Custom = code != nullptr;
  return code ? NormalizeGeneralFormat(*code) : BuiltinNumberFormat(Id);
}

int32_t TXLSXDocument::CellNumFmtId(int32_t XF) {
  if (!FCellXfs || XF < 0 || XF >= FCellXfs->Count()) return 0;
  const auto known = FXfNumFmtIds.find(XF);
  if (known != FXfNumFmtIds.end()) return known->second;
  const auto* xf = static_cast<const THtXMLNode*>(FCellXfs->ChildNodes(XF));
  int32_t id = 0;
  if (!HtTryStrToInt(XfNumFmtId(*xf), id) || id < 0) id = 0;
  if (id != 0) {
    bool custom;
    const String code = NumFmtCode(id, custom);
    if (IsGeneralFormat(code) || IsBracketedGeneral(code)) id = 0;
  }
  FXfNumFmtIds.emplace(XF, id);
  return id;
}

String TXLSXDocument::FormatCellValue(const String& ValueText, int32_t Id, bool TextCell, TSheetFill* Fill) {
  if (Fill) *Fill = TSheetFill();
  bool custom;
  const String found = NumFmtCode(Id, custom);
  const String code = BuiltinFormatOverride(found, Id, custom);
  if (code.find_first_not_of(u'\\') == String::npos || ValueText.empty()) return ValueText;
  // A text shows through the text section, whatever it reads as.
  if (TextCell) return FormatTextBySections(code, ValueText, Fill);
  double value;
  if (!StrictStrToFloat(ValueText, value)) return ValueText;
  if (value == 0 && !ValueText.starts_with(u"0")) return ValueText;
  // A date of the 1904 system; a time of day and elapsed time count no epoch.
  if (FDate1904 && FormatShowsDate(code, value)) value += k1904Shift;
  return FormatNumberBySections(code, ValueText, value, Fill);
}

}  // namespace vyk
