// Subsetting a TOTFFont into the TrueType program a PDF file embeds: the outlines and
// metrics of the glyphs drawn, renumbered, and only the tables such a program needs.
#include <algorithm>
#include <array>
#include <map>

#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"

namespace vyk {

namespace {

// The tables a TrueType font program embedded in a PDF file is read with (ISO 32000-1,
// 9.9, table 126); a CIDFontType2 maps its codes through CIDToGIDMap, not cmap.
constexpr std::array<uint32_t, 9> kPdfProgramTables = {OTFTag("head"), OTFTag("hhea"), OTFTag("maxp"),
                                                       OTFTag("hmtx"), OTFTag("loca"), OTFTag("glyf"),
                                                       OTFTag("cvt "), OTFTag("fpgm"), OTFTag("prep")};

// Composite glyph component records (https://learn.microsoft.com/typography/opentype/spec/glyf#composite-glyph-description):
// calls Visit with the offset in Data of each component's glyph index.
template <class TVisit>
void ForEachComponent(const std::vector<uint8_t>& Data, TVisit Visit) {
  size_t pos = 0;
  while (Data.size() >= pos + 6) {
    const uint16_t flags = uint16_t((Data[pos] << 8) | Data[pos + 1]);
    Visit(pos + 2);
    pos += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008)
      pos += 2;
    else if (flags & 0x0040)
      pos += 4;
    else if (flags & 0x0080)
      pos += 8;
    if (!(flags & 0x0020)) break;
  }
}

}  // namespace

void TOTFFont::EnsureOutlinesFor(const std::vector<uint16_t>& Glyphs) {
  if (!FOutlinesPending) return;
  std::vector<char> only(GlyphCount() + size_t{1}, 0);
  only[0] = 1;
  for (uint16_t g : Glyphs)
    if (g < only.size()) only[g] = 1;
  BuildPendingOutlines(&only);
}

std::vector<uint16_t> TOTFFont::SubsetForPdf(const std::vector<uint16_t>& Glyphs) {
  // Outlines still in a CFF program are built for the glyphs kept alone: the others
  // are dropped anyway, and a CJK face holds tens of thousands.
  EnsureOutlinesFor(Glyphs);
  if (!glyf || glyf->GetCount() == 0) return {};
  std::vector<TOTFGlyph>& glyphs = glyf->Glyphs;
  // Glyphs glyf still holds as bytes are read as they are reached, the kept ones alone.
  const bool pending = glyf->Pending();
  std::map<uint16_t, TOTFGlyph> read;
  auto glyphAt = [&](uint16_t G) -> TOTFGlyph& {
    if (!pending) return glyphs[G];
    auto it = read.find(G);
    if (it == read.end()) it = read.emplace(G, glyf->ReadPendingGlyph(G)).first;
    return it->second;
  };
  const size_t count = std::min<size_t>(pending ? glyf->PendingCount() : glyphs.size(), 0x10000);

  // The glyphs drawn, .notdef, and the components of composite glyphs, however deep;
  // components past the last glyph are left out.
  std::vector<char> keep(count, 0);
  std::vector<uint16_t> work{0};
  for (uint16_t g : Glyphs)
    if (g < count) work.push_back(g);
  while (!work.empty()) {
    const uint16_t g = work.back();
    work.pop_back();
    if (keep[g]) continue;
    keep[g] = 1;
    const TOTFGlyph& glyph = glyphAt(g);
    if (glyph.numberOfContours < 0 && !glyph.Empty)
      ForEachComponent(glyph.Data, [&](size_t At) {
        const uint16_t c = uint16_t((glyph.Data[At] << 8) | glyph.Data[At + 1]);
        if (c < count && !keep[c]) work.push_back(c);
      });
  }
  std::vector<uint16_t> kept;
  std::vector<uint16_t> newId(count, 0);
  for (size_t g = 0; g < count; ++g)
    if (keep[g]) {
      newId[g] = static_cast<uint16_t>(kept.size());
      kept.push_back(static_cast<uint16_t>(g));
    }

  // Metrics first: they are read by the old ids.
  std::vector<TOTFHMetricsRec> metrics;
  if (hmtx) {
    for (uint16_t g : kept) {
      const int16_t lsb = g < hmtx->Metrics.size() ? hmtx->Metrics[g].lsb
                          : g - hmtx->Metrics.size() < hmtx->LeftSideBearings.size()
                              ? hmtx->LeftSideBearings[g - hmtx->Metrics.size()]
                              : glyphAt(g).xMin;
      metrics.push_back({GetAdvance(g), lsb});
    }
    // A run of equal advances at the end is written once (numberOfHMetrics).
    size_t longMetrics = metrics.size();
    while (longMetrics > 1 && metrics[longMetrics - 1].advanceWidth == metrics[longMetrics - 2].advanceWidth)
      --longMetrics;
    hmtx->LeftSideBearings.clear();
    for (size_t i = longMetrics; i < metrics.size(); ++i) hmtx->LeftSideBearings.push_back(metrics[i].lsb);
    metrics.resize(longMetrics);
    hmtx->Metrics = std::move(metrics);
  }

  std::vector<TOTFGlyph> subset;
  subset.reserve(kept.size());
  for (uint16_t g : kept) {
    TOTFGlyph glyph = std::move(glyphAt(g));
    if (glyph.numberOfContours < 0 && !glyph.Empty)
      ForEachComponent(glyph.Data, [&](size_t At) {
        const uint16_t c = uint16_t((glyph.Data[At] << 8) | glyph.Data[At + 1]);
        const uint16_t n = c < count ? newId[c] : 0;
        glyph.Data[At] = uint8_t(n >> 8);
        glyph.Data[At + 1] = uint8_t(n);
      });
    glyph.Used = true;
    subset.push_back(std::move(glyph));
  }
  glyf->ForgetPending();  // the subset replaces every glyph the bytes held
  glyphs = std::move(subset);
  UsedGlyphs.clear();

  std::vector<uint32_t> drop;
  for (const auto& t : Tables)
    if (std::find(kPdfProgramTables.begin(), kPdfProgramTables.end(), t->Tag) == kPdfProgramTables.end())
      drop.push_back(t->Tag);
  for (uint32_t tag : drop)
    while (FindTable(tag)) DeleteTable(tag);
  return kept;
}

}  // namespace vyk
