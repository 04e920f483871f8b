// The records of a BIFF workbook stream ([MS-XLS] 2.1.4) in stream order: each with its
// type, body and stream offset, and the CONTINUE record that carries on its body.
// TExcelDocument reads them (ExcelDocument.h); the text helpers (ExcelText.h) and the
// shared-string reader read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vyk {

// Record types the reader looks at ([MS-XLS] 2.3).
namespace xlsrec {
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kCodePage = 0x0042;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kPalette = 0x0092;
inline constexpr uint16_t kXF = 0x00E0;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kBof = 0x0809;
inline constexpr uint16_t kXFExt = 0x087D;
}  // namespace xlsrec

struct TExcelRec {
  uint16_t Id = 0;
  // The body bytes the record holds: the header's length, or fewer when the stream
  // ends inside the body.
  uint16_t Size = 0;
  // Stream offset of the 4-byte header.
  int32_t Offset = 0;
  std::vector<uint8_t> Data;
};

class TExcelRecord : public TExcelRec {
 public:
  // The CONTINUE record that follows this one, null when none; not owned.
  TExcelRecord* Continue = nullptr;
  // Its position in the record list.
  int32_t Index = 0;

  // Little-endian fields of the body; 0 for what lies past its end.
  uint8_t Byte(size_t At) const { return At < Data.size() ? Data[At] : 0; }
  uint16_t Word(size_t At) const { return static_cast<uint16_t>(Byte(At) | Byte(At + 1) << 8); }
  uint32_t Long(size_t At) const { return Word(At) | static_cast<uint32_t>(Word(At + 2)) << 16; }
};

class TExcelRecords {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const TExcelRecord& operator[](int32_t I) const { return FItems.at(static_cast<size_t>(I)); }
  TExcelRecord& operator[](int32_t I) { return FItems.at(static_cast<size_t>(I)); }
  // A new last record with its Index set; the records made before stay where they are.
  TExcelRecord& Add();

  // The value of the first CODEPAGE record (of at least 2 bytes) before the first EOF:
  // 0x8000 (Macintosh) as 10000 and 0x8001 as 1252; 0 when there is none.
  int32_t CodePage() const;
  // In a BIFF5 or BIFF8 workbook (its first record a BOF of version 0x0500 or 0x0600),
  // the code page of the character set most FONT records before the first EOF name
  // (the lowest character set on a tie); 0 when none names a known one.
  int32_t FontCodePage() const;

 private:
  // A deque keeps each record in place (CONTINUE links point at them) without a heap
  // block per record: a stream of empty records costs little more than it holds.
  std::deque<TExcelRecord> FItems;
};

// Record I of List.
inline const TExcelRecord& RecordAt(const TExcelRecords& List, int32_t I) { return List[I]; }
inline TExcelRecord& RecordAt(TExcelRecords& List, int32_t I) { return List[I]; }

// The Windows code page of a font character set ([MS-XLS] 2.4.122, bCharSet); 0 for
// one without.
int32_t CharsetCodePage(int32_t Charset);

}  // namespace vyk
