/*
 * Turns spreadsheet number text into doubles and doubles back into the text a cell shows. Parsing
 * stands alone: it rebuilds the text in one plain ASCII form and lets std::from_chars convert it.
 * For display, SheetNumberText picks the route: an empty format goes through SheetGeneralText,
 * which builds a digit picture sized to the value, and other formats go to the date or float
 * formatter. The built-in format table is constant and answers both the text and the kind of an
 * id, so nothing here keeps state between calls.
 */
#include "vyk/htoffice/sheets/SheetNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htutils/DateFormat.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Only ASCII digits pass, so the casts to char in StrictStrToFloat lose nothing.
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

}  // namespace

bool StrictStrToFloat(std::u16string_view Text, double& Value) {
  // Set first, so that each refusal below leaves 0 behind.
  Value = 0;
  size_t i = 0;
  while (i < Text.size() && Text[i] == u' ') ++i;
  std::string ascii;
  if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) {
    // A plus sign is dropped because std::from_chars refuses a leading one.
    if (Text[i] == u'-') ascii += '-';
    ++i;
  }
  // Counts digits on both sides of the point: "5." and ".5" pass, a lone "." does not.
  size_t digits = 0;
  for (; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) ascii += static_cast<char>(Text[i]);
  // A comma is a decimal point, never a group separator: "1,234" gives 1.234, and "1,234.5" is
  // refused because its second point is left over at the end check.
  if (i < Text.size() && (Text[i] == u'.' || Text[i] == u',')) {
    ascii += '.';
    for (++i; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) ascii += static_cast<char>(Text[i]);
  }
  if (digits == 0) return false;
  bool exponent = false;
  if (i < Text.size() && (Text[i] == u'e' || Text[i] == u'E')) {
    exponent = true;
    ascii += 'e';
    ++i;
    if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) ascii += static_cast<char>(Text[i++]);
    size_t expDigits = 0;
    for (; i < Text.size() && IsDigit(Text[i]); ++i, ++expDigits) ascii += static_cast<char>(Text[i]);
    if (expDigits == 0) return false;
  }
  if (i != Text.size()) return false;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ptr != ascii.data() + ascii.size()) return false;
  // Out of range answers an infinite or zero value and an error: refused either way.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  // The bound holds for exponent forms only: "1e17" is refused, while the same number written out
  // in digits is accepted.
  if (exponent && std::fabs(v) >= 1e17) return false;
  Value = v;
  return true;
}

}  // namespace vyk

namespace vyk {

namespace {

struct TBuiltinFormat {
  int32_t Id;
  const char16_t* Text;
  uint8_t Kind;
};

// Id 14 takes its text from the settings (BuiltinNumberFormat).
constexpr TBuiltinFormat kBuiltinFormats[] = {
    {1, u"0", kFormatNumber},
    {2, u"0.00", kFormatNumber},
    {3, u"#,##0", kFormatNumber},
    {4, u"#,##0.00", kFormatNumber},
    {9, u"0%", kFormatNumber},
    {10, u"0.00%", kFormatNumber},
    {11, u"0.00E+00", kFormatNumber},
    {12, u"# ?/?", kFormatNumber},
    {13, u"# ?\?/??", kFormatNumber},
    {14, u"m/d/yyyy", kFormatDate},
    {15, u"d-mmm-yy", kFormatDate},
    {16, u"d-mmm", kFormatDate},
    {17, u"mmm-yy", kFormatDate},
    {18, u"h:mm AM/PM", kFormatTime},
    {19, u"h:mm:ss AM/PM", kFormatTime},
    {20, u"h:mm", kFormatTime},
    {21, u"h:mm:ss", kFormatTime},
    {22, u"m/d/yyyy h:mm", kFormatDateTime},
    {27, u"[$-404]e/m/d", kFormatDate},
    {30, u"m/d/yy", kFormatDate},
    {36, u"[$-404]e/m/d", kFormatDate},
    {37, u"#,##0_);(#,##0)", kFormatNumber},
    {38, u"#,##0_);[Red]", kFormatNumber},
    {39, u"#,##0.00_);(#,##0.00)", kFormatNumber},
    {40, u"#,##0.00_);[Red]", kFormatNumber},
    {44, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", kFormatNumber},
    {45, u"mm:ss", kFormatTime},
    {46, u"[h]:mm:ss", kFormatTime},
    {47, u"mm:ss.0", kFormatTime},
    {48, u"##0.0E+0", kFormatNumber},
    {50, u"[$-404]e/m/d", kFormatDate},
    {55, u"yyyy/mm/dd", kFormatDate},
    {57, u"[$-404]e/m/d", kFormatDate},
    {59, u"t0", kFormatNumber},
    {60, u"t0.00", kFormatNumber},
    {61, u"t#,##0", kFormatNumber},
    {62, u"t#,##0.00", kFormatNumber},
    {67, u"t0%", kFormatNumber},
    {68, u"t0.00%", kFormatNumber},
    {69, u"t# ?/?", kFormatNumber},
    {70, u"t# ?\?/??", kFormatNumber},
};

const TBuiltinFormat* FindBuiltin(int32_t Id) {
  for (const TBuiltinFormat& f : kBuiltinFormats)
    if (f.Id == Id) return &f;
  return nullptr;
}

}  // namespace

String BuiltinNumberFormat(int32_t Id) {
  // The table's entry for 14 still supplies its kind.
  if (Id == 14) return String(kHtShortDateFormat);
  const TBuiltinFormat* f = FindBuiltin(Id);
  return f ? String(f->Text) : String();
}

uint8_t BuiltinNumberFormatKind(int32_t Id) {
  const TBuiltinFormat* f = FindBuiltin(Id);
  // Ids missing inside the table's range, such as 5, are General too.
  return f ? f->Kind : kFormatGeneral;
}

namespace {

// The characters a General number shows at most, its point included.
constexpr int32_t kGeneralChars = 11;
// Nonzero numbers below this show in scientific form.
constexpr double kGeneralTiny = 1e-9;

}  // namespace

// Whole digits and the point are taken from the eleven characters, and decimals get the rest:
// 1234.5 has 4 whole digits, so 11 - 1 - 4 = 6 decimals. From ten whole digits on, none are left
// and the picture is "0".
String SheetGeneralPicture(double Value) {
  const double magnitude = std::fabs(Value);
  if (!std::isfinite(magnitude)) return u"0";
  if (magnitude != 0 && magnitude < kGeneralTiny) return u"0.#####E+00";
  int32_t whole = 1;
  for (double tens = 10; magnitude >= tens && whole < kGeneralChars; tens *= 10) ++whole;
  const int32_t decimals = kGeneralChars - 1 - whole;
  if (decimals <= 0) return u"0";
  return u"0." + String(static_cast<size_t>(decimals), u'#');
}

String SheetGeneralText(double Value) { return HtFormatFloat(SheetGeneralPicture(Value), Value); }

String SheetGeneralScientificText(double Value, int32_t Decimals) {
  // Keeps a negative count from becoming a huge length in the size_t cast.
  Decimals = std::clamp(Decimals, 0, kGeneralScientificDecimals);
  return HtFormatFloat((Decimals > 0 ? u"0." + String(static_cast<size_t>(Decimals), u'#') : String(u"0")) + u"E+00",
                       Value);
}

String SheetNumberText(std::u16string_view Format, double& Value) {
  if (Format.empty()) return SheetGeneralText(Value);
  // The caller's Value changes here, so a second call with the same variable scales again: 0.25
  // under "0%" becomes 25, then 2500.
  if (Format.find(u'%') != std::u16string_view::npos) Value *= 100;
  if (Format.find_first_of(u"ydm") != std::u16string_view::npos) return HtFormatDateTime(Format, Value);
  return HtFormatFloat(Format, Value, kSheetGroupSeparator);
}

}  // namespace vyk
