// One process-wide number-and-date format record holding the invariant
// (culture-neutral) settings; filled at start-up, released at shut-down.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "platform/rtl/Startup.h"
#include "platform/rtl/String.h"

namespace base {

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u',';
  platform::String CurrencyString;
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  platform::String ShortDateFormat;
  platform::String LongDateFormat;
  platform::String ShortTimeFormat;
  platform::String LongTimeFormat;
  platform::String TimeAMString;
  platform::String TimePMString;
  std::array<platform::String, 12> ShortMonthNames;
  std::array<platform::String, 12> LongMonthNames;
  std::array<platform::String, 7> ShortDayNames;  // Sunday first
  std::array<platform::String, 7> LongDayNames;
  int TwoDigitYearCenturyWindow = 50;

  static TFormatSettings Invariant();
};

// Null before start-up and after shut-down.
const TFormatSettings* InvariantFormatSettings();

void InitializeInvariantFormat();
void FinalizeInvariantFormat();

}  // namespace base
