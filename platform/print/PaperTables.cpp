#include "platform/print/PaperTables.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/print/CupsLibrary.h"
#include "platform/rtl/Resources.h"

namespace platform::print {

namespace {

// Lines of tab-separated fields; "#" starts a comment line.
template <class TEntry, class TMake>
std::vector<TEntry> ReadTable(std::string_view Resource, TMake&& Make) {
  std::vector<TEntry> out;
  std::span<const uint8_t> bytes;
  if (!FindResource(Resource, bytes)) return out;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> fields;
    for (size_t f = 0; f <= line.size();) {
      size_t tab = line.find('\t', f);
      if (tab == std::string_view::npos) tab = line.size();
      fields.push_back(line.substr(f, tab - f));
      f = tab + 1;
    }
    if (fields.size() >= 3) out.push_back(Make(fields));
  }
  return out;
}

uint16_t Number(std::string_view S) {
  uint32_t v = 0;
  for (char c : S)
    if (c >= '0' && c <= '9') v = std::min<uint32_t>(v * 10 + static_cast<uint32_t>(c - '0'), 0xFFFF);
  return static_cast<uint16_t>(v);
}

struct TTables {
  std::vector<TPaperEntry> Papers;
  std::vector<TBinEntry> Bins;

  static const TTables& Get() {
    static const TTables tables;
    return tables;
  }

 private:
  TTables() {
    Papers = ReadTable<TPaperEntry>("papers.tsv", [](const std::vector<std::string_view>& f) {
      return TPaperEntry{Number(f[0]), std::string(f[1]), Utf8ToString(f[2])};
    });
    Bins = ReadTable<TBinEntry>("bins.tsv", [](const std::vector<std::string_view>& f) {
      return TBinEntry{Number(f[0]), std::string(f[1]), Utf8ToString(f[2])};
    });
  }
};

}  // namespace

std::span<const TPaperEntry> PaperTable() { return TTables::Get().Papers; }

std::span<const TBinEntry> BinTable() { return TTables::Get().Bins; }

const TPaperEntry* PaperById(uint16_t Id) {
  for (const TPaperEntry& p : PaperTable())
    if (p.Id == Id) return &p;
  return nullptr;
}

std::optional<std::pair<int32_t, int32_t>> MediaSize(std::string_view Media) {
  const TCupsFunctions* cups = Cups();
  if (!cups) return std::nullopt;
  const std::string name(Media);
  const pwg_media_t* pwg = cups->MediaForPWG(name.c_str());
  if (!pwg) pwg = cups->MediaForLegacy(name.c_str());
  if (!pwg || pwg->width <= 0 || pwg->length <= 0) return std::nullopt;
  // 2540ths of an inch are hundredths of a millimetre.
  return std::make_pair(static_cast<int32_t>(std::lround(pwg->width / 10.0)),
                        static_cast<int32_t>(std::lround(pwg->length / 10.0)));
}

const TPaperEntry* PaperForMedia(std::string_view Media) {
  for (const TPaperEntry& p : PaperTable())
    if (p.Media == Media) return &p;
  const auto size = MediaSize(Media);
  if (!size) return nullptr;
  for (const TPaperEntry& p : PaperTable()) {
    const auto other = MediaSize(p.Media);
    if (other && std::abs(other->first - size->first) <= 5 && std::abs(other->second - size->second) <= 5) return &p;
  }
  return nullptr;
}

const TBinEntry* BinForKeyword(std::string_view Keyword) {
  for (const TBinEntry& b : BinTable())
    if (b.Keyword == Keyword) return &b;
  return nullptr;
}

const TBinEntry* BinById(uint16_t Id) {
  for (const TBinEntry& b : BinTable())
    if (b.Id == Id) return &b;
  return nullptr;
}

}  // namespace platform::print
