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
  // FibBase fcMin and fcMac.
  uint32_t FcMin = 0;
  uint32_t FcMac = 0;
  // Bytes placed in the WordDocument stream at their offsets.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Bytes;

  // The FIB's size for the counts given.
  size_t FibSize() const { return 32 + 2 + 2 * Csw + 2 + 4 * Cslw + 2 + 8 * static_cast<size_t>(CbRgFcLcb); }

  std::vector<uint8_t> WordStream() const {
    std::vector<uint8_t> w(32, 0);
    PutWord(w, 0, Ident);
    PutWord(w, 2, 0x00C1);
    PutWord(w, 6, Lid);
    PutWord(w, 10, Flags);
    PutDWord(w, 24, FcMin);
    PutDWord(w, 28, FcMac);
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
    for (const auto& [at, bytes] : Bytes) {
      if (w.size() < at + bytes.size()) w.resize(at + bytes.size(), 0);
      std::copy(bytes.begin(), bytes.end(), w.begin() + at);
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

  // Paragraphs between the FCs of Bounds (each one past a paragraph mark), all of style
  // 0, on one paragraph page of that number; the BTE PLC at TableFc of the table stream.
  void AddParagraphs(const std::vector<uint32_t>& Bounds, uint32_t PageNumber, uint32_t TableFc);

  std::vector<uint8_t> Build() const {
    tests::office::TCompoundFileBuilder cfb;
    cfb.Add(u"WordDocument", WordStream());
    if (WithTable) cfb.Add(TableName, Table);
    return cfb.Build();
  }
};

// A CLX of Prc entries (each its grpprl bytes) and a Pcdt: Cps.size() - 1 pieces, each
// Pcd's FcCompressed as given. Lcb, when not 0, is written in place of the true one.
inline std::vector<uint8_t> Clx(const std::vector<std::vector<uint8_t>>& Prcs, const std::vector<uint32_t>& Cps,
                                const std::vector<uint32_t>& Fcs, uint32_t Lcb = 0) {
  std::vector<uint8_t> clx;
  for (const auto& prc : Prcs) {
    clx.push_back(1);
    PutWord(clx, clx.size(), static_cast<uint32_t>(prc.size()));
    clx.insert(clx.end(), prc.begin(), prc.end());
  }
  clx.push_back(2);
  const size_t n = Fcs.size();
  PutDWord(clx, clx.size(), Lcb ? Lcb : static_cast<uint32_t>(4 * (n + 1) + 8 * n));
  for (uint32_t cp : Cps) PutDWord(clx, clx.size(), cp);
  for (uint32_t fc : Fcs) {
    PutWord(clx, clx.size(), 0);
    PutDWord(clx, clx.size(), fc);
    PutWord(clx, clx.size(), 0);
  }
  return clx;
}

// A Word 6/95 WordDocument stream: the FIB's fields set at their offsets, the rest
// placed at theirs; tables are read from this stream too.
struct TWord95Builder {
  uint16_t NFib = 104;
  uint16_t Lid = 1033;
  uint16_t Chse = 0;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Bytes;
  std::vector<std::pair<size_t, uint32_t>> Words;
  std::vector<std::pair<size_t, uint32_t>> DWords;

  void Place(uint32_t At, std::vector<uint8_t> Data) { Bytes.emplace_back(At, std::move(Data)); }
  // A table at At addressed by the fc/lcb pair at FibOffset.
  void Table(size_t FibOffset, uint32_t At, std::vector<uint8_t> Data) {
    DWords.emplace_back(FibOffset, At);
    DWords.emplace_back(FibOffset + 4, static_cast<uint32_t>(Data.size()));
    Place(At, std::move(Data));
  }
  // The text as one piece from At (no CLX: fcMin, fcMac and ccpText).
  void Text(uint32_t At, const std::string& Text) {
    DWords.emplace_back(0x18, At);
    DWords.emplace_back(0x1C, At + static_cast<uint32_t>(Text.size()));
    DWords.emplace_back(0x34, static_cast<uint32_t>(Text.size()));
    Place(At, std::vector<uint8_t>(Text.begin(), Text.end()));
  }

  std::vector<uint8_t> WordStream() const {
    std::vector<uint8_t> w(1024, 0);
    PutWord(w, 0, 0xA5DC);
    PutWord(w, 2, NFib);
    PutWord(w, 6, Lid);
    PutWord(w, 20, Chse);
    for (const auto& [at, v] : Words) PutWord(w, at, v);
    for (const auto& [at, v] : DWords) PutDWord(w, at, v);
    for (const auto& [at, bytes] : Bytes) {
      if (w.size() < at + bytes.size()) w.resize(at + bytes.size(), 0);
      std::copy(bytes.begin(), bytes.end(), w.begin() + at);
    }
    return w;
  }

  // Paragraphs between the FCs of Bounds (each one past a paragraph mark), all of style
  // 0, on one paragraph page of that number; the BTE PLC at TableFc of the table stream.
  void AddParagraphs(const std::vector<uint32_t>& Bounds, uint32_t PageNumber, uint32_t TableFc);

  std::vector<uint8_t> Build() const {
    tests::office::TCompoundFileBuilder cfb;
    cfb.Add(u"WordDocument", WordStream());
    return cfb.Build();
  }
};

// A Word 6/95 font table: one FFN of 8 bytes per charset.
inline std::vector<uint8_t> Fonts95(const std::vector<uint8_t>& Charsets) {
  std::vector<uint8_t> t(2, 0);
  for (uint8_t chs : Charsets) {
    const std::vector<uint8_t> ffn = {7, 0, 0x90, 0x01, chs, 0, 'F', 0};
    t.insert(t.end(), ffn.begin(), ffn.end());
  }
  PutWord(t, 0, static_cast<uint32_t>(t.size()));
  return t;
}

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

inline void TWordFileBuilder::AddParagraphs(const std::vector<uint32_t>& Bounds, uint32_t PageNumber, uint32_t TableFc) {
  // cb 0, cb' 1: two bytes, the istd 0.
  const std::vector<uint8_t> papx = {0, 1, 0, 0};
  Pages.push_back({PageNumber, PapxPage(Bounds, std::vector<uint8_t>(Bounds.size() - 1, 0xE0), {{0xE0, papx}})});
  AddBte(13, TableFc, {PageNumber});
}

}  // namespace tests::word
