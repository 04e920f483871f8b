// The list tables of a Word document as stored ([MS-DOC] PlfLst with its LVLs, PlfLfo
// with its LFOLVLs): the records the list numbering and the body's lists read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

// An LSTF as stored: lsid at 0, tplc, rgistdPara, the flag byte at 26, grfhic.
struct TWordListFormat {
  static constexpr size_t kSize = 28;
  std::array<uint8_t, kSize> Lstf{};
  uint32_t Lsid() const {
    return static_cast<uint32_t>(Lstf[0]) | static_cast<uint32_t>(Lstf[1]) << 8 | static_cast<uint32_t>(Lstf[2]) << 16 |
           static_cast<uint32_t>(Lstf[3]) << 24;
  }
  bool SimpleList() const { return (Lstf[26] & 1) != 0; }
  // A simple list has one level, any other nine.
  int32_t LevelCount() const { return SimpleList() ? 1 : 9; }
};

// An LVL: the LVLF as stored, its number text (characters 0 to 8 are level
// placeholders) and its grpprlPapx followed by its grpprlChpx.
struct TLVLF {
  static constexpr size_t kSize = 28;
  static constexpr uint8_t kNfcBullet = 23;
  // [MS-DOC] nfc 255: the level shows no number.
  static constexpr uint8_t kNfcNone = 255;
  std::array<uint8_t, kSize> Lvlf{};
  String Text;
  TWordPropertyList Props;
  int32_t StartAt() const {
    return static_cast<int32_t>(static_cast<uint32_t>(Lvlf[0]) | static_cast<uint32_t>(Lvlf[1]) << 8 |
                                static_cast<uint32_t>(Lvlf[2]) << 16 | static_cast<uint32_t>(Lvlf[3]) << 24);
  }
  void SetStartAt(int32_t V) {
    for (size_t i = 0; i < 4; ++i) Lvlf[i] = static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * i));
  }
  uint8_t Nfc() const { return Lvlf[4]; }
  uint8_t CbGrpprlChpx() const { return Lvlf[24]; }
  uint8_t CbGrpprlPapx() const { return Lvlf[25]; }
};

// An LFOLVL with its own LVL when fFormatting is set.
struct TWordLfoLevel {
  static constexpr size_t kSize = 8;
  bool Formatting = false;
  int32_t Level = 0;
  // iStartAt at 0, the flag word at 4: ilvl in bits 0-3, fStartAt bit 4, fFormatting bit 5.
  std::array<uint8_t, kSize> Lfolvl{};
  TLVLF Lvl;
  bool StartAt() const { return (Lfolvl[4] & 0x10) != 0; }
};

// One LFO with its level overrides, and the counters the body keeps per level.
struct TWordListOverrideData {
  static constexpr size_t kSize = 16;
  // Counters for levels 0..10.
  static constexpr size_t kCounters = 11;
  uint32_t Lsid = 0;
  uint16_t AutoNumStyle = 0;
  std::vector<TWordLfoLevel> Levels;
  std::array<int32_t, kCounters> Counters{};
  // The first list with the same lsid (an entry of the document's FLists), or none.
  const TWordListFormat* List = nullptr;
  // The override whose counters this one counts with: an override that restarts no
  // level shares them with the first such override of its list, as Word numbers
  // "continue the list"; -1 for its own.
  int32_t CounterOwner = -1;
  // The start a level takes under this override: its LFOLVL's iStartAt when fStartAt is
  // set without a formatting override, else the level definition's (1 without one).
  int32_t LevelStart(int32_t Ilvl, const TLVLF* Def) const {
    for (const TWordLfoLevel& level : Levels)
      if (level.Level == Ilvl) {
        if (level.StartAt() && !level.Formatting)
          return static_cast<int32_t>(static_cast<uint32_t>(level.Lfolvl[0]) | static_cast<uint32_t>(level.Lfolvl[1]) << 8 |
                                      static_cast<uint32_t>(level.Lfolvl[2]) << 16 |
                                      static_cast<uint32_t>(level.Lfolvl[3]) << 24);
        break;
      }
    return Def ? Def->StartAt() : 1;
  }
  bool RestartsALevel() const {
    for (const TWordLfoLevel& level : Levels)
      if (level.StartAt()) return true;
    return false;
  }
};

class THtNode;

// A list open along the output: its ol or ul element, the ilfo and the ilvl it serves.
struct TWordListStackItem {
  THtNode* Node = nullptr;
  int32_t ListId = 0;
  int32_t Level = 0;
};

}  // namespace vyk
