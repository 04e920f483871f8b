// A list level made in memory for the list tests: its start, number format and text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "vyk/htoffice/word/WordListTables.h"

namespace tests::word {

inline vyk::TLVLF Level(int32_t StartAt, uint8_t Nfc, std::u16string Text) {
  vyk::TLVLF l;
  l.SetStartAt(StartAt);
  l.Lvlf[4] = Nfc;
  l.Text = std::move(Text);
  return l;
}

}  // namespace tests::word
