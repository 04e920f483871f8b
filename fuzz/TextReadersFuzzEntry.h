// The fuzz entry of the text and CSV readers, shared by the libFuzzer target and the test
// that replays its corpus. Answers the first broken invariant, empty when none: whatever
// the bytes, the readers raise nothing and write their frame around the content; read in
// small pieces, so that the piece and window boundaries fall inside the input, a reader
// gives the same HTML and text as read in one piece (when both chose the same encoding
// and, for CSV, the same separator: each is taken from the first piece); the CSV window
// never holds more than one piece of characters.
//
// Input: one byte of options (bit 0: the CSV reader, else the text reader; bit 1: the
// light form; bits 2 to 4: the piece size, from 8 bytes up), then the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/text/CSVDocument.h"

namespace fuzz {

inline constexpr size_t kTextReadersFuzzMaxLength = 64 * 1024;
inline constexpr size_t kTextReadersFuzzPieces[] = {8, 9, 13, 16, 31, 64, 257, 4096};

struct TTextReaderRun {
  platform::String Html, Text;
  vyk::TTextEncoding Encoding = vyk::TTextEncoding::None;
  char16_t Separator = 0;
  size_t LargestWindow = 0;
};

inline TTextReaderRun RunTextReader(const std::vector<uint8_t>& Bytes, bool Csv, bool Light, size_t Piece) {
  TTextReaderRun run;
  for (const bool html : {true, false}) {
    platform::TMemoryStream input(Bytes);
    std::unique_ptr<vyk::TTextDocument> doc =
        Csv ? std::make_unique<vyk::TCSVDocument>() : std::make_unique<vyk::TTextDocument>();
    doc->SetTextMode(true);
    doc->LightText = Light;
    doc->PieceBytes = Piece;
    if (auto* csv = dynamic_cast<vyk::TCSVDocument*>(doc.get())) csv->RefillBelow = Piece / 2;
    doc->LoadFromStream(&input);
    if (html) {
      run.Html = doc->GetHTML();
      run.Encoding = doc->Encoding();
      if (auto* csv = dynamic_cast<vyk::TCSVDocument*>(doc.get())) {
        run.Separator = csv->Separator();
        run.LargestWindow = csv->LargestWindow();
      }
    } else {
      run.Text = doc->AsText(nullptr);
    }
  }
  return run;
}

inline std::string TextReadersForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const uint8_t options = Data[0];
  const bool csv = options & 1, light = options & 2;
  const size_t piece = kTextReadersFuzzPieces[(options >> 2) & 7];
  const std::vector<uint8_t> bytes(Data + 1, Data + 1 + std::min(Size - 1, kTextReadersFuzzMaxLength));
  TTextReaderRun small, whole;
  try {
    small = RunTextReader(bytes, csv, light, piece);
    whole = RunTextReader(bytes, csv, light, vyk::TTextDocument::kPieceBytes);
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  const std::u16string_view start = csv     ? u"<style>.csv {border-collapse:collapse}"
                                    : light ? u"<div class=\"docbody\" style=\"white-space: pre-wrap;"
                                            : u"<div class=\"part docbody\" style=\"white-space: pre-wrap\">";
  if (!whole.Html.starts_with(start) || !whole.Html.ends_with(u"</div>")) return "no frame";
  if (csv && small.LargestWindow > piece) return "the window passed a piece: " + std::to_string(small.LargestWindow);
  if (small.Encoding != whole.Encoding || small.Separator != whole.Separator) return {};
  if (small.Html != whole.Html) return "the pieces change the HTML";
  if (small.Text != whole.Text) return "the pieces change the text";
  return {};
}

}  // namespace fuzz
