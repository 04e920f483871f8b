// Fuzz entry of the built-in routines that read script text: StrToInt, StrToFloat,
// iStrToFloat, StrToBool, StrToDate, StrToTime, StrToDateTime and StrToDateFmt with the
// date reader's pictures. Each gives a value or the platform's conversion error, never
// another failure; an integer read writes back to text that reads as the same integer,
// a number is finite, iStrToFloat never raises, a date lies within the years 1 to 9999. Header-only, shared by the
// libFuzzer target and the corpus test.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Numbers.h"

namespace fuzz {

namespace detail {

// 0001-01-01 and the last millisecond of 9999-12-31.
inline bool IsScriptDate(double D) { return std::isfinite(D) && D >= -693593 && D < 2958466; }

// The picture StrToDateFmt is given: the default, the date reader's own, or the text's
// first line (the first byte's bit 7).
inline std::u16string_view PictureOf(uint8_t Choice) {
  static constexpr std::u16string_view kPictures[] = {
      u"dd.mm.yyyy hh:nn:ss", u"yyyy-mm-dd", u"m/d/yyyy", u"dd-mmm-yyyy", u"mmmm d yyyy", u"hh:nn pm", u"", u"cisco"};
  return kPictures[Choice & 7];
}

}  // namespace detail

// Answers the first broken rule, empty when none. The first byte chooses the picture of
// StrToDateFmt (bits 0-2, or bit 7 for the text's first line); the rest is the text.
inline std::string ScriptTextReadersForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const uint8_t choice = Size > 0 ? Data[0] : 0;
  platform::String text = Size > 0 ? FuzzDocumentText(Data + 1, Size - 1) : platform::String();
  platform::String picture(detail::PictureOf(choice));
  if ((choice & 0x80) != 0) {
    const size_t line = text.find(u'\n');
    picture = text.substr(0, line);
    text = line == platform::String::npos ? platform::String() : text.substr(line + 1);
  }
  // Runs one reader: false when it refused the text as it should.
  auto reads = [](auto&& Reader, std::string& Fault) {
    try {
      Reader();
      return true;
    } catch (const platform::EConvertError&) {
      return false;
    } catch (const std::exception& x) {
      Fault = std::string("unexpected exception: ") + x.what();
      return false;
    }
  };
  std::string fault;
  int32_t n = 0;
  if (reads([&] { n = HtScriptStrToInt(text); }, fault)) {
    const std::string back = std::to_string(n);
    if (HtScriptStrToInt(platform::String(back.begin(), back.end())) != n) return "an integer that reads back otherwise";
  }
  if (!fault.empty()) return "StrToInt: " + fault;
  double d = 0;
  if (reads([&] { d = HtScriptStrToFloat(text); }, fault) && !std::isfinite(d)) return "StrToFloat gave no number";
  if (!fault.empty()) return "StrToFloat: " + fault;
  // iStrToFloat gives 0 for what it cannot read: it never raises.
  try {
    d = HtStrToFloat(text);
  } catch (const std::exception& x) {
    return std::string("iStrToFloat raised: ") + x.what();
  }
  reads([&] { HtScriptStrToBool(text); }, fault);
  if (!fault.empty()) return "StrToBool: " + fault;
  using TReader = double (*)(std::u16string_view);
  const TReader readers[] = {HtScriptStrToDate, HtScriptStrToTime, HtScriptStrToDateTime};
  for (TReader r : readers) {
    if (reads([&] { d = r(text); }, fault) && !detail::IsScriptDate(d)) return "a date outside the years 1 to 9999";
    if (!fault.empty()) return "StrToDate: " + fault;
  }
  if (reads([&] { d = HtStrToDateTime(text, picture); }, fault) && !detail::IsScriptDate(d))
    return "StrToDateFmt gave a date outside the years 1 to 9999";
  if (!fault.empty()) return "StrToDateFmt: " + fault;
  return {};
}

}  // namespace fuzz
