/*
 * Builds the invariant format record and keeps one heap-held copy of it for the process.
 * InitializeInvariantFormat creates the copy, InvariantFormatSettings lends a raw pointer to it
 * and FinalizeInvariantFormat frees it. A borrowed pointer must not outlive that release, nor a
 * second initialization, which replaces the object.
 */
#include "base/InvariantFormat.h"

namespace base {

namespace {
std::unique_ptr<TFormatSettings> gInvariantFormatSettings;
}

TFormatSettings TFormatSettings::Invariant() {
  // The separators and numeric fields keep the defaults of the struct's member initializers.
  TFormatSettings f;
  f.CurrencyString = u"\u00A4";
  f.ShortDateFormat = u"MM/dd/yyyy";
  f.LongDateFormat = u"dddd, dd MMMMM yyyy HH:mm:ss";
  f.ShortTimeFormat = u"HH:mm";
  f.LongTimeFormat = u"HH:mm:ss";
  f.TimeAMString = u"AM";
  f.TimePMString = u"PM";
  f.ShortMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  f.LongMonthNames = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  f.ShortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  f.LongDayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  return f;
}

const TFormatSettings* InvariantFormatSettings() { return gInvariantFormatSettings.get(); }

void InitializeInvariantFormat() {
  gInvariantFormatSettings = std::make_unique<TFormatSettings>(TFormatSettings::Invariant());
}

void FinalizeInvariantFormat() { gInvariantFormatSettings.reset(); }

}  // namespace base
