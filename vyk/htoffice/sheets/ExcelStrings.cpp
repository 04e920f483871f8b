// The shared string table of BIFF8 workbooks ([MS-XLS] 2.4.265 SST, 2.5.293
// XLUnicodeRichExtendedString): strings may run on into CONTINUE records, and a string
// split there starts its continuation with a new flag byte, so its form (one byte or
// two per character) can change at the boundary.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "platform/rtl/CodePage.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"

namespace vyk {

namespace {

// Reads the SST record and its CONTINUE chain as one sequence of bytes, except that
// characters read across a record boundary take that record's flag byte first.
class TSstReader {
 public:
  explicit TSstReader(const TExcelRecord& Sst) : FRecord(&Sst) {}

  // Positions stay in 64 bits, so that a skip near 2^32 ends the table instead of
  // wrapping; this is where a skip stops.
  static constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();

  uint32_t ReadValue(int32_t Bytes) {
    uint32_t value = 0;
    for (int32_t i = 0; i < Bytes; ++i) {
      Advance(false);
      value |= static_cast<uint32_t>(FRecord->Data[static_cast<size_t>(FPos++)]) << (8 * i);
    }
    return value;
  }

  void Skip(uint32_t Bytes) { FPos = std::min<int64_t>(FPos + Bytes, kMaxPosition); }

  // Count characters, the first in the form HighByte says; after a boundary, in the
  // form the next record's flag byte says. A string that starts with one-byte
  // characters decodes those in CodePage; what follows a change to UTF-16 is taken as
  // it stands. An odd byte a UTF-16 part leaves at the end of a record is skipped.
  String ReadChars(uint32_t Count, bool HighByte, int32_t CodePage) {
    const bool startedCompressed = !HighByte;
    std::string bytes;
    String text, overflow;
    bool high = HighByte, switched = false;
    while (Count > 0) {
      if (Advance(true, &high) && startedCompressed && high) switched = true;
      const int64_t left = static_cast<int64_t>(FRecord->Data.size()) - FPos;
      const uint8_t* p = FRecord->Data.data() + FPos;
      if (high) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(Count, left / 2));
        if (n == 0) {
          ++FPos;
          continue;
        }
        String& out = startedCompressed ? overflow : text;
        for (uint32_t i = 0; i < n; ++i) out += static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
        FPos += 2 * int64_t{n};
        Count -= n;
      } else {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(Count, left));
        if (switched)
          for (uint32_t i = 0; i < n; ++i) overflow += static_cast<char16_t>(p[i]);
        else if (startedCompressed)
          bytes.append(reinterpret_cast<const char*>(p), n);
        else
          for (uint32_t i = 0; i < n; ++i) text += static_cast<char16_t>(p[i]);
        FPos += n;
        Count -= n;
      }
    }
    if (!startedCompressed) return text;
    String decoded;
    if (!bytes.empty() && !HtDecodeCodePage(static_cast<uint32_t>(CodePage), bytes, decoded))
      decoded = platform::AnsiToString(bytes);
    return decoded + overflow;
  }

 private:
  // Moves past the records the position has left; true when a record was entered. In
  // character mode the entered record's first byte is the new form of the characters.
  bool Advance(bool CharMode, bool* High = nullptr) {
    bool entered = false;
    while (FPos >= static_cast<int64_t>(FRecord->Data.size())) {
      FPos -= static_cast<int64_t>(FRecord->Data.size());
      if (!FRecord->Continue)
        throw EHtOfficeFileCorrupted(std::string_view("The shared string table ends inside a string"));
      FRecord = FRecord->Continue;
      entered = true;
      if (CharMode && !FRecord->Data.empty() && FPos == 0) {
        *High = FRecord->Data[0] != 0;
        FPos = 1;
      }
    }
    return entered;
  }

  const TExcelRecord* FRecord;
  int64_t FPos = 8;
};

}  // namespace

void TExcelDocument::ReadSST(const TExcelRecord& SstRecord) {
  if (FPalette.empty()) {
    const TExcelRecord* palette = nullptr;
    for (int32_t i = 0; i < FRecords.Count(); ++i)
      if (RecordAt(FRecords, i).Id == xlsrec::kPalette) palette = &RecordAt(FRecords, i);
    if (palette && palette->Data.size() >= 2) {
      const size_t n = std::min<size_t>(palette->Word(0), (palette->Data.size() - 2) / 4);
      for (size_t k = 0; k < n; ++k) {
        const uint32_t rgb = palette->Long(2 + 4 * k);
        FPalette.push_back(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
      }
    }
  }
  int64_t total = 0;
  for (const TExcelRecord* r = &SstRecord; r; r = r->Continue) total += static_cast<int64_t>(r->Data.size());
  int64_t count = SstRecord.Data.size() > 7 ? SstRecord.Long(4) : 0;
  count = std::max<int64_t>(0, std::min(count, (total - 8) / 3));
  FSST.assign(static_cast<size_t>(count), TExcelSstEntry());
  TSstReader reader(SstRecord);
  for (size_t i = 0; i < FSST.size(); ++i) {
    try {
      const uint32_t cch = reader.ReadValue(2);
      const uint8_t flags = static_cast<uint8_t>(reader.ReadValue(1));
      const uint32_t runs = flags & 8 ? reader.ReadValue(2) : 0;
      const uint32_t extRst = flags & 4 ? reader.ReadValue(4) : 0;
      FSST[i].Text = reader.ReadChars(cch, flags & 1, FStringCodePage);
      if (runs > 0) {
        std::vector<std::pair<uint16_t, uint16_t>> list;
        list.reserve(runs);
        for (uint32_t j = 0; j < runs; ++j) {
          const uint16_t ich = static_cast<uint16_t>(reader.ReadValue(2));
          list.emplace_back(ich, static_cast<uint16_t>(reader.ReadValue(2)));
        }
        FSST[i].Text = RichTextHtml(FSST[i].Text, list);
        FSST[i].IsHtml = true;
      }
      reader.Skip(extRst);
    } catch (const EHtOfficeFileCorrupted&) {
      FSST[i] = TExcelSstEntry();
      break;
    }
  }
}

String TExcelDocument::RichTextHtml(const String& Text, const std::vector<std::pair<uint16_t, uint16_t>>& Runs) {
  const size_t length = Text.size();
  // Run starts past the text, or before the previous run's, give empty spans.
  auto start = [&](size_t j) { return std::min<size_t>(Runs[j].first, length); };
  String html = HtEncodeEntities(Text.substr(0, start(0)));
  size_t from = start(0);
  for (size_t j = 0; j < Runs.size(); ++j) {
    const size_t to = j + 1 < Runs.size() ? std::max(from, start(j + 1)) : length;
    String style;
    if (const TExcelRecord* font = FontByIndex(Runs[j].second)) {
      TCSSStyleSet css;
      FontToCss(*font, css);
      for (const auto& [name, value] :
           {std::pair{u"font-weight", u"normal"}, {u"font-style", u"normal"}, {u"text-decoration", u"none"},
            {u"color", u"#000000"}}) {
        int32_t at = 0;
        if (!css.Find(name, at)) css.SetValue(name, value);
      }
      // The font name is escaped for CSS; the attribute needs its own escaping.
      style = HtEncodeEntities(css.AsString());
    }
    html += u"<span style=\"" + style + u"\">" + HtEncodeEntities(Text.substr(from, to - from)) + u"</span>";
    from = to;
  }
  return html;
}

}  // namespace vyk
