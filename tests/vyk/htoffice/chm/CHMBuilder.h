// Small help files written byte by byte for the tests: an ITSF and ITSP header, one
// PMGL listing chunk with the entries given, and the uncompressed section behind it.
// Entries of section 1 name their offsets as given; the section's content, control
// data and reset table are entries of section 0 like any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests::office {

struct TCHMBuildEntry {
  std::string Name;
  int Section = 0;
  std::string Data;          // section 0: the bytes, placed in the content area
  uint32_t Offset = 0;       // section 1: where the entry starts in the section
  uint32_t Length = 0;       // section 1: its length
};

inline void PutLE(std::string& S, uint64_t V, int Bytes) {
  for (int k = 0; k < Bytes; ++k) S += static_cast<char>(V >> (8 * k));
}

inline std::string EncInt(uint64_t V) {
  std::string groups;
  do {
    groups.insert(groups.begin(), static_cast<char>(V & 0x7F));
    V >>= 7;
  } while (V);
  for (size_t i = 0; i + 1 < groups.size(); ++i) groups[i] = static_cast<char>(groups[i] | 0x80);
  return groups;
}

inline std::string BuildCHM(const std::vector<TCHMBuildEntry>& Entries, uint32_t ChunkSize = 4096) {
  std::string content, listing;
  for (const TCHMBuildEntry& e : Entries) {
    uint64_t offset = e.Offset, length = e.Length;
    if (e.Section == 0) {
      offset = content.size();
      length = e.Data.size();
      content += e.Data;
    }
    listing += EncInt(e.Name.size()) + e.Name + EncInt(static_cast<uint64_t>(e.Section)) + EncInt(offset) + EncInt(length);
  }
  std::string chunk = "PMGL";
  PutLE(chunk, ChunkSize - 20 - listing.size(), 4);
  PutLE(chunk, 0, 4);
  PutLE(chunk, 0xFFFFFFFF, 4);
  PutLE(chunk, 0xFFFFFFFF, 4);
  chunk += listing;
  chunk.resize(ChunkSize, '\0');

  const uint64_t directoryOffset = 0x60, directoryLength = 0x54 + ChunkSize;
  std::string file = "ITSF";
  PutLE(file, 3, 4);
  PutLE(file, 0x60, 4);
  PutLE(file, 1, 4);
  file.resize(0x38, '\0');
  PutLE(file, 0, 8);
  PutLE(file, 0, 8);
  PutLE(file, directoryOffset, 8);
  PutLE(file, directoryLength, 8);
  PutLE(file, directoryOffset + directoryLength, 8);
  std::string itsp = "ITSP";
  PutLE(itsp, 1, 4);
  PutLE(itsp, 0x54, 4);
  PutLE(itsp, 10, 4);
  PutLE(itsp, ChunkSize, 4);
  PutLE(itsp, 2, 4);
  PutLE(itsp, 1, 4);                // depth
  PutLE(itsp, 0xFFFFFFFF, 4);       // root index chunk
  PutLE(itsp, 0, 4);                // first listing chunk
  PutLE(itsp, 0, 4);                // last listing chunk
  PutLE(itsp, 0xFFFFFFFF, 4);
  PutLE(itsp, 1, 4);                // chunk count
  itsp.resize(0x54, '\0');
  return file + itsp + chunk + content;
}

// The name list of the two usual sections.
inline std::string SectionNameList() {
  std::string s;
  PutLE(s, 0, 2);
  PutLE(s, 2, 2);
  for (const std::string name : {"Uncompressed", "MSCompressed"}) {
    PutLE(s, name.size(), 2);
    for (char c : name) PutLE(s, static_cast<uint8_t>(c), 2);
    PutLE(s, 0, 2);
  }
  return s;
}

inline std::string ControlData(const std::string& Signature, uint32_t Version, uint32_t ResetInterval,
                               uint32_t WindowSize) {
  std::string s;
  PutLE(s, 6, 4);
  s += Signature;
  PutLE(s, Version, 4);
  PutLE(s, ResetInterval, 4);
  PutLE(s, WindowSize, 4);
  PutLE(s, 0, 4);
  PutLE(s, 0, 4);
  return s;
}

inline std::string ResetTable(const std::vector<uint64_t>& Blocks, uint64_t Uncompressed, uint64_t Compressed,
                              uint64_t BlockSize, uint32_t DeclaredCount = 0) {
  std::string s;
  PutLE(s, 2, 4);
  PutLE(s, DeclaredCount ? DeclaredCount : Blocks.size(), 4);
  PutLE(s, 8, 4);
  PutLE(s, 0x28, 4);
  PutLE(s, Uncompressed, 8);
  PutLE(s, Compressed, 8);
  PutLE(s, BlockSize, 8);
  for (uint64_t b : Blocks) PutLE(s, b, 8);
  return s;
}

// LZX streams written bit by bit.
// Bits from the most significant end into 16-bit little-endian words.
struct TBitWriter {
  std::vector<uint8_t> Out;
  uint32_t Acc = 0;
  int Count = 0;

  void Put(uint32_t Value, int Bits) {
    for (int i = Bits - 1; i >= 0; --i) {
      Acc = Acc << 1 | ((Value >> i) & 1);
      if (++Count == 16) {
        Out.push_back(static_cast<uint8_t>(Acc));
        Out.push_back(static_cast<uint8_t>(Acc >> 8));
        Acc = 0;
        Count = 0;
      }
    }
  }
  // To the next word; a stored block always takes 1 to 16 bits.
  void PadForStored() { Put(0, Count == 0 ? 16 : 16 - Count); }
  void Flush() {
    if (Count) Put(0, 16 - Count);
  }
  void Raw(const std::string& Bytes) { Out.insert(Out.end(), Bytes.begin(), Bytes.end()); }
  void Raw32(uint32_t V) {
    for (int k = 0; k < 4; ++k) Out.push_back(static_cast<uint8_t>(V >> (8 * k)));
  }
};

inline void Header(TBitWriter& W, uint32_t TranslationSize) {
  if (TranslationSize == 0) {
    W.Put(0, 1);
  } else {
    W.Put(1, 1);
    W.Put(TranslationSize >> 16, 16);
    W.Put(TranslationSize & 0xFFFF, 16);
  }
}

inline void BlockHeader(TBitWriter& W, uint32_t Type, uint32_t Length) {
  W.Put(Type, 3);
  W.Put(Length >> 8, 16);
  W.Put(Length & 0xFF, 8);
}

// A stored block of Data, with its R0-R2 and the padding byte of an odd length.
inline std::vector<uint8_t> StoredStream(const std::string& Data, uint32_t TranslationSize = 0) {
  TBitWriter w;
  Header(w, TranslationSize);
  BlockHeader(w, 3, static_cast<uint32_t>(Data.size()));
  w.PadForStored();
  w.Raw32(1);
  w.Raw32(1);
  w.Raw32(1);
  w.Raw(Data);
  if (Data.size() & 1) w.Out.push_back(0);
  return w.Out;
}

inline const char* const kMSCompressed = "::DataSpace/Storage/MSCompressed/";
inline const char* const kResetTableName =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";

}  // namespace tests::office
