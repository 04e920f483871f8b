#include "vyk/htoffice/sheets/ExcelDocument.h"

#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetHtml.h"
#include "vyk/htoffice/sheets/ExcelText.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TExcelDocument, THtOfficeBinaryDocument);

namespace {

constexpr char16_t kSheetStyles[] =
    u".sheet {font-size: 11px; min-width: 210mm; padding: 16px; margin: 16px; vertical-align: top;color: black; "
    u"background: white;} .sheettable td{white-space:pre-wrap;overflow:hidden;vertical-align: "
    u"bottom;word-break:break-word}.sheettable .xa{position:relative}.xg td{border:thin solid #000000}.sheettable .xp{white-space:pre;overflow:visible}.sheettable "
    u".xr{text-align:right}.sheettable .xhp{overflow:hidden;white-space:pre}.sheettable "
    u".xhr{text-align:right}.sheettable .xhpr{white-space:pre;text-align:right}.sheettable "
    u".xpr{white-space:pre;overflow:visible;text-align:right}"
    u".sheettable .xfl{text-align:left;white-space:pre}.sheettable .xfr{text-align:right;white-space:pre}"
    u".sheettable .xfs{display:inline-block;overflow:hidden;vertical-align:top}"
    // Pad boxes add no height to their lines (the layout grew every row by a span of
    // the line height "normal"), and a padded number breaks nowhere, whatever the
    // cell's word-break.
    u".sheettable .xpad{visibility:hidden;line-height:0}.sheettable .xpn{white-space:pre;line-height:0;word-break:normal}";

constexpr uint32_t kThemeColors[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD,
                                     0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646};

// The compound-file header checks of TCDFContainer ([MS-CFB] 2.2): a full header, the
// signature's first byte and sector sizes it reads.
// The version words of a BOF record.
constexpr uint16_t kBiff8Version = 0x0600;
constexpr uint16_t kBiff5Version = 0x0500;

bool CompoundHeaderAccepted(const uint8_t* Header, size_t Length) {
  if (Length < 512 || Header[0] != 0xD0) return false;
  const int64_t sector = int64_t{1} << ((Header[30] | Header[31] << 8) % 32);
  const int64_t mini = int64_t{1} << ((Header[32] | Header[33] << 8) % 32);
  return sector >= 128 && sector <= 4096 && mini > 0 && mini <= sector;
}

// A top-level stream by name. Deliberately, when no entry has that exact name, one that
// differs in letter case only is taken: compound files compare names that way
// ([MS-CFB] 2.6.4), and writers exist that store "WORKBOOK".
int32_t TopLevelStream(const TCDFContainer& Container, std::u16string_view Name) {
  const int32_t exact = Container.IndexOf(String(Name));
  if (exact >= 0) return exact;
  const auto upper = [](char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - 32) : C; };
  const auto& entries = Container.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const TCDFDirEntry& e = entries[i];
    if (e.ObjectType != TCDFDirEntry::kStream || e.Parent() >= 1 || e.Name.size() != Name.size()) continue;
    if (std::equal(Name.begin(), Name.end(), e.Name.begin(),
                   [&](char16_t A, char16_t B) { return upper(A) == upper(B); }))
      return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

TExcelDocument::TExcelDocument()
    : FThemeColors(std::begin(kThemeColors), std::end(kThemeColors)), FStringCodePage(1252) {}

// The records go first, then the sheets, then what the base holds.
TExcelDocument::~TExcelDocument() {
  FRecords = TExcelRecords();
  FSheets.clear();
}

void TExcelDocument::ParseDocument() {
  FIsBiff8 = true;
  if (!Stream) throw EHtOfficeException(std::string_view("No input stream"));
  const int64_t start = Stream->Position();
  uint8_t header[512];
  size_t got = 0;
  while (got < sizeof header) {
    const size_t n = Stream->Read(header + got, sizeof header - got);
    if (n == 0) break;
    got += n;
  }
  Stream->Seek(start, platform::SeekOrigin::Beginning);
  if (CompoundHeaderAccepted(header, got)) {
    THtOfficeBinaryDocument::ParseDocument();
    int32_t index = TopLevelStream(*Container, u"Workbook");
    if (index < 0) {
      FIsBiff8 = false;
      index = TopLevelStream(*Container, u"Book");
    }
    if (index < 0) Container->OpenStream(u"Book");  // raises: neither stream is there
    FWorkbook = Container->GetStream(index)->Bytes();
    // The container rounds a small stream up to its sector; the records end with the stream.
    const int32_t size = Container->Entries()[static_cast<size_t>(index)].Size;
    if (size >= 0 && static_cast<size_t>(size) < FWorkbook.size()) FWorkbook.resize(static_cast<size_t>(size));
  } else if (got > 0 && header[0] == 0x09) {
    FWorkbook = ReadRest();
    FIsBiff8 = false;
  } else {
    throw EHtOfficeFileCorrupted(std::string_view("Excel file is corrupted"));
  }
  // Deliberately, the first BOF's version says which records follow ([MS-XLS] 2.4.21:
  // 0x0600 for BIFF8, 0x0500 for BIFF5), not the stream's name alone: writers exist that
  // store BIFF8 records in a "Book" stream.
  if (FWorkbook.size() >= 6 && FWorkbook[0] == 0x09 && FWorkbook[1] == 0x08) {
    const uint16_t version = static_cast<uint16_t>(FWorkbook[4] | FWorkbook[5] << 8);
    if (version == kBiff8Version) FIsBiff8 = true;
    if (version == kBiff5Version) FIsBiff8 = false;
  }
  FSheets.push_back(std::make_unique<TExcelSheet>(this));
  FSheet = FSheets.back().get();
  ReadRecords();
  ReadSheets();
  for (size_t i = 0; i < FSheets.size(); ++i) FSheets[i]->LiftMergedCells();
  for (size_t i = 0; i < FSheets.size(); ++i) FSheets[i]->FIndex = static_cast<int32_t>(i);
}

void TExcelDocument::ReadRecords(size_t Position) {
  FRecords = TExcelRecords();
  FXFs.clear();
  FFontRecords.clear();
  FXFExtRecords.clear();
  const TExcelRecord* sst = nullptr;
  const size_t end = FWorkbook.size();
  while (Position < end) {
    TExcelRecord& r = FRecords.Add();
    r.Offset = static_cast<int32_t>(Position);
    // A header the stream cuts short reads as zeros where it lacks bytes.
    uint8_t head[4] = {};
    for (size_t i = 0; i < 4 && Position < end; ++i) head[i] = FWorkbook[Position++];
    r.Id = static_cast<uint16_t>(head[0] | head[1] << 8);
    const size_t declared = static_cast<size_t>(head[2] | head[3] << 8);
    const size_t size = std::min(declared, end - Position);
    r.Data.assign(FWorkbook.begin() + static_cast<std::ptrdiff_t>(Position),
                  FWorkbook.begin() + static_cast<std::ptrdiff_t>(Position + size));
    r.Size = static_cast<uint16_t>(size);
    if (size > 0 && FEncrypted && r.Id != xlsrec::kBof)
      DecryptRecord(r.Data.data(), size, static_cast<int64_t>(Position));
    Position += size;
    switch (r.Id) {
      case xlsrec::kFilePass:
        ReadFilePass(r);
        break;
      case xlsrec::kContinue:
        if (r.Index > 0) RecordAt(FRecords, r.Index - 1).Continue = &r;
        break;
      case xlsrec::kXF:
        FXFs.push_back(r.Index);
        break;
      case xlsrec::kSst:
        sst = &r;
        break;
      case xlsrec::kFont:
        FFontRecords.push_back(r.Index);
        break;
      case xlsrec::kXFExt:
        if (r.Data.size() >= 16) FXFExtRecords.emplace(r.Word(14), r.Index);
        break;
      default:
        break;
    }
  }
  if (sst) ReadSST(*sst);
}

TOfficeObject* TExcelDocument::GetPart(int32_t Index) {
  if (Index < 0 || Index >= SheetCount())
    throw EHtOfficeException("List index out of bounds (" + std::to_string(Index) + ")");
  return FSheets[static_cast<size_t>(Index)].get();
}

const TExcelRecord* TExcelDocument::FontByIndex(int32_t Index) const {
  if (Index > 4) --Index;
  if (Index < 0 || static_cast<size_t>(Index) >= FFontRecords.size()) return nullptr;
  return &RecordAt(FRecords, FFontRecords[static_cast<size_t>(Index)]);
}

const TExcelRecord* TExcelDocument::XFRecord(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FXFs.size()) return nullptr;
  return &RecordAt(FRecords, FXFs[static_cast<size_t>(Index)]);
}

const TExcelRecord* TExcelDocument::XFExtRecord(int32_t Index) const {
  const auto found = FXFExtRecords.find(static_cast<uint32_t>(Index));
  return found == FXFExtRecords.end() ? nullptr : &RecordAt(FRecords, found->second);
}

void TExcelDocument::CellFormatCss(int32_t XF, TCSSStyleSet& Css) { XFToCss(XF, Css); }

// BIFF8 XF trot, the byte after the alignment ([MS-XLS] 2.4.353); the BIFF5 form is not read.
int32_t TExcelDocument::TextRotation(int32_t XF) {
  const TExcelRecord* xf = FIsBiff8 ? XFRecord(XF) : nullptr;
  if (!xf || xf->Data.size() < 8) return 0;
  const int32_t trot = xf->Byte(7);
  return trot <= 180 || trot == kStackedText ? trot : 0;
}

String TExcelDocument::GetHTML() { return SheetPartsHTML(*this, FSheets); }

String TExcelDocument::AsText(const THtTextCallback& OnText) { return SheetPartsText(FSheets, OnText); }

String TExcelDocument::GetStyles() {
  TFastString css(65535);
  css.Add(kSheetStyles);
  for (size_t v = 0; v < FXFs.size(); ++v) {
    TCSSStyleSet set;
    XFToCss(static_cast<int32_t>(v), set);
    css.Add(u".sheettable .x");
    css.Add(static_cast<int64_t>(v));
    css.Add(u"{");
    css.Add(set.AsString());
    css.Add(u"}\r\n");
  }
  return css.AsString();
}

const THtClassInfo* TXLSConverterInt::DocumentClass() { return &TExcelDocument::ClassInfo; }

}  // namespace vyk
