// The paper and bin tables of the printer device mode: the identifiers a desktop
// printer driver answers for its papers and paper sources, and the PWG media names and
// IPP media-source keywords they are. The tables are data ("papers.tsv", "bins.tsv").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"

namespace platform::print {

// The identifier of a paper of the user's own size.
constexpr uint16_t kCustomPaper = 256;
// Papers and bins the tables do not name are numbered from here.
constexpr uint16_t kFirstDriverId = 257;
constexpr uint16_t kFirstDriverBin = 256;

struct TPaperEntry {
  uint16_t Id = 0;
  std::string Media;  // PWG name; "custom" for kCustomPaper
  String Name;
};

struct TBinEntry {
  uint16_t Id = 0;
  std::string Keyword;
  String Name;
};

std::span<const TPaperEntry> PaperTable();
std::span<const TBinEntry> BinTable();

const TPaperEntry* PaperById(uint16_t Id);
// The first paper of the table that is this media (by name, or by the size the name
// carries within half a millimetre).
const TPaperEntry* PaperForMedia(std::string_view Media);
const TBinEntry* BinForKeyword(std::string_view Keyword);
const TBinEntry* BinById(uint16_t Id);

// The size in tenths of a millimetre (width, length) that a PWG media name carries.
std::optional<std::pair<int32_t, int32_t>> MediaSize(std::string_view Media);

}  // namespace platform::print
