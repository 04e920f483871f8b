// Writes small Word 97 files for the reader's tests: a FIB with chosen counts, pairs and
// flags, property pages placed at 512-byte page numbers of the WordDocument stream, and
// a table stream, all in a compound file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/CompoundFileBuilder.h"

namespace tests::word {

inline void PutWord(std::vector<uint8_t>& B, size_t At, uint32_t V) {
  if (B.size() < At + 2) B.resize(At + 2);
  B[At] = static_cast<uint8_t>(V);
  B[At + 1] = static_cast<uint8_t>(V >> 8);
}

inline void PutDWord(std::vector<uint8_t>& B, size_t At, uint32_t V) {
  PutWord(B, At, V & 0xFFFF);
  PutWord(B, At + 2, V >> 16);
}

struct TWordFileBuilder {
  uint16_t Ident = 0xA5EC;
  uint16_t Lid = 1033;
  uint16_t Flags = 0x0200;  // fWhichTblStm: "1Table"
  uint16_t Csw = 14;
  uint16_t Cslw = 22;
  uint16_t CbRgFcLcb = 93;
  std::vector<uint32_t> RgLw = std::vector<uint32_t>(22, 0);
  std::vector<std::pair<uint32_t, uint32_t>> Pairs = std::vector<std::pair<uint32_t, uint32_t>>(93, {0, 0});
  // Pages by page number; the stream is extended to hold them.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Pages;
  std::vector<uint8_t> Table = std::vector<uint8_t>(8, 0);
  std::u16string TableName = u"1Table";
  bool WithTable = true;

  // The FIB's size for the counts given.
  size_t FibSize() const { return 32 + 2 + 2 * Csw + 2 + 4 * Cslw + 2 + 8 * static_cast<size_t>(CbRgFcLcb); }

  std::vector<uint8_t> WordStream() const {
    std::vector<uint8_t> w(32, 0);
    PutWord(w, 0, Ident);
    PutWord(w, 2, 0x00C1);
    PutWord(w, 6, Lid);
    PutWord(w, 10, Flags);
    size_t p = 32;
    PutWord(w, p, Csw);
    p += 2 + 2 * static_cast<size_t>(Csw);
    PutWord(w, p, Cslw);
    p += 2;
    for (size_t i = 0; i < Cslw; ++i, p += 4) PutDWord(w, p, i < RgLw.size() ? RgLw[i] : 0x7777);
    PutWord(w, p, CbRgFcLcb);
    p += 2;
    for (size_t i = 0; i < CbRgFcLcb; ++i, p += 8) {
      PutDWord(w, p, i < Pairs.size() ? Pairs[i].first : 0x99);
      PutDWord(w, p + 4, i < Pairs.size() ? Pairs[i].second : 0x99);
    }
    w.resize(std::max<size_t>(p, 1024), 0);
    for (const auto& [pn, page] : Pages) {
      if (w.size() < (pn + 1) * 512) w.resize((pn + 1) * 512, 0);
      std::copy(page.begin(), page.end(), w.begin() + pn * 512);
    }
    return w;
  }

  // A PLC of page numbers at Fc of the table stream, with FCs 0, 1, ... before them.
  void AddBte(size_t Pair, uint32_t Fc, const std::vector<uint32_t>& PageNumbers) {
    const size_t n = PageNumbers.size();
    for (size_t i = 0; i <= n; ++i) PutDWord(Table, Fc + 4 * i, static_cast<uint32_t>(i));
    for (size_t i = 0; i < n; ++i) PutDWord(Table, Fc + 4 * (n + 1) + 4 * i, PageNumbers[i]);
    Pairs[Pair] = {Fc, static_cast<uint32_t>(4 + 8 * n)};
  }

  std::vector<uint8_t> Build() const {
    tests::office::TCompoundFileBuilder cfb;
    cfb.Add(u"WordDocument", WordStream());
    if (WithTable) cfb.Add(TableName, Table);
    return cfb.Build();
  }
};

// A character page: runs k at FCs Fcs[k]..Fcs[k+1], run k's grpprl at word offset Offsets[k]
// (0: none), Grpprls placed at their offsets with their cb bytes.
inline std::vector<uint8_t> ChpxPage(const std::vector<uint32_t>& Fcs, const std::vector<uint8_t>& Offsets,
                                     const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& Grpprls) {
  std::vector<uint8_t> page(512, 0);
  const size_t crun = Offsets.size();
  page[511] = static_cast<uint8_t>(crun);
  for (size_t i = 0; i <= crun; ++i) PutDWord(page, 4 * i, Fcs[i]);
  for (size_t k = 0; k < crun; ++k) page[4 * (crun + 1) + k] = Offsets[k];
  for (const auto& [off, g] : Grpprls) {
    page[2 * off] = static_cast<uint8_t>(g.size());
    std::copy(g.begin(), g.end(), page.begin() + 2 * off + 1);
  }
  page.resize(512);
  return page;
}

// A paragraph page: BxPap entries of 13 bytes; each PAPX as its raw bytes (cb first) at 2 x offset.
inline std::vector<uint8_t> PapxPage(const std::vector<uint32_t>& Fcs, const std::vector<uint8_t>& Offsets,
                                     const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& Papx) {
  std::vector<uint8_t> page(512, 0);
  const size_t crun = Offsets.size();
  page[511] = static_cast<uint8_t>(crun);
  for (size_t i = 0; i <= crun; ++i) PutDWord(page, 4 * i, Fcs[i]);
  for (size_t k = 0; k < crun; ++k) page[4 * (crun + 1) + 13 * k] = Offsets[k];
  for (const auto& [off, raw] : Papx) std::copy(raw.begin(), raw.end(), page.begin() + 2 * off);
  page.resize(512);
  return page;
}

}  // namespace tests::word
