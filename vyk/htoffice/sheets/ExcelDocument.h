// TExcelDocument: the reader of Excel 97-2003 workbooks ([MS-XLS], BIFF8), of the older
// BIFF5 "Book" stream and of a bare BIFF stream outside a compound file. ParseDocument
// opens the workbook stream, reads it into the record list (decrypting RC4-protected
// workbooks under the format's default password on the way, ExcelDecryption.cpp),
// reads the shared strings (ExcelStrings.cpp), then fills the sheets from the worksheet
// records (ExcelSheetRecords.cpp). The sheets write themselves; the workbook's HTML is
// the sequence of sheet parts.
//
// Each XF becomes one class of the style sheet (ExcelFormats.cpp). Numbers in the
// workbook's own FORMAT codes (ids from 164) render through NumberFormats.h.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/OfficeBinaryDocument.h"
#include "vyk/htoffice/sheets/ExcelRecords.h"
#include "vyk/htoffice/sheets/SheetSeams.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

class TExcelSheet;
struct TCSSStyleSet;

struct TExcelSstEntry {
  String Text;
  // Text is markup built from rich-text runs.
  bool IsHtml = false;
};

class TExcelDocument : public THtOfficeBinaryDocument, public ISheetWorkbook {
  HT_OFFICE_DOCUMENT_CLASS(TExcelDocument)

 public:
  // RC4 keys change every this many bytes of the stream ([MS-OFFCRYPTO] 2.3.6.2).
  static constexpr int64_t kRc4BlockSize = 1024;

  TExcelDocument();
  ~TExcelDocument() override;

  // The workbook stream the records are read from.
  std::vector<uint8_t> FWorkbook;
  // ARGB; entry k is colour index k + 8.
  std::vector<uint32_t> FPalette;
  // RGB of the theme's ten colours.
  std::vector<uint32_t> FThemeColors;
  std::vector<TExcelSstEntry> FSST;
  // The record-list index of each XF record; the position is the XF index.
  std::vector<int32_t> FXFs;
  // The "Workbook" stream was read (false for "Book" and bare streams).
  bool FIsBiff8 = true;
  std::vector<std::unique_ptr<TExcelSheet>> FSheets;
  // A FILEPASS record armed decryption.
  bool FEncrypted = false;
  TExcelRecords FRecords;
  // DEFCOLWIDTH of the last sheet read x 8, pixels.
  int32_t FDefColWidth = 0;
  TExcelSheet* FSheet = nullptr;
  // Code page of the shared strings' one-byte strings and of BIFF2 labels.
  uint16_t FStringCodePage = 0;
  // Code page of BIFF5 names and labels (0 for BIFF8).
  int32_t FCodePage = 0;
  // The workbook counts dates from 1904-01-01 (DATEMODE).
  bool FDate1904 = false;
  // The codes of the FORMAT records by number-format id.
  std::unordered_map<uint16_t, String> FFormats;

  String GetHTML() override;
  String AsText(const THtTextCallback& OnText) override;
  int32_t GetPartCount() override { return SheetCount(); }
  // Raises EHtOfficeException outside the sheets.
  TOfficeObject* GetPart(int32_t Index) override;
  String GetStyles() override;

  int32_t SheetCount() const { return static_cast<int32_t>(FSheets.size()); }
  TExcelSheet& Sheets(int32_t Index) const { return *FSheets.at(static_cast<size_t>(Index)); }
  // The FONT record of a BIFF font index (index 4 is never written, so the indexes
  // above it count one more than the records); null when there is none. This and the
  // two below answer from the records ReadRecords read.
  const TExcelRecord* FontByIndex(int32_t Index) const;
  // The XF record of an XF index, null when there is none.
  const TExcelRecord* XFRecord(int32_t Index) const;
  // The first XFEXT record extending XF Index, null when none.
  const TExcelRecord* XFExtRecord(int32_t Index) const;

  // --- ISheetWorkbook ---
  int32_t DefaultCellXF() const override { return 15; }
  void CellFormatCss(int32_t XF, TCSSStyleSet& Css) override;
  int32_t TextRotation(int32_t XF) override;
  // --- cell formats (ExcelFormats.cpp) ---
  // The declarations of XF Index (alignment, borders, fill, its XFEXT and its font;
  // none for an XF the workbook lacks) and of a FONT record.
  virtual void XFToCss(int32_t Index, TCSSStyleSet& Css);
  virtual void FontToCss(const TExcelRecord& Font, TCSSStyleSet& Css);
  // The face name of a FONT record.
  String FontName(const TExcelRecord& Font) const;
  // The pixels of a column-width character: the widest digit of the first font (the
  // Normal style's), which column widths count in; 7 without a font.
  float DigitWidthPx() const;
  // "#rrggbb" of a colour index: the workbook's PALETTE entry Index - 8 when it has
  // one, else the default palette's (empty outside it).
  String ColorHTML(int64_t Index) const;
  // The XF's parent style index; whether an XFEXT record extends it.
  static uint16_t XFParent(const TExcelRecord& XF);
  static bool XFHasExt(const TExcelRecord& XF);

  // Reads FWorkbook into FRecords from Position, decrypting after a FILEPASS, then the
  // shared strings.
  void ReadRecords(size_t Position = 0);
  // --- decryption (ExcelDecryption.cpp) ---
  // Arms decryption or refuses the workbook as encrypted.
  void ReadFilePass(const TExcelRecord& Record);
  void DeriveRc4Key();
  void Rc4Rekey(int64_t Block);
  // Decrypts a record body that starts at stream offset Offset.
  void DecryptRecord(uint8_t* Body, size_t Length, int64_t Offset);
  // --- shared strings (ExcelStrings.cpp) ---
  void ReadSST(const TExcelRecord& SstRecord);
  // Fills the sheets from the record list: the code page of its names, one named sheet
  // per worksheet holding cells, its cells, rows, columns, merges and page setup.
  void ReadSheets();
  // The code of the number format of XF: its FORMAT record's, else the built-in one;
  // empty when there is neither.
  String NumberFormatCode(int32_t XF) const;

 protected:
  void ParseDocument() override;

 private:
  // The cell fill and indentation of an XFEXT record; FillPattern is the XF's 16-bit
  // field holding its fill pattern.
  void ApplyXFExt(const TExcelRecord& Ext, uint16_t FillPattern, TCSSStyleSet& Css);
  // Entry i of FSST from the runs of its text.
  String RichTextHtml(const String& Text, const std::vector<std::pair<uint16_t, uint16_t>>& Runs);

  // Record-list indexes of the FONT records in order, and of the first XFEXT record of
  // each XF: the lookups stay constant-time however many runs and formats ask.
  std::vector<int32_t> FFontRecords;
  std::unordered_map<uint32_t, int32_t> FXFExtRecords;
  // RC4 state.
  uint8_t FSalt[16] = {};
  uint8_t FEncryptedVerifier[16] = {};
  uint8_t FEncryptedVerifierHash[16] = {};
  uint8_t FIntermediateKey[5] = {};
  uint8_t FBlockKey[9] = {};
  THtRC4State FRc4{};
  int64_t FBlock = -1;
  int64_t FKeyStreamPos = 0;
};

// The record belongs to a worksheet's cells or layout (kept out of chart substreams).
bool IsSheetCellRecord(uint16_t Id);

class TXLSConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
